#include "platform/media/PlaybinAudioPlayer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/core/diagnostics/Log.h"
#include "platform/core/threads/AfterFirstFrame.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/media/GStreamerSupport.h"

namespace media {

CORE_DEFINE_CLASS(PlaybinAudioPlayer, AudioPlayer)

namespace {

constexpr double kNanosecondsPerSecond = 1e9;
constexpr guint kBufferingCheckMilliseconds = 250;
// Once the playback began, it waits for the network's data only when the
// sound held past the network queue falls under this (its sink about to run
// dry), looked at this often while the queue reads under full.
constexpr double kSoundRunningOutSeconds = 0.2;
constexpr guint kSoundCheckMilliseconds = 50;
// What the network buffer of a stream holds ahead of the sound: 16 s of a
// 128 kbit/s stream. GStreamer's own (2 MB) held 4 MB of a stream that the
// server sends faster than it plays, for the whole time it plays.
constexpr gint kNetworkBufferBytes = 256 * 1024;

// What the network said of the transfer so far, for telling failures apart.
struct PlaybinNetworkAnswer {
    // The last HTTP status the source reported (0: no answer came).
    int lastStatus = -1;
    // Whether the server ever answered with success.
    bool answered = false;
};

bool playbinIsNetworkURL(const core::URL& url) { return url.scheme() == "http" || url.scheme() == "https"; }

// The player's failure for a GStreamer error posted by `origin`: what went
// wrong for the listener, GStreamer's words kept for the logs. Connection
// failures come from the network source as a flow error (no message of
// their own), so the source's errors are told apart by what the server had
// answered: nothing (it cannot be reached), an error status, or success
// before the transfer broke off.
core::ErrorPtr playbinFailure(const GError* error, const gchar* debug, GstObject* origin, const core::URL& url,
                              const PlaybinNetworkAnswer& answer) {
    using Player = AudioPlayer;
    Player::ErrorCode code = Player::ErrorCodePlaybackFailed;
    // The source element itself: bins holding it carry its flag too.
    bool fromSource = origin && GST_IS_ELEMENT(origin) && !GST_IS_BIN(origin) &&
                      GST_OBJECT_FLAG_IS_SET(origin, GST_ELEMENT_FLAG_SOURCE);
    if (error->domain == GST_RESOURCE_ERROR && error->code == GST_RESOURCE_ERROR_NOT_FOUND)
        code = Player::ErrorCodeNotFound;
    else if (fromSource && playbinIsNetworkURL(url))
        code = answer.lastStatus >= 400 ? Player::ErrorCodeRefused
               : answer.answered        ? Player::ErrorCodeConnectionLost
                                        : Player::ErrorCodeCannotConnect;
    else if (error->domain == GST_STREAM_ERROR ||
             (error->domain == GST_CORE_ERROR && error->code == GST_CORE_ERROR_MISSING_PLUGIN))
        code = Player::ErrorCodeUnsupported;  // a kind of content nothing here decodes
    core::ErrorPtr gstError = gstreamer::errorFromGError(error, debug);
    core::ErrorPtr failure = Player::errorWithCode(code, error->message ? error->message : "");
    core::Dictionary userInfo = failure->userInfo();
    userInfo.set(core::Error::UnderlyingErrorKey, gstError->description());
    if (debug) userInfo.set("GStreamerDebugInfo", debug);
    return core::Error::make(failure->domain(), failure->code(), std::move(userInfo));
}

}  // namespace

namespace {
std::atomic<double>& newPlayersNetworkTimeout() {
    static std::atomic<double> seconds{PlaybinAudioPlayer::DefaultNetworkTimeout};
    return seconds;
}

bool isNetworkTimeoutValue(double seconds) { return std::isfinite(seconds) && seconds > 0; }
}  // namespace

double PlaybinAudioPlayer::defaultNetworkTimeout() { return newPlayersNetworkTimeout().load(); }

void PlaybinAudioPlayer::setDefaultNetworkTimeout(double seconds) {
    if (!isNetworkTimeoutValue(seconds)) {
        CORE_LOG("%g s is no network time-out: it stays %g s", seconds, defaultNetworkTimeout());
        return;
    }
    newPlayersNetworkTimeout().store(seconds);
}

double PlaybinAudioPlayer::networkTimeoutFromSetting(const char* setting) {
    if (!setting || !*setting) return DefaultNetworkTimeout;
    char* end = nullptr;
    double seconds = std::strtod(setting, &end);
    if (end == setting || *end != '\0' || !isNetworkTimeoutValue(seconds)) {
        CORE_LOG("%s=%s is no number of seconds: the network time-out is %g s", NetworkTimeoutEnvironmentVariable,
                 setting, DefaultNetworkTimeout);
        return DefaultNetworkTimeout;
    }
    return seconds;
}

struct PlaybinAudioPlayer::Impl {
    gstreamer::PlaybinPipeline pipeline;
    // The first preroll makes the player ready; later ones end seeks.
    bool prerolled = false;
    // A live source never prerolls: it cannot seek and has no duration.
    bool live = false;
    // What the caller asked for, so that buffering can pause and resume.
    bool wantsPlaying = false;
    bool buffering = false;
    // The playback has begun: set playing once prepared, its buffer full.
    // From then on the network queue's level says little: it divides the
    // bytes held by the rate they came in at (a station server's burst on
    // connect made a queue holding seconds of sound read 5 %), and it reads
    // empty while seconds of sound are held further along (a stream passed
    // on in bursts empties it between two, 0 % then 100 % a few ms later).
    // So only sound that runs out holds the playback up: while the network
    // queue reads under full, the sound held past it is watched, and the
    // player buffers (until full again) once that falls under
    // kSoundRunningOutSeconds.
    bool began = false;
    bool networkQueueLow = false;
    bool networkQueueEmpty = false;
    GSource* soundCheck = nullptr;
    PlaybinNetworkAnswer answer;
    // The network time-out and its watch: while the player prepares, and
    // while buffering holds up the playback the caller wants, the watch
    // looks every 250 ms at when the source last delivered data, and fails
    // the player once none came for the time-out.
    double networkTimeout = DefaultNetworkTimeout;
    GSource* networkCheck = nullptr;
    // When the wait being watched began, on the monotonic clock in µs (the
    // pipeline tells when its source last gave data).
    gint64 waitBegan = 0;
    // While buffering, the buffer's level is also asked for now and then:
    // the message that it is full can be lost (the network source's queue
    // may fill up while the thread that would report it waits for the
    // paused pipeline to play), and the player would wait for ever.
    GSource* bufferingCheck = nullptr;
    mutable double lastPosition = 0;
    // One seek at a time is sent to the pipeline, so that each preroll
    // after a seek ends exactly the seek in flight (the prerolls carry no
    // mark of the seek that caused them). A seek asked for meanwhile waits;
    // a newer one replaces it.
    struct Seek {
        gint64 position = 0;
        std::function<void(bool)> completion;
    };
    bool seekInFlight = false;
    std::function<void(bool)> seekCompletion;
    std::optional<Seek> nextSeek;

