#include "radio/core/audio/KRPodcastPlayerController.h"

#include <optional>

#include "platform/core/Log.h"
#include "platform/core/URL.h"
#include "radio/core/audio/KRAudioController.h"
#include "radio/core/model/KRPodcast.h"

CORE_DEFINE_CLASS(KRPodcastPlayerController, core::Object,
                  [](core::ClassBuilder<KRPodcastPlayerController>& c) {
                      c.noFactory();
                      c.property("podcast", &KRPodcastPlayerController::podcast,
                                 &KRPodcastPlayerController::setPodcast);
                      c.property("state", "NSInteger", [](const core::Object& o) {
                          return core::Value(static_cast<std::int64_t>(
                              static_cast<const KRPodcastPlayerController&>(o).state()));
                      });
                      c.property("listenToAudioController", &KRPodcastPlayerController::listenToAudioController);
                  })

const core::Ref<KRPodcastPlayerController>& KRPodcastPlayerController::sharedInstance() {
    // Never destroyed, like the audio controller it drives.
    static const auto* instance = new core::Ref<KRPodcastPlayerController>(
        std::make_shared<KRPodcastPlayerController>(KRAudioController::sharedInstance()));
    return *instance;
}

KRPodcastPlayerController::KRPodcastPlayerController(core::Ref<KRAudioController> audioController)
    : audioController_(std::move(audioController)) {}

KRPodcastPlayerController::~KRPodcastPlayerController() {
    // Stop listening first, so that the stop below reaches no handler of an
    // object that is going away.
    setListenToAudioController(false);
    if (state_ != KRPodcastPlayerStateStopped)
        audioController_->stop();
}

void KRPodcastPlayerController::setPodcast(core::Ref<KRPodcast> podcast) {
    if (podcast == podcast_)
        return;
    setState(KRPodcastPlayerStateStopped);
    audioController_->stop();
    // A podcast that is replaced or cleared no longer owns the audio; the
    // next preparation listens again.
    setListenToAudioController(false);
    setProperty("podcast", podcast_, std::move(podcast));
    if (!podcast_)
        return;
    _prepare();
    _notifyUpdatePodcast();
}

void KRPodcastPlayerController::play() {
    switch (state_) {
    case KRPodcastPlayerStateStopped:
    case KRPodcastPlayerStateFailed:
        _prepare();
        break;
    case KRPodcastPlayerStatePrepared:
    case KRPodcastPlayerStatePaused:
        audioController_->play();
        break;
    case KRPodcastPlayerStatePreparing:
    case KRPodcastPlayerStatePlaying:
        CORE_LOG("cannot play if player is not prepared");
        break;
    }
}

void KRPodcastPlayerController::pause() {
    if (state_ != KRPodcastPlayerStatePlaying) {
        CORE_LOG("cannot pause if player is not playing");
        return;
    }
    audioController_->pause();
}

void KRPodcastPlayerController::stop() {
    if (state_ != KRPodcastPlayerStateStopped) {
        audioController_->stop();
        setState(KRPodcastPlayerStateStopped);
    }
    setListenToAudioController(false);
}

void KRPodcastPlayerController::tooglePlayPause() {
    if (state_ == KRPodcastPlayerStatePlaying)
        pause();
    else
        play();
}

void KRPodcastPlayerController::_prepare() {
    if (!podcast_)
        return;
    std::optional<core::URL> url = core::URL::parse(podcast_->url());
    if (!url) {
        // Without a file there is nothing that could ever become ready: say
        // so at once rather than wait in the preparing state for ever.
        CORE_LOG("no audio file for the podcast %@", core::Value(podcast_->name()));
        setListenToAudioController(false);
        setState(KRPodcastPlayerStateFailed);
        return;
    }
    setListenToAudioController(true);
    preparingAudio_ = true;
    audioController_->prepareAudioWithURL(*url);
    preparingAudio_ = false;
}

void KRPodcastPlayerController::_notifyUpdatePodcast() {
    core::Dictionary userInfo;
    if (podcast_)
        userInfo.set("podcast", core::Value(podcast_));
    core::NotificationCenter::defaultCenter().post(KRPodcastPlayerControllerUpdatePodcastNotificationName, nullptr,
                                                   std::move(userInfo));
}

void KRPodcastPlayerController::setListenToAudioController(bool listen) {
    if (listen == listening_)
        return;
    listening_ = listen;
    auto& center = core::NotificationCenter::defaultCenter();
    if (!listen) {
        for (auto& token : tokens_) {
            center.removeObserver(token);
            token = {};
        }
        return;
    }
    using Handler = void (KRPodcastPlayerController::*)(const core::Notification&);
    const std::pair<const char*, Handler> handlers[] = {
        {KRAudioControllerWillPrepareNotificationName, &KRPodcastPlayerController::audioControllerWillPrepare},
        {KRAudioControllerDidPrepareNotificationName, &KRPodcastPlayerController::audioControllerDidPrepare},
        {KRAudioControllerDidStartNotificationName, &KRPodcastPlayerController::audioControllerDidStart},
        {KRAudioControllerDidStopNotificationName, &KRPodcastPlayerController::audioControllerDidStop},
        {KRAudioControllerDidPauseNotificationName, &KRPodcastPlayerController::audioControllerDidPause},
        {KRAudioControllerDidFailNotificationName, &KRPodcastPlayerController::audioControllerDidFail},
    };
    for (std::size_t i = 0; i < std::size(handlers); ++i) {
        Handler handler = handlers[i].second;
        tokens_[i] = center.addObserver(handlers[i].first, audioController_.get(),
                                        [this, handler](const core::Notification& n) { (this->*handler)(n); });
    }
}

void KRPodcastPlayerController::audioControllerWillPrepare(const core::Notification&) {
    if (!preparingAudio_) {
        // Another client (the radio) takes the audio: this episode is over,
        // and what the audio controller says from now on is not about it.
        setListenToAudioController(false);
        setState(KRPodcastPlayerStateStopped);
        return;
    }
    setState(KRPodcastPlayerStatePreparing);
}

void KRPodcastPlayerController::audioControllerDidPrepare(const core::Notification&) {
    if (state_ != KRPodcastPlayerStatePreparing)
        return;
    setState(KRPodcastPlayerStatePrepared);
    play();
}

void KRPodcastPlayerController::audioControllerDidStart(const core::Notification&) {
    setState(KRPodcastPlayerStatePlaying);
}

void KRPodcastPlayerController::audioControllerDidStop(const core::Notification&) {
    // While preparing, the stop is that of the player being replaced (the
    // radio's stream, say), not of this episode.
    if (state_ == KRPodcastPlayerStatePreparing)
        return;
    // The episode has ended or was stopped: the audio is no longer this
    // controller's until it prepares again.
    setState(KRPodcastPlayerStateStopped);
    setListenToAudioController(false);
}

void KRPodcastPlayerController::audioControllerDidPause(const core::Notification&) {
    setState(KRPodcastPlayerStatePaused);
}

void KRPodcastPlayerController::audioControllerDidFail(const core::Notification&) {
    setState(KRPodcastPlayerStateFailed);
}
