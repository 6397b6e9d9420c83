#include "radio/core/audio/KRAudioController.h"

#include "platform/core/diagnostics/Log.h"
#include "platform/media/AudioSession.h"
#include "platform/media/NowPlayingInfoCenter.h"

CORE_DEFINE_CLASS(KRAudioController, core::Object)

namespace {
// The tag of the observation of the current player's status and wait.
const char kPlayerStatusContext[] = "diz.tenvora.kestrelradio.KRAudioControllerPlayerStatusContext";
// The tag of the shared instance's observation of the application's volume.
const char kVolumeContext[] = "diz.tenvora.kestrelradio.KRAudioControllerVolumeContext";
}  // namespace

const core::Ref<KRAudioController>& KRAudioController::sharedInstance() {
    // Never destroyed: a player torn down during static destruction would
    // reach into a GStreamer that may be gone already.
    static const auto* instance = new core::Ref<KRAudioController>(std::make_shared<KRAudioController>());
    return *instance;
}

KRAudioController::KRAudioController() {
    auto& center = core::NotificationCenter::defaultCenter();
    const auto& session = media::AudioSession::sharedInstance();
    interruptionToken_ = center.addObserver(media::AudioSession::InterruptionNotification, session.get(),
                                            [this](const core::Notification& n) { handleAudioInterruption(n); });
    routeChangeToken_ = center.addObserver(media::AudioSession::RouteChangeNotification, session.get(),
                                           [this](const core::Notification& n) { handleRouteChange(n); });

    // The playback category keeps the stream going with the screen locked.
    // A session that refuses it is no reason not to try to play.
    core::ErrorPtr error;
    if (!session->setCategory(media::AudioSession::CategoryPlayback, &error)) {
        CORE_LOG("%@", error);
    } else if (!session->setActive(true, &error)) {
        CORE_LOG("%@", error);
    }
}

KRAudioController::~KRAudioController() {
    auto& center = core::NotificationCenter::defaultCenter();
    center.removeObserver(interruptionToken_);
    center.removeObserver(routeChangeToken_);
    if (followsVolume_) media::NowPlayingInfoCenter::defaultCenter()->removeObserver(*this, "volume", kVolumeContext);
    // Nobody can hear a notification from an object that is going away, so
    // the player is dropped without the did-stop notification.
    dropCurrentPlayer();
}

void KRAudioController::setPlayerFactory(PlayerFactory factory) {
    CORE_CHECK_THREAD(threadChecker_);
    playerFactory_ = std::move(factory);
}

core::ErrorPtr KRAudioController::lastError() const {
    CORE_CHECK_THREAD(threadChecker_);
    return avPlayer_ ? avPlayer_->error() : nullptr;
}

bool KRAudioController::isShared() const { return this == sharedInstance().get(); }

void KRAudioController::post(const char* name) { core::NotificationCenter::defaultCenter().post(name, this); }

void KRAudioController::setState(KRAudioState state) {
    state_ = state;
    reportPlaybackState();
}

void KRAudioController::reportPlaybackState() {
    // The desktop's media controls show what the shared player does.
    if (!isShared()) return;
    using Center = media::NowPlayingInfoCenter;
    // Playback waiting for data is not playing, nor stopped: it reads as
    // paused, an episode's or a live stream's. A live stream paused is
    // stopped to the listener (its next play starts it afresh), whatever
    // paused it.
    bool waiting = state_ == KRAudioStatePlaying && waitingForData_;
    Center::PlaybackState shown = Center::PlaybackState::Stopped;
    if (state_ == KRAudioStatePlaying)
        shown = waiting ? Center::PlaybackState::Paused : Center::PlaybackState::Playing;
    else if (state_ == KRAudioStatePaused && !liveStream_)
        shown = Center::PlaybackState::Paused;
    Center::defaultCenter()->setPlaybackState(shown);
}

void KRAudioController::prepareAudioWithURL(const core::URL& url, bool liveStream) {
    CORE_CHECK_THREAD(threadChecker_);
    post(KRAudioControllerWillPrepareNotificationName);
    auto player = playerFactory_ ? playerFactory_(url) : media::AudioPlayer::playerWithURL(url);
    // Told before it reports anything: its end is then a failure.
    player->setLiveStream(liveStream);
    liveStream_ = liveStream;
    setAvPlayer(std::move(player));
}

