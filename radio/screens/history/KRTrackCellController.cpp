/*
 * Drives one row of the track history. The class registration tells the table kit to pair this
 * controller with KRTrack objects. configureForObject puts each row's object into a lazily made
 * object controller. cellDidLoad binds the three labels and the cover's URL to that controller's
 * "content.*" keys, so a new object refreshes the row without touching the views directly. The
 * destructor undoes those four bindings only once cellDidLoad has set bound_, and prepareForReuse
 * blanks the cover before a recycled row shows its next track.
 */
#include "radio/screens/history/KRTrackCellController.h"

#include "libs/bindings/HSBindingOptions.h"
#include "libs/bindings/HSBindings.h"
#include "libs/bindings/HSBlocksValueTransformer.h"
#include "libs/tablekit/DODCellControllerRegistration.h"
#include "platform/core/formats/Text.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/core/Screen.h"
#include "radio/screens/base/KRLook.h"

// preferedMappedObjects answers a one-element array: a single registration pairing
// "KRTrackCellController" with "KRTrack".
CORE_DEFINE_CLASS(KRTrackCellController, DODCellController, [](core::ClassBuilder<KRTrackCellController>& c) {
    c.classFunction("preferedMappedObjects", [](const core::Value&) {
        return core::Value(
            core::Array{core::Value(DODCellControllerRegistration::make("KRTrackCellController", "KRTrack"))});
    });
})

namespace {

// The label must be non-null, since it is dereferenced. Without a font the fallback is used: a nib
// font of 12pt keeps 12, while no font with a fallback of 14 gives 14.
double pointSizeOf(const core::Ref<ui::Label>& label, double fallback) {
    return label->font() ? label->font()->pointSize() : fallback;
}

}  // namespace

KRTrackCellController::~KRTrackCellController() {
    // Bound once the cell has loaded: its outlets are all there. Nothing
    // else runs before the cell loads.
    if (!bound_) return;
    HSBindings::unbind(*playedTime_, "text");
    HSBindings::unbind(*artistLabel_, "text");
    HSBindings::unbind(*titleLabel_, "text");
    HSBindings::unbind(*remoteImageController_, "url");
}

const core::Ref<HSObjectController>& KRTrackCellController::objectController() {
    // Made on first use and then kept, so configureForObject and cellDidLoad reach the same
    // controller whichever of them runs first.
    if (!objectController_) objectController_ = std::make_shared<HSObjectController>();
    return objectController_;
}

void KRTrackCellController::cellDidLoad() {
    DODCellController::cellDidLoad();
    if (const auto& row = cell()) {
        if (auto screen = ui::Screen::mainScreen()) row->layer()->setRasterizationScale(screen->scale());
        row->layer()->setShouldRasterize(true);
    }
    auto& content = *objectController();
    core::Dictionary capitals{
        {HSValueTransformerBindingOption,
         core::Value(HSBlocksValueTransformer::valueTransformerWithBlock(&core::uppercasedValue))}};
    // Set before the binds so that the destructor removes all four bindings made below.
    bound_ = true;
    HSBindings::bind(*playedTime_, "text", content, "content.playedTime", capitals);
    // The nib's size is kept and only the face changes; 14 applies when the label carries no font.
    playedTime_->setFont(kr_navbarTitleFontWith(pointSizeOf(playedTime_, 14)));
    playedTime_->setTextColor(kr_navigationBarColor());
    HSBindings::bind(*artistLabel_, "text", content, "content.artist", capitals);
    artistLabel_->setFont(kr_bookFontWith(pointSizeOf(artistLabel_, 13)));
    artistLabel_->setTextColor(kr_menuItemSelectedBackgroundColor());
    HSBindings::bind(*titleLabel_, "text", content, "content.title", capitals);
    titleLabel_->setFont(kr_navbarTitleFontWith(pointSizeOf(titleLabel_, 15)));
    titleLabel_->setTextColor(kr_menuItemSelectedBackgroundColor());
    // The cover URL is bound without a transformer, so the content's coverURL reaches the remote
    // image controller unchanged.
    HSBindings::bind(*remoteImageController_, "url", content, "content.coverURL");
}

void KRTrackCellController::configureForObject(const core::Value& object) {
    DODCellController::configureForObject(object);
    // The base runs first; setting the content then pushes the new track through every binding
    // made in cellDidLoad.
    objectController()->setContent(object);
}

void KRTrackCellController::prepareForReuse() {
    DODCellController::prepareForReuse();
    // No cover until the new one loads.
    if (remoteImageController_->imageView()) remoteImageController_->imageView()->setImage(nullptr);
}
