#pragma once
// KRRadioPlayerController: plays the live stream of the chosen radio and
// follows the track on air. It is a state machine over the audio controller,
// whose notifications it follows while the audio is its own, and it reads
// the radio's current track again each time the track on air ends (on the
// server's clock), or 30 seconds later when that moment is unknown or past.
//
//   auto player = KRRadioPlayerController::sharedInstance();
//   player->setRadio(radio);   // prepares the stream, plays once it is ready, follows the track
//   player->tooglePlayStop();  // stops; the next toggle prepares the stream again
//
// The radio screens bind to "radio.currentTrack.title" and its siblings,
// observe `radio` and `state` (key-value observation) and the update-track
// notification, posted after every read of the current track. Choosing a
// radio also sends a page tag with the radio's title. The listening state
// machine is KRPlayerController's; the radio has no paused state (a pause
// reads as stopped). A stream that stalls shows the preparing state while
// it waits for data (playing again once the data flows); one that ends, or
// whose server stops answering within the network time-out, has failed
// (the audio controller's lastError() says which). Main thread only.

#include <cstdint>

#include "platform/core/objects/Class.h"
#include "platform/core/objects/NotificationCenter.h"
#include "radio/core/audio/KRPlayerController.h"

class KRAudioController;
class KRCurrentTrackRemoteObjectController;
class KRPodcastPlayerController;
class KRRadio;

enum KRRadioPlayerState : std::int64_t {
    KRRadioPlayerStatePreparing = 0,
    KRRadioPlayerStatePrepared = 1,
    KRRadioPlayerStatePlaying = 2,
    KRRadioPlayerStateStopped = 3,
    KRRadioPlayerStateFailed = 4,
};

// Posted on the default center with no sender after every read of the
// current track and when a radio is chosen; user info "radio" (when a radio
// is set) and "track" (the radio's currentTrack, when it has one).
inline constexpr const char* KRRadioPlayerControllerUpdateTrackNotificationName =
    "diz.tenvora.kestrelradio.KRRadioPlayerControllerUpdateTrackNotificationName";

// The application's return to the foreground (its entering the background is
// KRApplicationDidEnterBackgroundNotification).
inline constexpr const char* KRApplicationWillEnterForegroundNotification =
    "UIApplicationWillEnterForegroundNotification";

class KRRadioPlayerController : public KRPlayerController {
    CORE_OBJECT(KRRadioPlayerController)
public:
    // The delay before the next read when the track on air has no end in
    // the future.
    static constexpr double DefaultTrackUpdateDelay = 30;

    // The one instance of the application, over the shared audio controller
    // and podcast player, made on first use and kept for the life of the
    // process.
    static const core::Ref<KRRadioPlayerController>& sharedInstance();

    // Public so that tests can make controllers over audio controllers of
    // their own; the application uses sharedInstance() only.
    KRRadioPlayerController(core::Ref<KRAudioController> audioController,
                            core::Ref<KRPodcastPlayerController> podcastPlayerController);
    ~KRRadioPlayerController() override;

    // Observable.
    const core::Ref<KRRadio>& radio() const noexcept { return radio_; }
    // A radio other than the current one: stops, then prepares its stream,
    // follows its track, posts the update-track notification and sends a
    // page tag. None: only stops (and posts nothing).
    void setRadio(core::Ref<KRRadio> radio);

    // Observable.
    KRRadioPlayerState state() const noexcept { return static_cast<KRRadioPlayerState>(stateValue()); }

    // Stopped: stops the podcast player, clears its podcast and prepares the
    // stream. Prepared: the same, but plays. Otherwise: stop().
    void tooglePlayStop();
    // From stopped or failed: prepares the stream again. Prepared: plays.
    // Otherwise only logs.
    void play();
    // Stops the audio and stops following it (unless stopped already); in
    // the background it also stops following the track.
    void stop();

    // Whether the track on air is followed. Turning it on reads the current
    // track at once; turning it off cancels the pending read.
    bool tracking() const noexcept { return tracking_; }
    void setTracking(bool tracking);

    // The reader of the current radio's track, made on first use.
    const core::Ref<KRCurrentTrackRemoteObjectController>& trackRemoteObjectController();

    bool backgrounded() const noexcept { return backgrounded_; }

    // The application's notifications.
    void didEnterBackground(const core::Notification& notification);
    void willEnterForeground(const core::Notification& notification);

private:
    // Listens to the audio controller, asks it to prepare the radio's stream
    // (a radio without a usable stream URL fails at once) and follows the
    // track.
    void _prepare();
    void _notifyUpdateTrack();
    void _remoteUpdateCurrentTrack();
    void _scheduleNextTrackUpdate();

    core::Ref<KRPodcastPlayerController> podcastPlayerController_;
    core::Ref<KRRadio> radio_;
    core::Ref<KRCurrentTrackRemoteObjectController> trackRemoteObjectController_;
    bool tracking_ = false;
    bool backgrounded_ = false;
    core::NotificationCenter::Token backgroundToken_;
    core::NotificationCenter::Token foregroundToken_;
};
