/*
 * Builds a picker cell in code: a logo inset by LogoInset, a hidden selection mark and a thin
 * separator on the right edge, all added to the content view. The logo's image controller is made
 * lazily in ensureBound, with its "url" bound to the object controller's "content.mediaURL".
 * configureForObject sets that content, so a new radio flows through the binding into a load.
 * Selection shows the mark and asks for layout, where the mark is centred horizontally. Reuse
 * clears the logo, and the destructor removes the binding.
 */
#include "radio/screens/picker/KRRadioCollectionViewCell.h"

#include "libs/bindings/HSBindings.h"
#include "libs/controllers/HSObjectController.h"
#include "libs/remoteimage/RIRemoteController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/core/ValueConversions.h"
#include "radio/core/model/KRRadio.h"
#include "radio/screens/base/KRLook.h"

// Exposes the three subviews by name through the class's property table; the image and object
// controllers are not listed.
CORE_DEFINE_CLASS(KRRadioCollectionViewCell, ui::CollectionViewCell,
                  [](core::ClassBuilder<KRRadioCollectionViewCell>& c) {
                      c.property("imageView", &KRRadioCollectionViewCell::imageView);
                      c.property("selectedImageView", &KRRadioCollectionViewCell::selectedImageView);
                      c.property("verticalSeparatorView", &KRRadioCollectionViewCell::verticalSeparatorView);
                  })

namespace {
// Half a point: the separator is placed at width − 0.5, so in a 35-point cell it spans x 34.5 to
// 35.
constexpr double kSeparatorWidth = 0.5;
}  // namespace

KRRadioCollectionViewCell::KRRadioCollectionViewCell() : KRRadioCollectionViewCell(gfx::Rect{0, 0, 35, 35}) {}

KRRadioCollectionViewCell::KRRadioCollectionViewCell(const gfx::Rect& frame) : ui::CollectionViewCell(frame) {
    // Subviews are placed in the cell's own coordinates, so the origin of `frame` is dropped.
    gfx::Rect bounds{0, 0, frame.size.width, frame.size.height};

    // For the default 35 by 35 cell this gives a 19 by 19 logo at (8, 8); flexible width and
    // height keep the 8-point inset when the collection view resizes the cell.
    imageView_ = std::make_shared<ui::ImageView>(
        gfx::Rect{LogoInset, LogoInset, bounds.size.width - 2 * LogoInset, bounds.size.height - 2 * LogoInset});
    imageView_->setImage(ui::imageNamed("img_logo"));
    imageView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    imageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
    imageView_->setClipsToBounds(true);

    // The mark starts at the top-left corner; layoutSubviews moves it to the horizontal centre,
    // and only while the cell is selected.
    selectedImageView_ = std::make_shared<ui::ImageView>(gfx::Rect{0, 0, SelectedMarkWidth, SelectedMarkHeight});
    selectedImageView_->setImage(ui::imageNamed("icn-selected"));
    selectedImageView_->setHidden(true);

    verticalSeparatorView_ = std::make_shared<ui::View>(
        gfx::Rect{frame.size.width - kSeparatorWidth, 0, kSeparatorWidth, frame.size.height});
    // The picker gives its own colour when it configures the cell.
    verticalSeparatorView_->setBackgroundColor(kr_menuItemSelectedBackgroundColor());
    // The line follows the right edge when the collection view sizes the cell.
    verticalSeparatorView_->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin | ui::AutoresizingFlexibleHeight);

    // Added in this order, so the mark is drawn above the logo and the separator above both.
    contentView()->addSubview(imageView_);
    contentView()->addSubview(selectedImageView_);
    contentView()->addSubview(verticalSeparatorView_);
}

// Only a cell that ever ran ensureBound has a remote image controller, so only then is there a
// binding to remove.
KRRadioCollectionViewCell::~KRRadioCollectionViewCell() {
    if (remoteImageController_) HSBindings::unbind(*remoteImageController_, "url");
}

// Reading the controller makes and binds it first, so this getter does not return null.
const core::Ref<RIRemoteController>& KRRadioCollectionViewCell::remoteImageController() {
    ensureBound();
    return remoteImageController_;
}

const core::Ref<HSObjectController>& KRRadioCollectionViewCell::objectController() {
    if (!objectController_) objectController_ = std::make_shared<HSObjectController>();
    return objectController_;
}

// Deferred from the constructor because the binding needs the object controller, which is made on
// demand here; bound_ makes every later call return at once, so the binding is made a single time.
void KRRadioCollectionViewCell::ensureBound() {
    if (bound_) return;
    bound_ = true;
    remoteImageController_ = std::make_shared<RIRemoteController>();
    remoteImageController_->setEnableActivityIndicator(true);  // before the view, so that it is placed
    remoteImageController_->setImageView(imageView_);
    remoteImageController_->setEnableCrossDissolveAnimation(false);
    HSBindings::bind(*remoteImageController_, "url", *objectController(), "content.mediaURL");
}

// ensureBound runs first so that the content change below reaches the image controller through the
// binding. A null radio sets an empty value, so no media URL reaches the controller and the
// accessibility label is cleared.
void KRRadioCollectionViewCell::configureForObject(const core::Ref<KRRadio>& radio) {
    ensureBound();
    objectController()->setContent(radio ? core::Value(std::static_pointer_cast<core::Object>(radio)) : core::Value());
    // Its logo is all it shows: a screen reader says the radio's name.
    setAccessibilityLabel(radio ? radio->title() : std::string());
    // The binding hands the logo's URL to the image controller, which loads
    // it again into a view that prepareForReuse cleared, even for the URL it
    // showed before (from the memory cache, at once).
}

void KRRadioCollectionViewCell::setSelected(bool selected) {
    // An unchanged state returns early, which saves a needless layout pass.
    if (selected == isSelected()) return;
    ui::CollectionViewCell::setSelected(selected);
    selectedImageView_->setHidden(!selected);
    setNeedsLayout();
}

// Centres the mark on the content view: in a 35-point wide cell with a 13-point mark, x = 17.5 −
// 6.5 = 11. An unselected cell leaves the mark where it was, since it is hidden then.
void KRRadioCollectionViewCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    if (!isSelected()) return;
    gfx::Rect mark = selectedImageView_->frame();
    mark.origin.x = contentView()->center().x - mark.size.width * 0.5;
    selectedImageView_->setFrame(mark);
}

// Only the logo is cleared; the mark follows the selection state, and the binding loads the logo
// again on the next configureForObject.
void KRRadioCollectionViewCell::prepareForReuse() {
    ui::CollectionViewCell::prepareForReuse();
    imageView_->setImage(nullptr);
}
