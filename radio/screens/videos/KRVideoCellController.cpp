/*
 * Drives one video row. The cell's labels, thumbnail URL and spinner are bound to an object
 * controller whose content, set in configureForObject, is the row's video. The play button posts a
 * notification that makes every other loaded row pause and go idle, then loads the video into the
 * row's player view. When the player is ready, the row fades to it and stops the radio,
 * remembering whether it was playing. Ending, an error or reuse bring the row back to idle, and
 * ending or reuse restart the radio if this row stopped it. The bindings and observer exist only
 * after cellDidLoad.
 */
#include "radio/screens/videos/KRVideoCellController.h"

#include "libs/bindings/HSBindingOptions.h"
#include "libs/bindings/HSBindings.h"
#include "libs/bindings/HSBlocksValueTransformer.h"
#include "libs/tablekit/DODCellControllerRegistration.h"
#include "platform/core/diagnostics/Assert.h"
#include "platform/core/diagnostics/Log.h"
#include "platform/core/formats/Text.h"
#include "platform/ui/core/Action.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/core/Screen.h"
#include "platform/ui/text/Label.h"
#include "radio/core/audio/KRRadioPlayerController.h"
#include "radio/core/model/KRVideo.h"
#include "radio/screens/base/KRLook.h"

CORE_DEFINE_CLASS(KRVideoCellController, DODCellController, [](core::ClassBuilder<KRVideoCellController>& c) {
    using C = KRVideoCellController;
    // The "startPlayer:" selector is what the interface file's play button calls.
    ui::registerAction(c, "startPlayer:", &C::startPlayer);
    // This registration makes the table kit choose this controller for KRVideo objects.
    c.classFunction("preferedMappedObjects", [](const core::Value&) {
        return core::Value(
            core::Array{core::Value(DODCellControllerRegistration::make("KRVideoCellController", "KRVideo"))});
    });
})

KRVideoCellController::~KRVideoCellController() {
    // The observer is removed only if cellDidLoad added it; otherwise the token was never set.
    if (observing_) core::NotificationCenter::defaultCenter().removeObserver(playbackToken_);
    // A row never shown has neither outlets nor bindings.
    if (!bound_) return;
    // The delegate is cleared so the player view stops calling into a controller being destroyed.
    playerView_->setDelegate({});
    HSBindings::unbind(*nameLabel_, "text");
    HSBindings::unbind(*shortDescriptionLabel_, "text");
    HSBindings::unbind(*remoteImageController_, "url");
    HSBindings::unbind(*activityIndicator_, "hidden");
}

void KRVideoCellController::setRadioPlayerController(core::Ref<KRRadioPlayerController> controller) {
    CORE_ASSERT(!isCellLoaded(), "a video row is handed its radio player controller before its cell loads");
    radioPlayerController_ = std::move(controller);
}

const core::Ref<HSObjectController>& KRVideoCellController::objectController() {
    // The object controller is made on first use, so configureForObject and cellDidLoad may run in
    // either order and still share one object controller.
    if (!objectController_) objectController_ = std::make_shared<HSObjectController>();
    return objectController_;
}