void KRAudioController::setAvPlayer(core::Ref<media::AudioPlayer> player) {
    CORE_CHECK_THREAD(threadChecker_);
    if (player == avPlayer_) return;
    stop();
    // A player that was prepared but not started, or that failed, is still
    // current after stop(): it is dropped all the same, so that no report of
    // a replaced player ever reaches this controller.
    dropCurrentPlayer();
    avPlayer_ = std::move(player);
    if (!avPlayer_) return;
    endOfItemToken_ = core::NotificationCenter::defaultCenter().addObserver(
        media::AudioPlayer::DidPlayToEndTimeNotification, avPlayer_.get(),
        [this](const core::Notification& n) { playerItemDidReachEnd(n); });
    avPlayer_->addObserver(*this, "status", core::ObservingOptionNone, kPlayerStatusContext);
    avPlayer_->addObserver(*this, "waitingForData", core::ObservingOptionNone, kPlayerStatusContext);
    if (!isShared()) return;
    // The application's volume, as the desktop's controls set it.
    const auto& center = media::NowPlayingInfoCenter::defaultCenter();
    if (!followsVolume_) {
        center->addObserver(*this, "volume", core::ObservingOptionNone, kVolumeContext);
        followsVolume_ = true;
    }
    avPlayer_->setVolume(center->volume());
    // The desktop's controls may seek a recording, never a live stream,
    // and stop a live stream rather than pause it.
    center->setLiveStream(liveStream_);
    if (!liveStream_) center->setPlayer(avPlayer_);
}

void KRAudioController::dropCurrentPlayer() {
    if (!avPlayer_) return;
    core::NotificationCenter::defaultCenter().removeObserver(endOfItemToken_);
    endOfItemToken_ = {};
    avPlayer_->removeObserver(*this, "status", kPlayerStatusContext);
    avPlayer_->removeObserver(*this, "waitingForData", kPlayerStatusContext);
    if (waitingForData_) {
        waitingForData_ = false;
        reportPlaybackState();
    }
    // Keep the player alive until drop() has returned, whoever else holds it.
    core::Ref<media::AudioPlayer> player = std::move(avPlayer_);
    avPlayer_ = nullptr;
    if (isShared()) media::NowPlayingInfoCenter::defaultCenter()->setPlayer(nullptr);
    player->drop();
}

void KRAudioController::play() {
    CORE_CHECK_THREAD(threadChecker_);
    // A failed player cannot play: claiming it does would show a playing
    // state over silence.
    if (!avPlayer_ || state_ == KRAudioStatePlaying || avPlayer_->status() == media::AudioPlayerStatus::Failed) return;
    resumesAfterInterruption_ = false;
    setState(KRAudioStatePlaying);
    // A player that goes on waiting for data says so while it is asked to
    // play: that wait is announced after the start.
    starting_ = true;
    avPlayer_->play();
    starting_ = false;
    post(KRAudioControllerDidStartNotificationName);
    if (waitingForData_ && state_ == KRAudioStatePlaying) post(KRAudioControllerDidStallNotificationName);
}

void KRAudioController::pause() {
    CORE_CHECK_THREAD(threadChecker_);
    if (state_ != KRAudioStatePlaying) return;
    setState(KRAudioStatePaused);
    if (avPlayer_) avPlayer_->pause();
    post(KRAudioControllerDidPauseNotificationName);
}

void KRAudioController::resume() {
    CORE_CHECK_THREAD(threadChecker_);
    if (state_ == KRAudioStatePaused) play();
}

void KRAudioController::stop() {
    CORE_CHECK_THREAD(threadChecker_);
    if (state_ == KRAudioStateStopped) return;
    setState(KRAudioStateStopped);
    resumesAfterInterruption_ = false;
    if (avPlayer_) post(KRAudioControllerDidStopNotificationName);
    dropCurrentPlayer();
}

void KRAudioController::playPauseToggle(const core::Value&) {
    CORE_CHECK_THREAD(threadChecker_);
    if (isPlaying())
        pause();
    else
        play();
}

