#pragma once
// KRPodcastPlayerViewController: plays one podcast episode while it is on
// screen: the show's image, the episode's title and date, a position slider
// with the elapsed and remaining times, play, pause and stop buttons; it
// takes the remote-control events while it is on screen, fills the
// now-playing information and shares the episode. The show page pushes it:
//
//   auto screen = KRPodcastPlayerViewController::initWithPodcast(podcast, showImage);
//   navigationController->pushViewController(screen, true);
//
// The station's stream and the episode share the one audio player: loading
// the view stops the stream, and leaving the screen (back, stop, the end of
// the episode) prepares the stream again when it was on before.
//
// The slider is refreshed once a second from the audio player's times while
// the episode plays (paused, they stand still); each refresh replaces the
// pending one, so there is only ever one. Playing again from anywhere, and
// a seek from anywhere (the desktop's controls too), refresh at once. The
// remaining time is never negative: a current time past the duration shows
// "-00:00" and ends the episode as the end itself does. At the end of the
// episode, and whenever it stops while on screen, the screen closes (back
// to the show page) with its last times. A seek made while the episode
// failed or is still preparing is kept and made as soon as the episode is
// prepared again, so playing resumes from the chosen time. While a person
// holds the slider's thumb, it follows the pointer and the times follow the
// thumb (not playback); the episode seeks where the thumb is let go. An
// end that comes while the thumb is held (the episode played to its end,
// or stopped from outside) waits for the release: let go before the end,
// the episode plays from there (prepared again when it had stopped); let
// go at the end, or without moving it, the screen closes then.
// Main thread only.

#include <cstdint>
#include <optional>
#include <string>

#include "radio/screens/base/KRBaseViewController.h"
#include "radio/screens/base/KRScreenDependencies.h"
#include "platform/core/objects/Class.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/gfx/Image.h"
#include "radio/screens/podcasts/KRMediaTime.h"
#include "platform/ui/nib/Outlet.h"
#include "libs/remoteimage/RIRemoteController.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/text/Label.h"
#include "platform/ui/controls/Slider.h"

class KRPodcast;
class KRPodcastPlayerController;
class RIRemoteController;
namespace ui {
class ActivityIndicatorView;
class Button;
class Label;
class Slider;
}  // namespace ui

class KRPodcastPlayerViewController : public KRBaseViewController {
    UI_OBJECT(KRPodcastPlayerViewController)
public:
    static constexpr const char* ObservationContextName = "diz.tenvora.kKRPodcastPlayerViewControllerContext";
    // The now-playing title and album when the podcast or its show and radio have none.
    static constexpr const char* DefaultNowPlayingName = "Kestrel Radio";
    // Seconds between two refreshes of the slider.
    static constexpr double SliderRefreshInterval = 1.0;
    // The opacity of a disabled button's picture.
    static constexpr double DisabledButtonAlpha = 0.35;

    // The screen for `podcast`, with the image the opener shows for its show
    // (or null; used only for sharing), over the players the opener hands it
    // (the podcast player, the radio's it stops and resumes, the audio
    // player under both, each required). Observes the podcast player's
    // state and its update notification from now on.
    static core::Ref<KRPodcastPlayerViewController> initWithPodcast(core::Ref<KRPodcast> podcast, gfx::ImagePtr image,
                                                                    const KRScreenDependencies& dependencies);
    KRPodcastPlayerViewController();
    ~KRPodcastPlayerViewController() override;

    const core::Ref<KRPodcast>& podcast() const { return podcast_; }
    const gfx::ImagePtr& podcastImage() const { return podcastImage_; }
    const core::Ref<KRPodcastPlayerController>& podcastPlayerController() const { return podcastPlayerController_; }
    bool radioWasPlaying() const { return radioWasPlaying_; }
    bool canReceiveRemoteControlEvents() const { return canReceiveRemoteControlEvents_; }
    // Nothing when unchanged; otherwise starts or ends the application's
    // remote-control events and becomes or resigns first responder.
    void setCanReceiveRemoteControlEvents(bool can);

