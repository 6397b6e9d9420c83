#pragma once
// KRRadioCollectionViewCell: one radio of the picker's strip, built in code:
// the radio's logo (the "img_logo" placeholder until it loads), a thin line
// along the right edge and, while selected, a small mark centred on the top
// edge.
//
//   cell->configureForObject(radio);   // the logo follows the radio's mediaURL
//
// The logo is loaded by the cell's remote image controller, whose "url" is
// bound to the object controller's "content.mediaURL". A reused cell shows no
// logo (not even the placeholder) until its radio's logo loads. Main thread
// only.

#include "platform/core/objects/Class.h"
#include "platform/ui/lists/CollectionViewCell.h"

class HSObjectController;
class KRRadio;
class RIRemoteController;
namespace ui {
class ImageView;
}

class KRRadioCollectionViewCell : public ui::CollectionViewCell {
    CORE_OBJECT(KRRadioCollectionViewCell)
public:
    // The size of the mark, in points.
    static constexpr double SelectedMarkWidth = 13.0;
    static constexpr double SelectedMarkHeight = 6.0;
    // The room left around the logo on every side.
    static constexpr double LogoInset = 8.0;

    // A cell of the picker's default size (35 by 35), as the collection view
    // makes it; the collection view then gives it its frame.
    KRRadioCollectionViewCell();
    explicit KRRadioCollectionViewCell(const gfx::Rect& frame);
    ~KRRadioCollectionViewCell() override;

    const core::Ref<ui::ImageView>& imageView() const { return imageView_; }
    const core::Ref<ui::ImageView>& selectedImageView() const { return selectedImageView_; }
    const core::Ref<ui::View>& verticalSeparatorView() const { return verticalSeparatorView_; }
    const core::Ref<RIRemoteController>& remoteImageController();
    // Made on first use; its content is the cell's radio.
    const core::Ref<HSObjectController>& objectController();

    // Shows `radio` and its logo (again after a reload that cleared it).
    void configureForObject(const core::Ref<KRRadio>& radio);

    void setSelected(bool selected) override;
    void prepareForReuse() override;
    void layoutSubviews() override;

private:
    // The parts that need the cell owned through a core::Ref (the binding).
    void ensureBound();

    core::Ref<ui::ImageView> imageView_;
    core::Ref<ui::ImageView> selectedImageView_;
    core::Ref<ui::View> verticalSeparatorView_;
    core::Ref<RIRemoteController> remoteImageController_;
    core::Ref<HSObjectController> objectController_;
    bool bound_ = false;
};