    static gboolean onBusMessage(GstBus*, GstMessage* message, gpointer data);
    static gboolean onBufferingCheck(gpointer data);
    static gboolean onNetworkCheck(gpointer data);
    static gboolean onSoundCheck(gpointer data);

    // Buffering began or ended: pauses or plays as the caller asked.
    void setBuffering(PlaybinAudioPlayer& player, bool now) {
        if (now == buffering) return;
        buffering = now;
        if (buffering && !bufferingCheck) {
            bufferingCheck = g_timeout_source_new(kBufferingCheckMilliseconds);
            g_source_set_callback(bufferingCheck, &Impl::onBufferingCheck, &player, nullptr);
            g_source_attach(bufferingCheck, g_main_context_default());
        } else if (!buffering) {
            stopBufferingCheck();
        }
        if (wantsPlaying) setPlaying(!buffering);
        followWaiting(player);
    }

    // A level the network queue reports: before the playback began, any
    // level under full waits for it to fill; once it began, a level under
    // full has the sound held past the queue watched (followSound), and
    // only sound that runs out waits for the queue to fill again.
    void bufferLevel(PlaybinAudioPlayer& player, gint percent) {
        if (percent >= 100 && wantsPlaying && prerolled) began = true;
        networkQueueLow = percent < 100;
        networkQueueEmpty = percent <= 0;
        if (buffering)
            setBuffering(player, percent < 100);
        else if (percent < 100 && !began)
            setBuffering(player, true);
        else
            followSound(player);
    }

