// A live radio stream played from a real streaming server (icecast2, its
// burst on connect, fed at the pace it plays), directly and through a relay
// that passes it on in bursts, heard by a real-time sink while the machine
// is busy: once the sound has begun it goes on without a hole, at the first
// play and after a stop and a new play.
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/formats/URL.h"
#include "platform/media/AudioEngine.h"
#include "platform/media/AudioPlayer.h"
#include "tests/support/BurstRelay.h"
#include "tests/support/IcecastServer.h"
#include "tests/support/RunLoopDrivers.h"

namespace {

using media::AudioPlayer;
using testsupport::runUntil;

// The sink these tests hear through: in step with the clock, as a sound
// card is, and telling each buffer it renders (its handoff signal).
constexpr const char* kHearingSink = "fakesink name=kestrel-hearing sync=true signal-handoffs=true";
// A hole a listener would hear: the sound later than the stream's own time
// by more than kLateSeconds for kLateSpanSeconds of the stream or more (a
// pause, or data that came late, delays all that follows; a thread of the
// sink that a busy machine runs late catches up at once), or a step in the
// stream's timestamps.
constexpr double kLateSeconds = 0.25;
constexpr double kLateSpanSeconds = 0.5;
constexpr double kTimestampStepSeconds = 0.005;
// Generous: a loaded CI machine starts processes and pipelines slowly.
constexpr double kStartTimeout = 60;

// What the sink rendered, buffer by buffer: the stream's time and the
// moment it was heard. Written on the sink's streaming thread.
struct HeardBuffer {
    GstClockTime pts;
    GstClockTime duration;
    gint64 heardAt;  // g_get_monotonic_time
};

class Hearing {
public:
    Hearing() {
        GstElement* probe = gst_element_factory_make("fakesink", nullptr);
        if (!probe) return;
        signal_ = g_signal_lookup("handoff", G_OBJECT_TYPE(probe));
        gst_object_unref(gst_object_ref_sink(probe));
        if (signal_ != 0) hook_ = g_signal_add_emission_hook(signal_, 0, &Hearing::onHandoff, this, nullptr);
    }
    ~Hearing() {
        if (hook_ != 0) g_signal_remove_emission_hook(signal_, hook_);
    }
    Hearing(const Hearing&) = delete;
    Hearing& operator=(const Hearing&) = delete;

    bool isListening() const { return hook_ != 0; }
    // Forgets what was heard: the next buffer is the next player's.
    void clear() {
        std::lock_guard lock(mutex_);
        heard_.clear();
    }
    std::vector<HeardBuffer> heard() const {
        std::lock_guard lock(mutex_);
        return heard_;
    }
    // How much of the stream was heard, in seconds.
    double secondsHeard() const {
        std::lock_guard lock(mutex_);
        if (heard_.empty()) return 0;
        return static_cast<double>(heard_.back().pts + heard_.back().duration - heard_.front().pts) / GST_SECOND;
    }

private:
    static gboolean onHandoff(GSignalInvocationHint*, guint count, const GValue* values, gpointer data) {
        auto& self = *static_cast<Hearing*>(data);
        if (count < 2) return TRUE;
        auto* sink = static_cast<GstElement*>(g_value_get_object(&values[0]));
        auto* buffer = static_cast<GstBuffer*>(g_value_get_boxed(&values[1]));
        gchar* name = gst_element_get_name(sink);
        bool ours = g_strcmp0(name, "kestrel-hearing") == 0;
        g_free(name);
        if (!ours || !buffer || !GST_BUFFER_PTS_IS_VALID(buffer)) return TRUE;
        std::lock_guard lock(self.mutex_);
        self.heard_.push_back({GST_BUFFER_PTS(buffer), GST_BUFFER_DURATION(buffer), g_get_monotonic_time()});
        return TRUE;
    }