    // ---- outlets -----------------------------------------------------------
    UI_OUTLET(RIRemoteController, remoteImageController)
    UI_OUTLET(ui::Label, dateLabel)
    UI_OUTLET(ui::Label, titleLabel)
    UI_OUTLET(ui::Label, currentTimeLabel)
    UI_OUTLET(ui::Label, remainingTimeLabel)
    UI_OUTLET(ui::ActivityIndicatorView, activityIndicator)
    UI_OUTLET(ui::Slider, slider)
    UI_OUTLET(ui::Button, playButton)
    UI_OUTLET(ui::Button, pauseButton)
    UI_OUTLET(ui::Button, stopButton)
    // "Lecture impossible : <why>" while the episode failed, the player's
    // own sentence after the colon; hidden otherwise.
    UI_OUTLET(ui::Label, errorLabel)

    // ---- actions -----------------------------------------------------------
    void play(core::Object* sender);
    void pause(core::Object* sender);
    // Stops and clears the episode, then leaves the screen (animated pop).
    void stop(core::Object* sender);
    // Seeks to the slider's value (whole milliseconds) and plays from there.
    void sliderDidChanged(core::Object* sender);
    void share(core::Object* sender);

    // "00:00", "09:05", "125:30": minutes (two digits at least) and seconds.
    // A negative count is written as 0.
    static std::string formatDuration(std::int64_t seconds);

    // Shows `current` of `duration` on the slider and the labels and
    // schedules the next refresh; ends the episode when nothing remains.
    // Times without whole seconds (indefinite, or a timescale of 0) show
    // nothing and only schedule the next refresh.
    void showTimes(const KRMediaTime& current, const KRMediaTime& duration);
    // A seek waiting for the episode to be prepared again (milliseconds).
    std::optional<std::int64_t> pendingSeekMilliseconds() const { return pendingSeek_; }

    // The podcast player's current podcast: stops and clears it unless it is
    // stopped; another podcast: stops the radio and plays that one.
    void _tooglePlayStopPodcast(const core::Ref<KRPodcast>& podcast);
    void podcastPlayerDidUpdatePodcast(const core::Notification& notification);
    // A seek of the episode's player reached its new time: shown at once.
    void audioPlayerDidSeek(const core::Notification& notification);

    // ---- the screen's life -------------------------------------------------
    bool canBecomeFirstResponder() const override { return true; }
    void remoteControlReceivedWithEvent(const ui::Event& event) override;
    // Space plays or pauses the episode, Left and Right seek it by
    // KeySeekSeconds (as the slider let go there does); a focused slider
    // takes the arrows first.
    bool pressKey(const ui::KeyPress& press) override;
    static constexpr double KeySeekSeconds = 10;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void observeValueForKeyPath(std::string_view keyPath, core::Object& object, const core::Change& change,
                                core::ObservationContext context) override;

    void setupBindings();
    void tearDownBindings();

private:
    void setUp(core::Ref<KRPodcast> podcast, gfx::ImagePtr image, const KRScreenDependencies& dependencies);
    void _syncSlider();
    void _scheduleSyncSlider();
    void _cancelSyncSlider();
    void _syncPodcastPlayerState();
    void _applyPendingSeek();
    // The slider and labels for these times; the remaining whole seconds,
    // none when the times have no whole seconds (nothing shown).
    std::optional<std::int64_t> _showTimes(const KRMediaTime& current, const KRMediaTime& duration);
    // While the thumb is held: the labels show its time.
    void _showThumbTimes();
    // The episode stopped while on screen: its last times, then the close.
    void _episodeDidStop();
    // An end while the thumb is held waits for its release (true: held).
    bool _holdEndWhileThumbHeld();
    // The thumb let go (after its seek, if any): an end held meanwhile and
    // not sought away from closes the screen now.
    void _thumbReleased();

    core::Ref<KRPodcast> podcast_;
    gfx::ImagePtr podcastImage_;
    core::Ref<KRPodcastPlayerController> podcastPlayerController_;
    core::Ref<KRRadioPlayerController> radioPlayerController_;
    core::Ref<KRAudioController> audioController_;
    bool radioWasPlaying_ = false;
    bool canReceiveRemoteControlEvents_ = false;
    bool observingState_ = false;
    bool bound_ = false;
    // Whether the episode was prepared since the screen opened (a stop
    // before that is the podcast being chosen, not its end).
    bool hadEpisode_ = false;
    // Whether the screen is going away (stop, back, the end).
    bool leaving_ = false;
    std::optional<std::int64_t> pendingSeek_;
    // An end came while the thumb was held: it waits for the release.
    bool endHeld_ = false;
    core::NotificationCenter::Token updateToken_{};
    core::NotificationCenter::Token seekToken_{};
};