    // Whether the sound held past the network queue runs out; a pipeline
    // whose sound is not followed (no timestamps) runs out when its network
    // queue is empty.
    bool soundRunsOut() const {
        if (!pipeline.followsSound()) return networkQueueEmpty;
        std::optional<double> ahead = pipeline.soundAheadSeconds();
        return ahead && *ahead < kSoundRunningOutSeconds;
    }

    // While the playback runs and its network queue reads under full: looks
    // at once and every kSoundCheckMilliseconds whether the sound runs out,
    // and buffers then.
    void followSound(PlaybinAudioPlayer& player) {
        bool watching = pipeline.element() && began && wantsPlaying && !buffering && networkQueueLow;
        if (!watching) return stopSoundCheck();
        if (soundRunsOut()) return runOutOfSound(player);
        if (soundCheck) return;
        soundCheck = g_timeout_source_new(kSoundCheckMilliseconds);
        g_source_set_callback(soundCheck, &Impl::onSoundCheck, &player, nullptr);
        g_source_attach(soundCheck, g_main_context_default());
    }

    void runOutOfSound(PlaybinAudioPlayer& player) {
        stopSoundCheck();
        CORE_LOG("%@: the sound runs out: waiting for the network's data", player.url().absoluteString());
        setBuffering(player, true);
    }

    void stopSoundCheck() {
        if (!soundCheck) return;
        g_source_destroy(soundCheck);
        g_source_unref(soundCheck);
        soundCheck = nullptr;
    }

    // Sets the pipeline playing, or paused while it waits for data.
    void setPlaying(bool playing) {
        setState(playing ? GST_STATE_PLAYING : GST_STATE_PAUSED);
        if (playing && prerolled) began = true;
    }

    // After any change of what the player does: whether its playback waits
    // for data (buffering holds up the playback asked for, also at its
    // start), and whether the network time-out is watched (that wait, and
    // the preparation).
    void followWaiting(PlaybinAudioPlayer& player) {
        followSound(player);
        bool waitingToPlay = wantsPlaying && buffering;
        player.reportWaitingForData(waitingToPlay);
        bool watching = pipeline.element() && (!prerolled || waitingToPlay);
        if (watching && !networkCheck) {
            waitBegan = g_get_monotonic_time();
            networkCheck = g_timeout_source_new(kBufferingCheckMilliseconds);
            g_source_set_callback(networkCheck, &Impl::onNetworkCheck, &player, nullptr);
            g_source_attach(networkCheck, g_main_context_default());
        } else if (!watching) {
            stopNetworkCheck();
        }
    }

    void stopNetworkCheck() {
        if (!networkCheck) return;
        g_source_destroy(networkCheck);
        g_source_unref(networkCheck);
        networkCheck = nullptr;
    }

    void stopBufferingCheck() {
        if (!bufferingCheck) return;
        g_source_destroy(bufferingCheck);
        g_source_unref(bufferingCheck);
        bufferingCheck = nullptr;
    }

    // The completions of the seek in flight and of the one waiting, which
    // are no longer to be made.
    std::vector<std::function<void(bool)>> takeSeekCompletions() {
        std::vector<std::function<void(bool)>> taken;
        if (seekCompletion) taken.push_back(std::move(seekCompletion));
        if (nextSeek && nextSeek->completion) taken.push_back(std::move(nextSeek->completion));
        seekCompletion = nullptr;
        nextSeek.reset();
        seekInFlight = false;
        return taken;
    }