    mutable std::mutex mutex_;
    std::vector<HeardBuffer> heard_;
    guint signal_ = 0;
    gulong hook_ = 0;
};

// The holes in what was heard, described; empty when the sound went on. A
// buffer is heard late when the time since the first one exceeds the
// stream's time since then (the pipeline paused, or the data ran dry).
std::vector<std::string> holesIn(const std::vector<HeardBuffer>& heard) {
    std::vector<std::string> holes;
    if (heard.empty()) return {"nothing was heard"};
    double earliest = 0;  // the first buffer may itself be heard a little late
    for (const HeardBuffer& b : heard)
        earliest = std::min(earliest, static_cast<double>(b.heardAt - heard.front().heardAt) / G_USEC_PER_SEC -
                                          static_cast<double>(b.pts - heard.front().pts) / GST_SECOND);
    std::optional<double> lateSince;  // the stream's time the sound fell late at
    for (std::size_t i = 0; i < heard.size(); ++i) {
        const HeardBuffer& b = heard[i];
        double streamTime = static_cast<double>(b.pts - heard.front().pts) / GST_SECOND;
        double late = static_cast<double>(b.heardAt - heard.front().heardAt) / G_USEC_PER_SEC - streamTime - earliest;
        if (late <= kLateSeconds) {
            lateSince.reset();
        } else if (!lateSince) {
            lateSince = streamTime;
        } else if (streamTime - *lateSince >= kLateSpanSeconds) {
            holes.push_back("from " + std::to_string(*lateSince) + " s the sound is late, " + std::to_string(late) +
                            " s at " + std::to_string(streamTime) + " s");
            lateSince = std::numeric_limits<double>::infinity();  // said once
        }
        if (i > 0 && GST_CLOCK_TIME_IS_VALID(heard[i - 1].duration)) {
            double step = (static_cast<double>(b.pts) - static_cast<double>(heard[i - 1].pts + heard[i - 1].duration)) /
                          GST_SECOND;
            if (std::abs(step) > kTimestampStepSeconds)
                holes.push_back("at " + std::to_string(streamTime) + " s the stream's time steps by " +
                                std::to_string(step) + " s");
        }
        if (holes.size() >= 10) break;
    }
    return holes;
}

// Threads that spin for as long as they live: a machine under load.
class BusyLoops {
public:
    explicit BusyLoops(unsigned count) {
        for (unsigned i = 0; i < count; ++i)
            threads_.emplace_back([this] {
                volatile unsigned long spins = 0;
                while (!stop_.load(std::memory_order_relaxed)) spins = spins + 1;
            });
    }
    ~BusyLoops() {
        stop_ = true;
        for (auto& thread : threads_) thread.join();
    }
    BusyLoops(const BusyLoops&) = delete;
    BusyLoops& operator=(const BusyLoops&) = delete;

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

// Counts the times a player says its playback waits for data.
class WaitRecorder : public core::Object {
public:
    int waits = 0;
    void observeValueForKeyPath(std::string_view, core::Object& object, const core::Change&,
                                core::ObservationContext) override {
        if (static_cast<AudioPlayer&>(object).isWaitingForData()) ++waits;
    }
};

class LiveStreamContinuityTest : public testing::Test {
protected:
    void SetUp() override {
        if (!testsupport::IcecastServer::isInstalled())
            GTEST_SKIP() << "icecast2 is not installed (scripts/install-deps.sh installs it)";
        setenv("GST_REGISTRY", KESTREL_GST_REGISTRY, 0);
        const char* sink = std::getenv("KESTREL_AUDIO_SINK");
        savedSink_ = sink ? sink : "";
        setenv("KESTREL_AUDIO_SINK", kHearingSink, 1);
        ASSERT_TRUE(gst_init_check(nullptr, nullptr, nullptr));
        hearing_ = std::make_unique<Hearing>();
        ASSERT_TRUE(hearing_->isListening());
    }
    void TearDown() override {
        // A program's order: its players' waits end, then its servers go.
        EXPECT_TRUE(media::finishDroppedPlayers(kStartTimeout));
        hearing_.reset();
        setenv("KESTREL_AUDIO_SINK", savedSink_.c_str(), 1);
    }

