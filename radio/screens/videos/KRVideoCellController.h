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
// video for another one).
//
// A row that is reused pauses and clears its video before it shows another
// one; a video that fails to load (an identifier the media host does not
// know) is logged and the row shows its thumbnail again. Main thread only.

#include "libs/controllers/HSObjectController.h"
#include "libs/remoteimage/RIRemoteController.h"
#include "libs/tablekit/DODCellController.h"
#include "platform/core/objects/NotificationCenter.h"
#include "radio/screens/videos/KRVideoPlayerView.h"

namespace ui {
class ActivityIndicatorView;
class Button;
class ImageView;
class Label;
}  // namespace ui

inline constexpr const char* KRVideoCellControllerPlaybackStartedNotification = "diz.tenvora.youtubeplayer";

enum KRVideoCellState : long {
    KRVideoCellStateIdle = 0,
    KRVideoCellStatePlaying = 1,
};

class KRVideoCellController : public DODCellController, public KRVideoPlayerViewDelegate {
    CORE_OBJECT(KRVideoCellController)
public:
    static constexpr double StateAnimationDuration = 0.5;

    ~KRVideoCellController() override;

    void cellDidLoad() override;
    void configureForObject(const core::Value& object) override;
    void prepareForReuse() override;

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
    core::Ref<RIRemoteController> remoteImageController() const { return remoteImageController_; }
    void setRemoteImageController(core::Ref<RIRemoteController> c) { remoteImageController_ = std::move(c); }
    core::Ref<ui::Label> nameLabel() const { return nameLabel_; }
    void setNameLabel(core::Ref<ui::Label> v) { nameLabel_ = std::move(v); }
    core::Ref<ui::Label> shortDescriptionLabel() const { return shortDescriptionLabel_; }
    void setShortDescriptionLabel(core::Ref<ui::Label> v) { shortDescriptionLabel_ = std::move(v); }
    core::Ref<ui::ActivityIndicatorView> activityIndicator() const { return activityIndicator_; }
    void setActivityIndicator(core::Ref<ui::ActivityIndicatorView> v) { activityIndicator_ = std::move(v); }
    core::Ref<ui::ImageView> imageView() const { return imageView_; }
    void setImageView(core::Ref<ui::ImageView> v) { imageView_ = std::move(v); }
    core::Ref<ui::Button> playButton() const { return playButton_; }
    void setPlayButton(core::Ref<ui::Button> v) { playButton_ = std::move(v); }
    core::Ref<ui::View> infoView() const { return infoView_; }
    void setInfoView(core::Ref<ui::View> v) { infoView_ = std::move(v); }
    core::Ref<KRVideoPlayerView> playerView() const { return playerView_; }
    void setPlayerView(core::Ref<KRVideoPlayerView> v) { playerView_ = std::move(v); }

private:
    void applyStateVisibility();

    core::Ref<HSObjectController> objectController_;
    core::Ref<RIRemoteController> remoteImageController_;
    core::Ref<ui::Label> nameLabel_;
    core::Ref<ui::Label> shortDescriptionLabel_;
    core::Ref<ui::ActivityIndicatorView> activityIndicator_;
    core::Ref<ui::ImageView> imageView_;
    core::Ref<ui::Button> playButton_;
    core::Ref<ui::View> infoView_;
    core::Ref<KRVideoPlayerView> playerView_;
    KRVideoCellState state_ = KRVideoCellStateIdle;
    bool shouldRestartRadioPlayer_ = false;
    bool bound_ = false;
    core::NotificationCenter::Token playbackToken_{};
    bool observing_ = false;
};