    void setState(GstState state) const {
        if (GstElement* playbin = pipeline.element()) gst_element_set_state(playbin, state);
    }

    // Stops the watches and the pipeline: messages still queued, or posted
    // by streaming threads while the pipeline winds down, are dropped.
    void teardown() {
        stopSoundCheck();
        stopBufferingCheck();
        stopNetworkCheck();
        pipeline.teardown();
    }
};

core::Ref<PlaybinAudioPlayer> PlaybinAudioPlayer::create(const core::URL& url) {
    // The constructor is private: only create() makes players, so that
    // start() can hand weak references of a fully made player to the loop.
    core::Ref<PlaybinAudioPlayer> player(new PlaybinAudioPlayer(url));
    // Loading GStreamer and building the pipeline waits for the window's
    // first frame (at once without a window): the start of the program
    // shows its first picture without waiting for the audio. GStreamer
    // still being initialised in the background is waited for from the run
    // loop, never inside a turn.
    core::WeakRef<core::Object> weak = player->weakRef();
    core::AfterFirstFrame::perform([weak] {
        gstreamer::whenInitialized([weak](const core::ErrorPtr& failure) {
            auto self = weak.lock();
            if (!self) return;
            auto& made = static_cast<PlaybinAudioPlayer&>(*self);
            if (!made.isDropped()) made.start(failure);
        });
    });
    return player;
}

PlaybinAudioPlayer::PlaybinAudioPlayer(core::URL url) : AudioPlayer(std::move(url)), impl_(std::make_unique<Impl>()) {
    impl_->networkTimeout = defaultNetworkTimeout();
}

double PlaybinAudioPlayer::networkTimeout() const { return impl_->networkTimeout; }

void PlaybinAudioPlayer::setNetworkTimeout(double seconds) {
    if (!isNetworkTimeoutValue(seconds)) {
        CORE_LOG("%g s is no network time-out: it stays %g s", seconds, impl_->networkTimeout);
        return;
    }
    impl_->networkTimeout = seconds;
}

PlaybinAudioPlayer::~PlaybinAudioPlayer() { impl_->teardown(); }

void PlaybinAudioPlayer::later(std::function<void(PlaybinAudioPlayer&)> fn) {
    core::WeakRef<core::Object> weak = weakRef();
    core::RunLoop::main().post([weak, fn = std::move(fn)] {
        if (auto self = weak.lock()) fn(static_cast<PlaybinAudioPlayer&>(*self));
    });
}

void PlaybinAudioPlayer::start(const core::ErrorPtr& initializationFailure) {
    auto fail = [this](core::ErrorPtr error) {
        CORE_LOG("cannot prepare %@: %@", url().absoluteString(), error);
        later([error](PlaybinAudioPlayer& self) { self.reportFailure(error); });
    };
    if (initializationFailure) return fail(initializationFailure);

    Impl& d = *impl_;
    core::ErrorPtr pipelineFailure;
    if (!d.pipeline.make(pipelineFailure, ErrorDomain, ErrorCodeSetupFailed)) return fail(pipelineFailure);
    GstElement* playbin = d.pipeline.element();

    core::ErrorPtr sinkFailure;
    GstElement* sink = gstreamer::makeAudioSink(sinkFailure, ErrorDomain, ErrorCodeSetupFailed);
    if (!sink) return fail(sinkFailure);
    // Audio only: a podcast with pictures must not open a video window, and
    // the player screens show their own artwork.
    gst_util_set_object_arg(G_OBJECT(playbin), "flags", "audio+soft-volume");
    g_object_set(playbin, "uri", url().absoluteString().c_str(), "audio-sink", sink, "volume", volume(), nullptr);
    g_object_set(playbin, "buffer-size", kNetworkBufferBytes, nullptr);

    // The network source's own time-out, which fails saying only that the
    // source failed, lies past the player's: the player's watch decides.
    d.pipeline.setSourceTimeoutPast(d.networkTimeout);
    d.pipeline.watchBus(&Impl::onBusMessage, this);

    switch (gst_element_set_state(playbin, GST_STATE_PAUSED)) {
        case GST_STATE_CHANGE_NO_PREROLL:
            // A live source: paused is as ready as it gets.
            d.live = true;
            d.prerolled = true;
            later([](PlaybinAudioPlayer& self) { self.reportReadyToPlay(); });
            break;
        case GST_STATE_CHANGE_SUCCESS:
            d.prerolled = true;
            later([](PlaybinAudioPlayer& self) { self.reportReadyToPlay(); });
            break;
        case GST_STATE_CHANGE_ASYNC:
            break;  // the preroll's async-done message makes the player ready
        case GST_STATE_CHANGE_FAILURE:
            break;  // playbin posts the reason as an error message
    }
    if (d.wantsPlaying) d.setPlaying(true);  // asked before the pipeline was made
    d.followWaiting(*this);
}

gboolean PlaybinAudioPlayer::Impl::onBusMessage(GstBus*, GstMessage* message, gpointer data) {
    auto& player = *static_cast<PlaybinAudioPlayer*>(data);
    // A report can make the last owner let go of the player (the end of an
    // item drops it): keep it alive until this message is handled.
    core::Ref<core::Object> keepAlive = player.ref();
    Impl& d = *player.impl_;
    if (player.isDropped() || !d.pipeline.element()) return G_SOURCE_CONTINUE;

    switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_ASYNC_DONE:
            if (GST_MESSAGE_SRC(message) != GST_OBJECT(d.pipeline.element())) break;
            if (!d.prerolled) {
                d.prerolled = true;
                d.followWaiting(player);
                player.reportReadyToPlay();
            } else if (d.seekInFlight) {
                d.seekInFlight = false;
                auto completion = std::move(d.seekCompletion);
                d.seekCompletion = nullptr;
                bool overtaken = d.nextSeek.has_value();
                if (overtaken) {
                    Seek next = std::move(*d.nextSeek);
                    d.nextSeek.reset();
                    player.sendSeek(next.position, std::move(next.completion));
                }
                if (completion) completion(!overtaken);
                if (!overtaken) player.reportDidSeek();
            }
            break;
        case GST_MESSAGE_EOS:
            d.stopNetworkCheck();
            if (player.isLiveStream())
                CORE_LOG("%@: the live stream ended (its source or its server stopped)", player.url().absoluteString());
            player.reportDidPlayToEnd();
            break;
        case GST_MESSAGE_ERROR: {
            GError* error = nullptr;
            gchar* debug = nullptr;
            gst_message_parse_error(message, &error, &debug);
            core::ErrorPtr failure = playbinFailure(error, debug, GST_MESSAGE_SRC(message), player.url(), d.answer);
            g_clear_error(&error);
            g_free(debug);
            CORE_LOG("%@ failed: %@", player.url().absoluteString(), failure);
            player.failAndStop(failure);
            break;
        }
        case GST_MESSAGE_ELEMENT: {
            // The network source's answer: its HTTP status (0 when none came).
            const GstStructure* structure = gst_message_get_structure(message);
            guint status = 0;
            if (structure && gst_structure_has_name(structure, "http-headers") &&
                gst_structure_get_uint(structure, "http-status-code", &status)) {
                d.answer.lastStatus = static_cast<int>(status);
                if (status >= 200 && status < 400) d.answer.answered = true;
            }
            break;
        }
        case GST_MESSAGE_BUFFERING: {
            // A network source fills its buffer before it plays on; a live
            // source never waits for it.
            if (d.live) break;
            gint percent = 100;
            gst_message_parse_buffering(message, &percent);
            d.bufferLevel(player, percent);
            break;
        }
        case GST_MESSAGE_CLOCK_LOST:
            // The clock went away (an audio device changed): choose a new one.
            if (d.wantsPlaying) {
                d.setState(GST_STATE_PAUSED);
                d.setState(GST_STATE_PLAYING);
            }
            break;
        default:
            break;
    }
    return G_SOURCE_CONTINUE;
}