void KRAudioController::setCurrentTrackInfo(const core::Value& image, const std::string& title,
                                            const std::string& artist, const std::string& album,
                                            const std::string& artworkURL, std::optional<double> duration) {
    CORE_CHECK_THREAD(threadChecker_);
    using Center = media::NowPlayingInfoCenter;
    core::Dictionary info;
    if (!title.empty()) info.set(Center::TitleKey, title);
    if (!artist.empty()) info.set(Center::ArtistKey, artist);
    if (!album.empty()) info.set(Center::AlbumTitleKey, album);
    if (!image.isNilOrNull()) info.set(Center::ArtworkKey, image);
    if (!artworkURL.empty()) info.set(Center::ArtworkURLKey, artworkURL);
    if (duration && *duration > 0) info.set(Center::PlaybackDurationKey, *duration);
    Center::defaultCenter()->setNowPlayingInfo(std::move(info));
}

void KRAudioController::handleAudioInterruption(const core::Notification& notification) {
    CORE_CHECK_THREAD(threadChecker_);
    const core::Value& type = notification.userInfo[media::AudioSession::InterruptionTypeKey];
    if (!type.isNumber()) return;
    if (type.integerValue() == media::AudioSession::InterruptionTypeBegan) {
        resumesAfterInterruption_ = isPlaying();
        pause();
        return;
    }
    if (type.integerValue() != media::AudioSession::InterruptionTypeEnded) return;
    // Only playback that the interruption paused comes back: what the
    // listener paused before the call stays paused.
    bool resumes = resumesAfterInterruption_;
    resumesAfterInterruption_ = false;
    const core::Value& options = notification.userInfo[media::AudioSession::InterruptionOptionKey];
    if (resumes && options.isNumber() && (options.integerValue() & media::AudioSession::InterruptionOptionShouldResume))
        resume();
}

void KRAudioController::handleRouteChange(const core::Notification& notification) {
    CORE_CHECK_THREAD(threadChecker_);
    // Headphones pulled out: the sound must not move to the loudspeaker.
    const core::Value& reason = notification.userInfo[media::AudioSession::RouteChangeReasonKey];
    if (reason.isNumber() && reason.integerValue() == media::AudioSession::RouteChangeReasonOldDeviceUnavailable)
        pause();
}

void KRAudioController::playerItemDidReachEnd(const core::Notification&) {
    CORE_CHECK_THREAD(threadChecker_);
    stop();
}

void KRAudioController::playerWaitingDidChange() {
    bool waiting = avPlayer_->isWaitingForData();
    if (waiting == waitingForData_) return;
    waitingForData_ = waiting;
    reportPlaybackState();
    // Only playback that had started stalls and plays on; play() itself
    // announces a wait that begins while it starts the player.
    if (state_ != KRAudioStatePlaying || starting_) return;
    if (waiting) CORE_LOG("the audio waits for the network's data");
    post(waiting ? KRAudioControllerDidStallNotificationName : KRAudioControllerDidStartNotificationName);
}

void KRAudioController::observeValueForKeyPath(std::string_view keyPath, core::Object& object,
                                               const core::Change& change, core::ObservationContext context) {
    CORE_CHECK_THREAD(threadChecker_);
    if (context == kVolumeContext) {
        if (avPlayer_) avPlayer_->setVolume(media::NowPlayingInfoCenter::defaultCenter()->volume());
        return;
    }
    if (context != kPlayerStatusContext) {
        core::Object::observeValueForKeyPath(keyPath, object, change, context);
        return;
    }
    if (&object != avPlayer_.get()) return;
    if (keyPath == "waitingForData") return playerWaitingDidChange();
    switch (avPlayer_->status()) {
        case media::AudioPlayerStatus::Failed:
            // The failed player stays current until the next preparation or
            // replacement, so that lastError() can tell why.
            CORE_LOG("the audio failed: %@", avPlayer_->error());
            post(KRAudioControllerDidFailNotificationName);
            setState(KRAudioStateStopped);
            break;
        case media::AudioPlayerStatus::ReadyToPlay:
            if (state_ != KRAudioStatePlaying) post(KRAudioControllerDidPrepareNotificationName);
            break;
        case media::AudioPlayerStatus::Unknown:
            break;
    }
}