void KRVideoCellController::cellDidLoad() {
    DODCellController::cellDidLoad();
    if (const auto& row = cell()) {
        // The rasterization scale follows the screen's scale, so the cached layer matches the
        // screen's resolution.
        if (auto screen = ui::Screen::mainScreen()) row->layer()->setRasterizationScale(screen->scale());
        row->layer()->setShouldRasterize(true);
        row->setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
        row->setAccessoryType(ui::TableViewCellAccessoryType::None);
        auto selected = std::make_shared<ui::View>(row->bounds());
        selected->setBackgroundColor(kr_menuItemSelectedBackgroundColor());
        row->setSelectedBackgroundView(selected);
    }
    auto& content = *objectController();
    // bound_ is set here, so the destructor unbinds only what this method bound.
    bound_ = true;
    // The size is read before the font is replaced, and is 14 when the label has no font; with a
    // 17-point font, the name becomes bold 17 and the description book 17.
    double nameSize = nameLabel_->font() ? nameLabel_->font()->pointSize() : 14;
    // The title reaches the label through a transformer that upper-cases it.
    HSBindings::bind(
        *nameLabel_, "text", content, "content.title",
        core::Dictionary{{HSValueTransformerBindingOption,
                          core::Value(HSBlocksValueTransformer::valueTransformerWithBlock(&core::uppercasedValue))}});
    nameLabel_->setFont(kr_boldFontWith(nameSize));
    HSBindings::bind(*shortDescriptionLabel_, "text", content, "content.shortDescription");
    // The name label's size, not its own.
    shortDescriptionLabel_->setFont(kr_bookFontWith(nameSize));
    shortDescriptionLabel_->setTextColor(kr_menuSectionTextColor());
    HSBindings::bind(*remoteImageController_, "url", content, "content.thumbnailURL");
    // hidden is bound to the negation of content.loading, so the spinner shows only while loading
    // is true.
    HSBindings::bind(*activityIndicator_, "hidden", content, "content.loading",
                     core::Dictionary{{HSValueTransformerNameBindingOption, "HSNegateBooleanValueTransformer"}});
    // The row becomes its player view's delegate and receives the ready, state and error
    // callbacks.
    playerView_->setDelegate(std::static_pointer_cast<KRVideoCellController>(shared_from_this()));
    std::weak_ptr<KRVideoCellController> weak = std::static_pointer_cast<KRVideoCellController>(shared_from_this());
    // The observer takes posts from any sender and holds the row weakly; the handler filters them.
    playbackToken_ = core::NotificationCenter::defaultCenter().addObserver(
        KRVideoCellControllerPlaybackStartedNotification, nullptr, [weak](const core::Notification& n) {
            if (auto self = weak.lock()) self->receivedPlaybackStartedNotification(n);
        });
    observing_ = true;
    // The views are shown for the current state: idle at first, so the thumbnail and button show
    // and the player is hidden.
    applyStateVisibility();
}

void KRVideoCellController::configureForObject(const core::Value& object) {
    DODCellController::configureForObject(object);
    // Setting the content refreshes every binding at once.
    objectController()->setContent(object);
}

void KRVideoCellController::prepareForReuse() {
    DODCellController::prepareForReuse();
    // Nothing to let go of before the row's cell is loaded.
    if (!isCellLoaded()) return;
    // The old thumbnail is cleared so it does not show under the next video until its own picture
    // loads.
    if (remoteImageController_->imageView()) remoteImageController_->imageView()->setImage(nullptr);
    // The row lets go of its video before it shows another: a video left
    // playing in a reused row would go on sounding under another title.
    playerView_->pauseVideo();
    playerView_->clearVideo();
    activityIndicator_->stopAnimating();
    // The radio is restarted before the row goes idle, and only if this row stopped it.
    restoreRadioState();
    // setState returns early if the row is already idle, so the lines below set the idle views
    // explicitly.
    setState(KRVideoCellStateIdle);
    imageView_->setHidden(false);
    playButton_->setHidden(false);
    playerView_->setHidden(true);
}

void KRVideoCellController::startPlayer(core::Object*) {
    activityIndicator_->stopAnimating();
    // A press while playing only stops the spinner.
    if (state_ == KRVideoCellStatePlaying) return;
    // The notification is posted before loading, with this row as object, so every other row
    // pauses while this one ignores its own post.
    core::NotificationCenter::defaultCenter().post(KRVideoCellControllerPlaybackStartedNotification, this);
    core::Dictionary playerVars{{"controls", core::Value(2)},       {"playsinline", core::Value(0)},
                                {"autohide", core::Value(1)},       {"showinfo", core::Value(0)},
                                {"modestbranding", core::Value(1)}, {"color", core::Value("white")}};
    activityIndicator_->startAnimating();
    auto video = objectController()->content().objectAs<KRVideo>();
    // An empty identifier is passed when the content is not a KRVideo or its identifier is not a
    // string.
    std::string identifier = video && video->identifier().isString() ? video->identifier().string() : "";
    playerView_->loadWithVideoId(identifier, playerVars);
}