gboolean PlaybinAudioPlayer::Impl::onNetworkCheck(gpointer data) {
    auto& player = *static_cast<PlaybinAudioPlayer*>(data);
    core::Ref<core::Object> keepAlive = player.ref();
    Impl& d = *player.impl_;
    // The time-out counts from the wait's start or the source's last
    // progress (4 KiB): a server that trickles a byte now and then cannot be
    // played within it, however recent its last byte.
    gint64 quietSince = std::max(d.waitBegan, d.pipeline.lastSourceProgress());
    double quiet = static_cast<double>(g_get_monotonic_time() - quietSince) / 1e6;
    bool over = player.isDropped() || !d.pipeline.element();
    if (!over && quiet < d.networkTimeout) return G_SOURCE_CONTINUE;
    // The source is released here, by returning G_SOURCE_REMOVE.
    g_source_unref(d.networkCheck);
    d.networkCheck = nullptr;
    if (over) return G_SOURCE_REMOVE;
    // A server that never said anything (no status, no data) does not
    // answer: it took the connection, or never refused it, and stays
    // silent. One that answered and then sent nothing, or too little to
    // play, no longer answers.
    bool neverAnswered = d.answer.lastStatus < 0 && d.pipeline.lastSourceData() == 0;
    bool trickles = d.pipeline.lastSourceData() > quietSince;
    CORE_LOG("%@: %s for %g s, the network time-out: failing", player.url().absoluteString(),
             neverAnswered ? "no answer"
             : trickles    ? "too little data to play"
                           : "no data",
             d.networkTimeout);
    player.failAndStop(neverAnswered ? errorWithCode(ErrorCodeNoAnswer, "no answer within the network time-out")
                       : trickles    ? errorWithCode(ErrorCodeTimedOut, "too little data within the network time-out")
                                     : errorWithCode(ErrorCodeTimedOut, "no data within the network time-out"));
    return G_SOURCE_REMOVE;
}

