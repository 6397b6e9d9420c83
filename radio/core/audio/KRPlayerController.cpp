#include "radio/core/audio/KRPlayerController.h"

#include <iterator>
#include <utility>

#include "platform/core/formats/URL.h"
#include "radio/core/audio/KRAudioController.h"

CORE_DEFINE_CLASS(KRPlayerController, core::Object, [](core::ClassBuilder<KRPlayerController>& c) {
    c.noFactory();
    c.property("listenToAudioController", &KRPlayerController::listenToAudioController);
})

KRPlayerController::KRPlayerController(core::Ref<KRAudioController> audioController, const States& states)
    : audioController_(std::move(audioController)), states_(states), state_(states.preparing) {}

KRPlayerController::~KRPlayerController() {
    // Stop listening first, so that the stop below reaches no handler of an
    // object that is going away.
    setListenToAudioController(false);
    if (state_ != states_.stopped) audioController_->stop();
}

core::ErrorPtr KRPlayerController::lastError() const { return audioController_->lastError(); }

void KRPlayerController::setCurrentTrackInfo(const core::Value& image, const std::string& title,
                                             const std::string& artist, const std::string& album,
                                             const std::string& artworkURL, std::optional<double> duration) {
    audioController_->setCurrentTrackInfo(image, title, artist, album, artworkURL, duration);
}

void KRPlayerController::prepareAudio(const core::URL& url, bool liveStream) {
    setListenToAudioController(true);
    preparingAudio_ = true;
    audioController_->prepareAudioWithURL(url, liveStream);
    preparingAudio_ = false;
}

void KRPlayerController::failWithoutAudio() {
    setListenToAudioController(false);
    setState(states_.failed);
}

void KRPlayerController::letGoOfAudio() {
    if (listening_)
        audioController_->setAvPlayer(nullptr);
    else
        audioController_->stop();
}

void KRPlayerController::setListenToAudioController(bool listen) {
    if (listen == listening_) return;
    listening_ = listen;
    auto& center = core::NotificationCenter::defaultCenter();
    if (!listen) {
        for (auto& token : tokens_) {
            center.removeObserver(token);
            token = {};
        }
        return;
    }
    using Handler = void (KRPlayerController::*)(const core::Notification&);
    const std::pair<const char*, Handler> handlers[] = {
        {KRAudioControllerWillPrepareNotificationName, &KRPlayerController::audioControllerWillPrepare},
        {KRAudioControllerDidPrepareNotificationName, &KRPlayerController::audioControllerDidPrepare},
        {KRAudioControllerDidStartNotificationName, &KRPlayerController::audioControllerDidStart},
        {KRAudioControllerDidStopNotificationName, &KRPlayerController::audioControllerDidStop},
        {KRAudioControllerDidPauseNotificationName, &KRPlayerController::audioControllerDidPause},
        {KRAudioControllerDidFailNotificationName, &KRPlayerController::audioControllerDidFail},
        {KRAudioControllerDidStallNotificationName, &KRPlayerController::audioControllerDidStall},
    };
    for (std::size_t i = 0; i < std::size(handlers); ++i) {
        Handler handler = handlers[i].second;
        tokens_[i] = center.addObserver(handlers[i].first, audioController_.get(),
                                        [this, handler](const core::Notification& n) { (this->*handler)(n); });
    }
}

void KRPlayerController::audioControllerWillPrepare(const core::Notification&) {
    CORE_CHECK_THREAD(threadChecker_);
    if (!preparingAudio_) {
        // Another client takes the audio (the radio after an episode, an
        // episode after the radio): what this player had is over, and what
        // the audio controller says from now on is not about it.
        setListenToAudioController(false);
        setState(states_.stopped);
        return;
    }
    setState(states_.preparing);
}

void KRPlayerController::audioControllerDidPrepare(const core::Notification&) {
    CORE_CHECK_THREAD(threadChecker_);
    if (state_ != states_.preparing || waiting_) return;
    setState(states_.prepared);
    audioController_->play();
}

void KRPlayerController::audioControllerDidStart(const core::Notification&) {
    CORE_CHECK_THREAD(threadChecker_);
    setState(states_.playing);
}

void KRPlayerController::audioControllerDidStop(const core::Notification&) {
    CORE_CHECK_THREAD(threadChecker_);
    // While preparing, the stop is that of the player being replaced (the
    // other client's, say), not of this player's audio; a stalled playback
    // shown as preparing is this player's.
    if (state_ == states_.preparing && !waiting_) return;
    // The audio has ended or was stopped: it is no longer this player's
    // until it prepares again.
    setState(states_.stopped);
    setListenToAudioController(false);
}

void KRPlayerController::audioControllerDidPause(const core::Notification&) {
    CORE_CHECK_THREAD(threadChecker_);
    setState(states_.paused);
}

void KRPlayerController::audioControllerDidFail(const core::Notification&) {
    CORE_CHECK_THREAD(threadChecker_);
    setState(states_.failed);
}

void KRPlayerController::audioControllerDidStall(const core::Notification&) {
    CORE_CHECK_THREAD(threadChecker_);
    if (states_.waiting < 0 || state_ != states_.playing) return;
    setState(states_.waiting);
    waiting_ = true;
}
