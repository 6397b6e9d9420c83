#pragma once
// KRVideoCellController: one video of the video list: its thumbnail, title
// (in capitals), relative date and a play button; the video plays inside
// the row in its KRVideoPlayerView. The table kit picks this controller for
// KRVideo objects; the cell is the main bundle's "KRVideoCellController"
// interface file.
//
// One video plays at a time: pressing play posts
// KRVideoCellControllerPlaybackStartedNotification ("diz.tenvora.youtubeplayer",
// object the row's controller), on which every other row pauses its video
// and shows its thumbnail again. The station's stream stops while a video
// plays: a row whose video becomes ready while the stream plays stops it
// and starts it again when its video ends (or when the row lets go of its
// video for another one). The stream is that of the radio player
// controller the list hands the row as it makes it, before its cell loads.
//
// A row that is reused pauses and clears its video before it shows another
// one; a video that fails to load (an identifier the media host does not
// know) is logged and the row shows its thumbnail again. Main thread only.
//
// Before its cell loads only prepareForReuse (the kit's, on any row
// controller) and the destructor may run, and they check that once; every
// other entry runs on a loaded cell, whose outlets are all there.

#include "libs/controllers/HSObjectController.h"
#include "libs/remoteimage/RIRemoteController.h"
#include "libs/tablekit/DODCellController.h"
#include "platform/core/objects/NotificationCenter.h"
#include "radio/screens/videos/KRVideoPlayerView.h"
#include "platform/ui/nib/Outlet.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/text/Label.h"
#include "platform/ui/core/View.h"

namespace ui {
class ActivityIndicatorView;
class Button;
class ImageView;
class Label;
}  // namespace ui

class KRRadioPlayerController;

inline constexpr const char* KRVideoCellControllerPlaybackStartedNotification = "diz.tenvora.youtubeplayer";

enum KRVideoCellState : long {
    KRVideoCellStateIdle = 0,
    KRVideoCellStatePlaying = 1,
};

class KRVideoCellController : public DODCellController, public KRVideoPlayerViewDelegate {
    UI_OBJECT(KRVideoCellController)
public:
    static constexpr double StateAnimationDuration = 0.5;

    ~KRVideoCellController() override;

    void cellDidLoad() override;
    void configureForObject(const core::Value& object) override;
    void prepareForReuse() override;

    // The player of the station's stream; handed by the list that makes the
    // row, before its cell loads.
    void setRadioPlayerController(core::Ref<KRRadioPlayerController> controller);

    const core::Ref<HSObjectController>& objectController();
    KRVideoCellState state() const { return state_; }
    void setState(KRVideoCellState state) { setState(state, false); }
    void setState(KRVideoCellState state, bool animated);
    bool shouldRestartRadioPlayer() const { return shouldRestartRadioPlayer_; }

    // The play button's action.
    void startPlayer(core::Object* sender);
    // Starts the station's stream again when this row's video stopped it.
    void restoreRadioState();
    void receivedPlaybackStartedNotification(const core::Notification& notification);

    // KRVideoPlayerViewDelegate
    void playerViewDidBecomeReady(KRVideoPlayerView& playerView) override;
    void didChangeToState(KRVideoPlayerView& playerView, KRVideoPlayerState state) override;
    void receivedError(KRVideoPlayerView& playerView, KRVideoPlayerError error) override;

    // ---- outlets -----------------------------------------------------------
    UI_OUTLET(RIRemoteController, remoteImageController)
    UI_OUTLET(ui::Label, nameLabel)
    UI_OUTLET(ui::Label, shortDescriptionLabel)
    UI_OUTLET(ui::ActivityIndicatorView, activityIndicator)
    UI_OUTLET(ui::ImageView, imageView)
    UI_OUTLET(ui::Button, playButton)
    UI_OUTLET(ui::View, infoView)
    UI_OUTLET(KRVideoPlayerView, playerView)

private:
    void applyStateVisibility();

    core::Ref<HSObjectController> objectController_;
    core::Ref<KRRadioPlayerController> radioPlayerController_;
    KRVideoCellState state_ = KRVideoCellStateIdle;
    bool shouldRestartRadioPlayer_ = false;
    bool bound_ = false;
    core::NotificationCenter::Token playbackToken_{};
    bool observing_ = false;
};