void PlaybinAudioPlayer::failAndStop(core::ErrorPtr failure) {
    // A failed pipeline is torn down at once so that it lets go of its
    // connection (as a drop does, see GStreamerSupport.h); the player stays,
    // failed, until its owner drops it.
    Impl& d = *impl_;
    d.wantsPlaying = false;
    d.teardown();
    for (auto& completion : d.takeSeekCompletions()) completion(false);
    reportFailure(std::move(failure));
}

gboolean PlaybinAudioPlayer::Impl::onSoundCheck(gpointer data) {
    auto& player = *static_cast<PlaybinAudioPlayer*>(data);
    core::Ref<core::Object> keepAlive = player.ref();
    Impl& d = *player.impl_;
    if (player.isDropped() || !d.pipeline.element() || !d.soundRunsOut()) return G_SOURCE_CONTINUE;
    // Stops this check: its source is destroyed, not removed twice.
    d.runOutOfSound(player);
    return G_SOURCE_REMOVE;
}

gboolean PlaybinAudioPlayer::Impl::onBufferingCheck(gpointer data) {
    auto& player = *static_cast<PlaybinAudioPlayer*>(data);
    core::Ref<core::Object> keepAlive = player.ref();
    Impl& d = *player.impl_;
    if (player.isDropped() || !d.pipeline.element() || !d.buffering) {
        // The source is released here, by returning G_SOURCE_REMOVE.
        g_source_unref(d.bufferingCheck);
        d.bufferingCheck = nullptr;
        return G_SOURCE_REMOVE;
    }
    GstQuery* query = gst_query_new_buffering(GST_FORMAT_PERCENT);
    if (gst_element_query(d.pipeline.element(), query)) {
        gboolean busy = TRUE;
        gint percent = 0;
        gst_query_parse_buffering_percent(query, &busy, &percent);
        if (!busy || percent >= 100) {
            CORE_LOG("%@: the buffer is full and no message said so: playing on", player.url().absoluteString());
            gst_query_unref(query);
            // Stops this check: its source is destroyed, not removed twice.
            d.setBuffering(player, false);
            return G_SOURCE_REMOVE;
        }
    }
    gst_query_unref(query);
    return G_SOURCE_CONTINUE;
}

