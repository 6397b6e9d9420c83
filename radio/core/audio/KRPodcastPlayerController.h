#pragma once
// KRPodcastPlayerController: plays one podcast episode through the audio
// controller, as a small state machine that follows the audio controller's
// notifications, and announces each podcast chosen.
//
//   auto player = KRPodcastPlayerController::sharedInstance();
//   player->setPodcast(podcast);  // prepares; playback starts once the file is ready
//   player->pause();
//   player->play();               // resumes; from stopped or failed, starts over
//
// The podcast screen observes `state` (key-value observation) and the
// update-podcast notification, and reads time, duration and seeks on the
// audio controller's avPlayer(). The radio player controller stops this
// controller and clears its podcast before it starts a radio.
//
// The controller follows the audio controller only while the audio is its
// own (KRPlayerController's listening state machine): from its own
// preparation until the episode stops, or another client prepares the audio.
// So a radio chosen after an episode has played never drives this
// controller. Main thread only.

#include <cstdint>

#include "platform/core/objects/Class.h"
#include "radio/core/audio/KRPlayerController.h"

class KRAudioController;
class KRPodcast;

enum KRPodcastPlayerState : std::int64_t {
    KRPodcastPlayerStatePreparing = 0,
    KRPodcastPlayerStatePrepared = 1,
    KRPodcastPlayerStatePlaying = 2,
    KRPodcastPlayerStatePaused = 3,
    KRPodcastPlayerStateStopped = 4,
    KRPodcastPlayerStateFailed = 5,
};

// Posted on the default center with no sender whenever a podcast is chosen;
// user info "podcast": the podcast.
inline constexpr const char* KRPodcastPlayerControllerUpdatePodcastNotificationName =
    "diz.tenvora.kestrelradio.KRPodcastPlayerControllerUpdatePodcastNotificationName";

class KRPodcastPlayerController : public KRPlayerController {
    CORE_OBJECT(KRPodcastPlayerController)
public:
    // The one instance of the application, over the shared audio controller,
    // made on first use and kept for the life of the process.
    static const core::Ref<KRPodcastPlayerController>& sharedInstance();

    // Public so that tests can make controllers over audio controllers of
    // their own; the application uses sharedInstance() only.
    explicit KRPodcastPlayerController(core::Ref<KRAudioController> audioController);

    const core::Ref<KRPodcast>& podcast() const noexcept { return podcast_; }
    // A podcast other than the current one: stops, then prepares the new one
    // (none: only stops) and posts the update-podcast notification.
    void setPodcast(core::Ref<KRPodcast> podcast);

    // Observable.
    KRPodcastPlayerState state() const noexcept { return static_cast<KRPodcastPlayerState>(stateValue()); }

    // From stopped or failed: prepares the episode again (from its start).
    // Prepared or paused: plays. Otherwise only logs.
    void play();
    // Only while playing; otherwise only logs.
    void pause();
    // Stops the audio (unless stopped already), letting go of its player in
    // every state, and stops following it.
    void stop();
    // The lock screen's toggle: pause while playing, else play.
    void tooglePlayPause();

private:
    // Listens to the audio controller and asks it to prepare the podcast's
    // file; a podcast without a usable URL fails at once.
    void _prepare();
    void _notifyUpdatePodcast();

    core::Ref<KRPodcast> podcast_;
};