void KRVideoCellController::playerViewDidBecomeReady(KRVideoPlayerView& playerView) {
    activityIndicator_->stopAnimating();
    // The row fades from thumbnail to player instead of switching at once.
    setState(KRVideoCellStatePlaying, true);
    if (radioPlayerController_) {
        // Whether the radio was playing is recorded only now, and the radio is stopped either way.
        shouldRestartRadioPlayer_ = radioPlayerController_->state() == KRRadioPlayerStatePlaying;
        radioPlayerController_->stop();
    }
    playerView.playVideo();
}

void KRVideoCellController::didChangeToState(KRVideoPlayerView& playerView, KRVideoPlayerState state) {
    // Only the Ended state returns the row to idle; every other player state is ignored.
    if (state != KRVideoPlayerStateEnded) return;
    playerView.clearVideo();
    restoreRadioState();
    setState(KRVideoCellStateIdle);
}

void KRVideoCellController::receivedError(KRVideoPlayerView& playerView, KRVideoPlayerError error) {
    // The error is logged as its integer value.
    CORE_LOG("%d", static_cast<int>(error));
    // The row shows its thumbnail and play button again, so that the
    // listener is not left before a spinner that never stops.
    activityIndicator_->stopAnimating();
    // Unlike ending, an error does not restart the radio.
    playerView.clearVideo();
    setState(KRVideoCellStateIdle);
}

void KRVideoCellController::receivedPlaybackStartedNotification(const core::Notification& notification) {
    // Posts under other names and this row's own post are ignored; the sender is compared by
    // pointer.
    if (notification.name != KRVideoCellControllerPlaybackStartedNotification || notification.object == this) return;
    // The video is paused even if this row was not playing; setState then does nothing for a row
    // already idle.
    playerView_->pauseVideo();
    setState(KRVideoCellStateIdle);
}

void KRVideoCellController::restoreRadioState() {
    if (!shouldRestartRadioPlayer_) return;
    // The flag is cleared before play, so a second call does not restart the radio again.
    shouldRestartRadioPlayer_ = false;
    radioPlayerController_->play();
}

void KRVideoCellController::setState(KRVideoCellState state, bool animated) {
    // Setting the same state changes nothing and starts no animation.
    if (state == state_) return;
    state_ = state;
    if (!animated) return applyStateVisibility();
    const bool playing = state == KRVideoCellStatePlaying;
    if (playing) {
        // The player is unhidden at alpha 0 so that it can fade in.
        playerView_->setAlpha(0);
        playerView_->setHidden(false);
    }
    std::weak_ptr<KRVideoCellController> weak = std::static_pointer_cast<KRVideoCellController>(shared_from_this());
    ui::View::animate(
        StateAnimationDuration,
        [this, playing] {
            imageView_->setAlpha(playing ? 0 : 1);
            playButton_->setAlpha(playing ? 0 : 1);
            playerView_->setAlpha(playing ? 1 : 0);
        },
        [weak](bool) {
            auto self = weak.lock();
            if (!self) return;
            // The hidden flags are set for the final state and then every alpha is reset to 1;
            // after a fade to playing, the thumbnail and button end up hidden at alpha 1, ready
            // for the next change.
            self->applyStateVisibility();
            for (const core::Ref<ui::View>& view :
                 {core::Ref<ui::View>(self->imageView_), core::Ref<ui::View>(self->playButton_),
                  core::Ref<ui::View>(self->playerView_)})
                view->setAlpha(1.0);
        });
}

void KRVideoCellController::applyStateVisibility() {
    // Playing shows only the player; idle shows the thumbnail and play button and hides the
    // player.
    const bool playing = state_ == KRVideoCellStatePlaying;
    imageView_->setHidden(playing);
    playButton_->setHidden(playing);
    playerView_->setHidden(!playing);
}
