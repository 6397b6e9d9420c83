/*
 * Drives the shared audio controller for one podcast episode, on top of the listening machinery of
 * KRPlayerController. setPodcast moves to stopped, releases the audio and stops listening before
 * it stores the new podcast. Then _prepare turns the podcast's URL into a preparation or an
 * immediate failure, and the choice is posted on the default notification center. play, pause,
 * stop and the toggle act only in the states their checks allow and log otherwise.
 */
#include "radio/core/audio/KRPodcastPlayerController.h"

#include <optional>

#include "platform/core/diagnostics/Log.h"
#include "platform/core/formats/URL.h"
#include "radio/core/audio/KRAudioController.h"
#include "radio/core/model/KRPodcast.h"

CORE_DEFINE_CLASS(KRPodcastPlayerController, KRPlayerController, [](core::ClassBuilder<KRPodcastPlayerController>& c) {
    c.noFactory();
    c.property("podcast", &KRPodcastPlayerController::podcast, &KRPodcastPlayerController::setPodcast);
    // The enum is exposed as a 64-bit integer, so observers of "state" read the raw state number.
    c.property("state", "NSInteger", [](const core::Object& o) {
        return core::Value(static_cast<std::int64_t>(static_cast<const KRPodcastPlayerController&>(o).state()));
    });
})

const core::Ref<KRPodcastPlayerController>& KRPodcastPlayerController::sharedInstance() {
    // Never destroyed, like the audio controller it drives.
    static const auto* instance = new core::Ref<KRPodcastPlayerController>(
        std::make_shared<KRPodcastPlayerController>(KRAudioController::sharedInstance()));
    return *instance;
}

KRPodcastPlayerController::KRPodcastPlayerController(core::Ref<KRAudioController> audioController)
    : KRPlayerController(std::move(audioController),
                         {KRPodcastPlayerStatePreparing, KRPodcastPlayerStatePrepared, KRPodcastPlayerStatePlaying,
                          KRPodcastPlayerStatePaused, KRPodcastPlayerStateStopped, KRPodcastPlayerStateFailed}) {}

void KRPodcastPlayerController::setPodcast(core::Ref<KRPodcast> podcast) {
    CORE_CHECK_THREAD(threadChecker_);
    // Choosing the current podcast again does nothing: there is no stop, no preparation and no
    // notification.
    if (podcast == podcast_) return;
    setState(KRPodcastPlayerStateStopped);
    // A file still being prepared is let go of too: its connection closes
    // now, not at the next preparation.
    letGoOfAudio();
    // A podcast that is replaced or cleared no longer owns the audio; the
    // next preparation listens again.
    setListenToAudioController(false);
    // The podcast is stored through the "podcast" property so that its observers hear the change,
    // including a change to none.
    setProperty("podcast", podcast_, std::move(podcast));
    // Clearing the podcast leaves the controller stopped and not listening, and posts no
    // notification.
    if (!podcast_) return;
    _prepare();
    // The notification is posted only after preparation has been asked for, or has failed.
    _notifyUpdatePodcast();
}

void KRPodcastPlayerController::play() {
    CORE_CHECK_THREAD(threadChecker_);
    switch (state()) {
        case KRPodcastPlayerStateStopped:
        case KRPodcastPlayerStateFailed:
            // A stopped or failed episode no longer holds its audio, so it is prepared afresh from
            // its start rather than resumed.
            _prepare();
            break;
        case KRPodcastPlayerStatePrepared:
        case KRPodcastPlayerStatePaused:
            audioController_->play();
            break;
        case KRPodcastPlayerStatePreparing:
        case KRPodcastPlayerStatePlaying:
            // Play is refused while preparing or already playing; only a log line marks it.
            CORE_LOG("cannot play if player is not prepared");
            break;
    }
}

void KRPodcastPlayerController::pause() {
    CORE_CHECK_THREAD(threadChecker_);
    if (state() != KRPodcastPlayerStatePlaying) {
        CORE_LOG("cannot pause if player is not playing");
        return;
    }
    audioController_->pause();
}

void KRPodcastPlayerController::stop() {
    CORE_CHECK_THREAD(threadChecker_);
    // Letting go of the audio again is skipped when the controller is already stopped.
    if (state() != KRPodcastPlayerStateStopped) {
        letGoOfAudio();
        setState(KRPodcastPlayerStateStopped);
    }
    // Listening is turned off in every state. Once it is off, the remote-control receiver sends
    // events to the radio player instead.
    setListenToAudioController(false);
}

void KRPodcastPlayerController::tooglePlayPause() {
    CORE_CHECK_THREAD(threadChecker_);
    // Every state but playing goes to play(), so in the preparing state the toggle only logs.
    if (state() == KRPodcastPlayerStatePlaying)
        pause();
    else
        play();
}

void KRPodcastPlayerController::_prepare() {
    if (!podcast_) return;
    std::optional<core::URL> url = core::URL::parse(podcast_->url());
    // An unparsable URL means there is no file to wait for.
    if (!url) {
        // Without a file there is nothing that could ever become ready: say
        // so at once rather than wait in the preparing state for ever.
        CORE_LOG("no audio file for the podcast %@", core::Value(podcast_->name()));
        failWithoutAudio();
        return;
    }
    prepareAudio(*url);
}

void KRPodcastPlayerController::_notifyUpdatePodcast() {
    core::Dictionary userInfo;
    // The key is left out when there is no podcast, and the notification is still posted.
    if (podcast_) userInfo.set("podcast", core::Value(podcast_));
    core::NotificationCenter::defaultCenter().post(KRPodcastPlayerControllerUpdatePodcastNotificationName, nullptr,
                                                   std::move(userInfo));
}