void PlaybinAudioPlayer::play() {
    if (isDropped() || status() == AudioPlayerStatus::Failed) return;
    impl_->wantsPlaying = true;
    // Before the pipeline is made (it waits for the first frame), the wish
    // is kept: start() plays once it has made it.
    if (impl_->pipeline.element() && !impl_->buffering) impl_->setPlaying(true);
    impl_->followWaiting(*this);
}

void PlaybinAudioPlayer::pause() {
    if (isDropped() || status() == AudioPlayerStatus::Failed) return;
    impl_->wantsPlaying = false;
    if (impl_->pipeline.element()) impl_->setState(GST_STATE_PAUSED);
    impl_->followWaiting(*this);
}

void PlaybinAudioPlayer::applyVolume() {
    if (impl_->pipeline.element()) g_object_set(impl_->pipeline.element(), "volume", volume(), nullptr);
}

double PlaybinAudioPlayer::currentTime() const {
    gint64 position = 0;
    if (impl_->pipeline.element() &&
        gst_element_query_position(impl_->pipeline.element(), GST_FORMAT_TIME, &position) && position >= 0)
        impl_->lastPosition = static_cast<double>(position) / kNanosecondsPerSecond;
    return impl_->lastPosition;
}

std::optional<double> PlaybinAudioPlayer::duration() const {
    gint64 length = 0;
    if (impl_->live || !impl_->pipeline.element() ||
        !gst_element_query_duration(impl_->pipeline.element(), GST_FORMAT_TIME, &length) || length < 0)
        return std::nullopt;
    return static_cast<double>(length) / kNanosecondsPerSecond;
}

void PlaybinAudioPlayer::seekToTime(double seconds, std::function<void(bool finished)> completion) {
    auto refuse = [this](std::function<void(bool)> c) {
        if (c) later([c = std::move(c)](PlaybinAudioPlayer&) { c(false); });
    };
    Impl& d = *impl_;
    if (isDropped() || status() == AudioPlayerStatus::Failed || !d.pipeline.element() || !d.prerolled || d.live ||
        !std::isfinite(seconds))
        return refuse(std::move(completion));
    auto position = static_cast<gint64>(std::max(0.0, seconds) * kNanosecondsPerSecond);
    d.lastPosition = static_cast<double>(position) / kNanosecondsPerSecond;
    if (!d.seekInFlight) return sendSeek(position, std::move(completion));
    // The seek in flight ends overtaken; a seek that was waiting is dropped.
    if (d.nextSeek) refuse(std::move(d.nextSeek->completion));
    d.nextSeek = Impl::Seek{position, std::move(completion)};
}

void PlaybinAudioPlayer::sendSeek(std::int64_t position, std::function<void(bool)> completion) {
    Impl& d = *impl_;
    if (!gst_element_seek_simple(d.pipeline.element(), GST_FORMAT_TIME,
                                 static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT), position)) {
        if (completion) later([completion = std::move(completion)](PlaybinAudioPlayer&) { completion(false); });
        return;
    }
    d.seekInFlight = true;
    d.seekCompletion = std::move(completion);
}

void PlaybinAudioPlayer::dropPlayback() {
    Impl& d = *impl_;
    auto pending = d.takeSeekCompletions();
    d.teardown();
    if (!pending.empty())
        core::RunLoop::main().post([pending = std::move(pending)] {
            for (auto& completion : pending) completion(false);
        });
}

}  // namespace media