    // Plays the stream as the radio does (prepared, then played once
    // ready) until `listenSeconds` of it were heard, and drops the player
    // (the radio's stop). Answers the player's waits for data meanwhile.
    void listenOnce(const std::string& url, double listenSeconds, int& waits) {
        hearing_->clear();
        auto player = AudioPlayer::playerWithURL(*core::URL::parse(url));
        player->setLiveStream(true);
        auto recorder = std::make_shared<WaitRecorder>();
        ASSERT_TRUE(runUntil([&] { return player->status() != media::AudioPlayerStatus::Unknown; }, kStartTimeout));
        ASSERT_EQ(player->status(), media::AudioPlayerStatus::ReadyToPlay) << player->error()->description();
        player->play();
        ASSERT_TRUE(runUntil([&] { return hearing_->secondsHeard() > 0; }, kStartTimeout));
        // Heard from its first buffer on: only the start may wait.
        player->addObserver(*recorder, "waitingForData");
        bool heardAll = runUntil(
            [&] {
                return hearing_->secondsHeard() >= listenSeconds ||
                       player->status() == media::AudioPlayerStatus::Failed;
            },
            listenSeconds + kStartTimeout);
        player->removeObserver(*recorder, "waitingForData");
        waits = recorder->waits + (player->isWaitingForData() ? 1 : 0);
        player->drop();
        ASSERT_TRUE(heardAll);
        ASSERT_EQ(player->error(), nullptr) << player->error()->description();
    }

    // Listens once (listenOnce) and expects the sound heard without a hole
    // and without a wait for data.
    void hearsWithoutAHole(const std::string& url, double listenSeconds) {
        int waits = 0;
        ASSERT_NO_FATAL_FAILURE(listenOnce(url, listenSeconds, waits));
        auto heard = hearing_->heard();
        auto holes = holesIn(heard);
        std::string said;
        for (const auto& hole : holes) said += hole + "\n";
        EXPECT_TRUE(holes.empty()) << heard.size() << " buffers heard; holes:\n" << said;
        EXPECT_EQ(waits, 0) << "the playback waited for data";
    }

    std::unique_ptr<Hearing> hearing_;
    std::string savedSink_;
};

// The station's stream as Icecast sends it (a burst of 64 KB on connect,
// then 128 kbit/s at the pace it plays), with four busy loops beside: the
// first play, then a stop and a play again, three times, each heard for 1 s
// or 2 s without a hole and without a wait for data. (A player that paused
// whenever the network queue read under full went quiet for about a second,
// a second after the burst, in the later plays of a run: the burst's rate
// made a queue holding seconds of sound read 5 %; one that paused whenever
// it read empty did so on two loaded cores, after a third stop and play.)
TEST_F(LiveStreamContinuityTest, AStreamArrivingAsFastAsItPlaysIsHeardWithoutAHoleAfterStopThenPlay) {
    testsupport::IcecastServer icecast;
    ASSERT_TRUE(icecast.start()) << icecast.failure();
    ASSERT_TRUE(icecast.startSource(128)) << icecast.failure();
    BusyLoops load(4);
    struct Round {
        const char* name;
        double listenSeconds;
    };
    // The later plays, whose start is quick (the burst fills the network
    // queue at once), are where the sound fell silent: heard longest.
    for (const Round& round : {Round{"first play", 1}, Round{"play after a stop", 1},
                               Round{"play after a second stop", 2}, Round{"play after a third stop", 2}}) {
        SCOPED_TRACE(round.name);
        ASSERT_NO_FATAL_FAILURE(hearsWithoutAHole(icecast.streamURL(), round.listenSeconds));
    }
    // The players' waits end before the server goes.
    EXPECT_TRUE(media::finishDroppedPlayers(kStartTimeout));
}

// The same stream through a relay that passes it on every 4 s, as proxies
// and mobile links do, the first burst carrying the server's 4 s on
// connect: heard across three bursts without a hole and without a wait
// for data. (A player that paused whenever its network queue read empty
// stopped for 0.14-0.32 s before each burst: the queue empties between two
// while seconds of sound are held further along.)
TEST_F(LiveStreamContinuityTest, AStreamPassedOnInBurstsIsHeardWithoutAHole) {
    testsupport::IcecastServer icecast;
    ASSERT_TRUE(icecast.start()) << icecast.failure();
    ASSERT_TRUE(icecast.startSource(128)) << icecast.failure();
    testsupport::BurstRelay relay(icecast.port(), 4);
    ASSERT_TRUE(relay.isListening());
    BusyLoops load(4);
    ASSERT_NO_FATAL_FAILURE(hearsWithoutAHole(relay.urlFor("/live.mp3"), 6));
    EXPECT_GE(relay.bursts(), 3);
    EXPECT_TRUE(media::finishDroppedPlayers(kStartTimeout));
}

}  // namespace
