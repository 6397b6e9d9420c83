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
// The slider is refreshed once a second from the audio player's times; each
// refresh replaces the pending one, so there is only ever one. The remaining
// time is never negative: a current time past the duration shows "-00:00"
// and ends the episode as the end itself does. A seek made while the episode
// is stopped, failed or still preparing is kept and made as soon as the
// episode is prepared again, so playing resumes from the chosen time. Main
// thread only.

#include <cstdint>
#include <optional>
#include <string>

#include "radio/screens/base/KRBaseViewController.h"
#include "platform/core/objects/Class.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/gfx/Image.h"
#include "radio/screens/podcasts/KRMediaTime.h"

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
    CORE_OBJECT(KRPodcastPlayerViewController)
public:
    static constexpr const char* ObservationContextName = "diz.tenvora.kKRPodcastPlayerViewControllerContext";
    // The now-playing title and album when the podcast or its show and radio have none.
    static constexpr const char* DefaultNowPlayingName = "Kestrel Radio";
    // Seconds between two refreshes of the slider.
    static constexpr double SliderRefreshInterval = 1.0;
    // The opacity of a disabled button's picture.
    static constexpr double DisabledButtonAlpha = 0.35;

    // The screen for `podcast`, with the image the opener shows for its show
    // (or null; used only for sharing). Observes the podcast player's state
    // and its update notification from now on.
    static core::Ref<KRPodcastPlayerViewController> initWithPodcast(core::Ref<KRPodcast> podcast, gfx::ImagePtr image);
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
    const core::Ref<RIRemoteController>& remoteImageController() const { return remoteImageController_; }
    void setRemoteImageController(core::Ref<RIRemoteController> c) { remoteImageController_ = std::move(c); }
    const core::Ref<ui::Label>& dateLabel() const { return dateLabel_; }
    void setDateLabel(core::Ref<ui::Label> v) { dateLabel_ = std::move(v); }
    const core::Ref<ui::Label>& titleLabel() const { return titleLabel_; }
    void setTitleLabel(core::Ref<ui::Label> v) { titleLabel_ = std::move(v); }
    const core::Ref<ui::Label>& currentTimeLabel() const { return currentTimeLabel_; }
    void setCurrentTimeLabel(core::Ref<ui::Label> v) { currentTimeLabel_ = std::move(v); }
    const core::Ref<ui::Label>& remainingTimeLabel() const { return remainingTimeLabel_; }
    void setRemainingTimeLabel(core::Ref<ui::Label> v) { remainingTimeLabel_ = std::move(v); }
    const core::Ref<ui::ActivityIndicatorView>& activityIndicator() const { return activityIndicator_; }
    void setActivityIndicator(core::Ref<ui::ActivityIndicatorView> v) { activityIndicator_ = std::move(v); }
    const core::Ref<ui::Slider>& slider() const { return slider_; }
    void setSlider(core::Ref<ui::Slider> v) { slider_ = std::move(v); }
    const core::Ref<ui::Button>& playButton() const { return playButton_; }
    void setPlayButton(core::Ref<ui::Button> v) { playButton_ = std::move(v); }
    const core::Ref<ui::Button>& pauseButton() const { return pauseButton_; }
    void setPauseButton(core::Ref<ui::Button> v) { pauseButton_ = std::move(v); }
    const core::Ref<ui::Button>& stopButton() const { return stopButton_; }
    void setStopButton(core::Ref<ui::Button> v) { stopButton_ = std::move(v); }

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

    // ---- the screen's life -------------------------------------------------
    bool canBecomeFirstResponder() const override { return true; }
    void remoteControlReceivedWithEvent(const ui::Event& event) override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void observeValueForKeyPath(std::string_view keyPath, core::Object& object, const core::Change& change,
                                core::ObservationContext context) override;

    void setupBindings();
    void tearDownBindings();

private:
    void setUp(core::Ref<KRPodcast> podcast, gfx::ImagePtr image);
    void _syncSlider();
    void _scheduleSyncSlider();
    void _cancelSyncSlider();
    void _syncPodcastPlayerState();
    void _applyPendingSeek();

    core::Ref<KRPodcast> podcast_;
    gfx::ImagePtr podcastImage_;
    core::Ref<KRPodcastPlayerController> podcastPlayerController_;
    bool radioWasPlaying_ = false;
    bool canReceiveRemoteControlEvents_ = false;
    bool observingState_ = false;
    bool bound_ = false;
    std::optional<std::int64_t> pendingSeek_;
    core::NotificationCenter::Token updateToken_{};

    core::Ref<RIRemoteController> remoteImageController_;
    core::Ref<ui::Label> dateLabel_;
    core::Ref<ui::Label> titleLabel_;
    core::Ref<ui::Label> currentTimeLabel_;
    core::Ref<ui::Label> remainingTimeLabel_;
    core::Ref<ui::ActivityIndicatorView> activityIndicator_;
    core::Ref<ui::Slider> slider_;
    core::Ref<ui::Button> playButton_;
    core::Ref<ui::Button> pauseButton_;
    core::Ref<ui::Button> stopButton_;
};
