#pragma once
// KRRadioPlayerViewController: the player of the station's stream, in two
// modes chosen at creation: the full player of the home screen and the
// footer bar of the other radio screens. It shows the track on air of the
// radio that the KRRadioPlayerController it is handed plays (title in
// capitals, artist, cover), a play/stop button with its spinner and a share
// button. Its maker hands it the controller (the screen that embeds it
// passes on the one it was handed).
//
// A host embeds it as a child view controller and pins its view to a
// container of its own; every screen with a footer bar does it in one call:
//
//   trackPlayerViewController_ =
//       KRRadioPlayerViewController::embedFooter(*this, footerContainerView_.get(), radioPlayerController_);
//
// While on screen (between viewDidAppear and viewWillDisappear) it is the
// first responder for the remote-control events (play, pause and stop stop
// the live stream, toggle toggles), follows the player's state and the
// update-track notification, keeps the player controller tracking the
// track on air, and hands the now-playing information (title, artist, the
// radio's title as album, the full player's cover, the cover's URL and the
// track's length) to the audio controller. The labels, cover and share
// button follow the radio's current track all the time the screen lives.
// In footer mode a tap on the bar posts
// KRRadioPlayerViewControllerDidSelectFooterNotificationName.
//
// A stream that cannot play shows the stopped look (spinner stopped, play
// image) with the error under the title; a cover that cannot be loaded
// leaves the placeholder "current_track_placeholder". Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/objects/NotificationCenter.h"
#include "platform/ui/core/Event.h"
#include "radio/screens/base/KRBaseViewController.h"
#include "platform/ui/nib/Outlet.h"
#include "libs/remoteimage/RIRemoteController.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/text/Label.h"
#include "platform/ui/core/View.h"

class KRRadioPlayerController;
class RIRemoteController;
namespace ui {
class ActivityIndicatorView;
class Button;
class ImageView;
class Label;
class TapGestureRecognizer;
class View;
}  // namespace ui

enum KRRadioPlayerMode : std::int64_t {
    KRRadioPlayerModeFull = 0,
    KRRadioPlayerModeFooter = 1,
};

inline constexpr const char* KRRadioPlayerViewControllerDidSelectFooterNotificationName =
    "diz.tenvora.kestrelradio.KRRadioPlayerViewControllerDidSelectFooterNotificationName";

// The observation context of the screen.
extern const char* const KRRadioPlayerViewControllerContext;

class KRRadioPlayerViewController : public KRBaseViewController {
    UI_OBJECT(KRRadioPlayerViewController)
public:
    // The screen of `mode` over `controller` (required).
    static core::Ref<KRRadioPlayerViewController> initWithMode(KRRadioPlayerMode mode,
                                                               core::Ref<KRRadioPlayerController> controller);
    // A new footer-mode player over `controller`, a child of `parent`, its
    // view pinned to the four edges of `container` ("H:|[playerView]|",
    // "V:|[playerView]|"); a null container leaves the view unplaced.
    static core::Ref<KRRadioPlayerViewController> embedFooter(ui::ViewController& parent, ui::View* container,
                                                              core::Ref<KRRadioPlayerController> controller);

    KRRadioPlayerViewController(KRRadioPlayerMode mode, core::Ref<KRRadioPlayerController> controller);
    ~KRRadioPlayerViewController() override;

    KRRadioPlayerMode mode() const { return mode_; }
    void setMode(KRRadioPlayerMode mode) { mode_ = mode; }
    const core::Ref<KRRadioPlayerController>& radioPlayerController() const { return radioPlayerController_; }

    // ---- outlets (both sets exist in either mode) ----------------------------
    UI_OUTLET(ui::View, playerView)
    UI_OUTLET(ui::View, footerView)
    UI_OUTLET(ui::ActivityIndicatorView, activityIndicator)
    UI_OUTLET(ui::ActivityIndicatorView, footerActivityIndicator)
    UI_OUTLET(ui::Button, playButton)
    UI_OUTLET(ui::Button, footerPlayButton)
    UI_OUTLET(ui::Label, trackTitleLabel)
    UI_OUTLET(ui::Label, footerTrackTitleLabel)
    UI_OUTLET(ui::Label, artistLabel)
    UI_OUTLET(ui::Label, footerArtistLabel)
    UI_OUTLET(ui::Label, errorLabel)
    UI_OUTLET(ui::Label, footerErrorLabel)
    UI_OUTLET(ui::Button, shareButton)
    UI_OUTLET(ui::Button, footerShareButton)
    UI_OUTLET(ui::ImageView, trackImageView)
    UI_OUTLET(RIRemoteController, remoteImageController)
    UI_OUTLET(RIRemoteController, footerRemoteImageController)
    const core::Ref<ui::TapGestureRecognizer>& tapRecognizer() const { return tapRecognizer_; }

    // The image view of the mode's image controller (observable through
    // "currentTrackImageView.image").
    core::Ref<ui::ImageView> currentTrackImageView() const;

    // ---- actions ---------------------------------------------------------------
    // Both play buttons: tooglePlayStop on the player controller.
    void playOrPauseAudio(core::Object* sender);
    // Both share buttons: the share sheet of the current track.
    void share(core::Object* sender);
    // The footer's tap: posts the footer-tap notification (no object, no user info).
    void didTapFooter(core::Object* recognizer);

    // ---- remote control and now playing -------------------------------------
    bool canBecomeFirstResponder() const override { return true; }
    void remoteControlReceivedWithEvent(const ui::Event& event) override;
    // Space plays or stops the stream wherever the player shows (the
    // focus elsewhere, or on the player).
    bool pressKey(const ui::KeyPress& press) override;
    // Hands the now-playing information to the audio controller.
    void radioPlayerDidUpdateTrack(const core::Notification* notification);

    bool syncPlayerTrack() const { return syncPlayerTrack_; }
    void setSyncPlayerTrack(bool sync);
    bool canReceiveRemoteControlEvents() const { return canReceiveRemoteControlEvents_; }
    void setCanReceiveRemoteControlEvents(bool can);

    // ---- life cycle ------------------------------------------------------------
    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void observeValueForKeyPath(std::string_view keyPath, core::Object& object, const core::Change& change,
                                core::ObservationContext context) override;

    // The title label's text for a track title: the title in capitals, or
    // the "KESTREL RADIO" text when there is none.
    static core::Value titleText(const core::Value& title);

private:
    void setupBindings();
    void tearDownBindings();
    void _syncPlayerState();
    // Shows the stream's error under the title in the failed state, hides it otherwise.
    void showError(bool failed);
    // Whether the views show the track on air: not while the stream has
    // failed, when the screen shows the look of a radio without a track
    // (the station's name, no artist, the placeholder, no share button).
    void showTrack(bool show);
    void showPlaceholderWhenEmpty();

    KRRadioPlayerMode mode_ = KRRadioPlayerModeFull;
    core::Ref<KRRadioPlayerController> radioPlayerController_;
    core::Ref<ui::TapGestureRecognizer> tapRecognizer_;
    std::vector<core::Ref<core::Object>> nibObjects_;
    bool syncPlayerTrack_ = false;
    bool canReceiveRemoteControlEvents_ = false;
    bool bound_ = false;
    // False while the failed state hides the track on air.
    bool showsTrack_ = true;
    bool observingImage_ = false;
    core::NotificationCenter::Token trackToken_;
};
