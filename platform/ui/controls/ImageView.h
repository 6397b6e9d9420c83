#pragma once
// ui::ImageView: shows an image placed by the view's content mode (scaled to
// fill by default). Does not take touches unless told to.

#include "platform/ui/core/View.h"

namespace ui {

class ImageView : public View {
    CORE_OBJECT(ImageView)
public:
    ImageView();
    explicit ImageView(const gfx::Rect& frame);
    explicit ImageView(gfx::ImagePtr image);

    const gfx::ImagePtr& image() const { return image_; }
    void setImage(gfx::ImagePtr image);
    const gfx::ImagePtr& highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(gfx::ImagePtr image);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);

    gfx::Size sizeThatFits(gfx::Size size) const override;
    std::optional<gfx::Size> intrinsicContentSize() const override;
    void draw(gfx::Canvas& canvas, const gfx::Rect& rect) override;
    void describeForDump(core::Dictionary& out) const override;
    void describeAccessibility(AccessibilityNode& node) const override;

    // The pixels this view shows a picture at, for a decode to keep no more:
    // its size times the screen's scale when its content mode scales the
    // picture (the screen's size while the view has none yet, as before its
    // first layout); empty, the picture's own pixels, for a mode that shows
    // them unscaled (Center, the edges and corners).
    gfx::Size shownPixels() const;

    // Where an image of `imageSize` goes in `bounds` for `mode`.
    static gfx::Rect placeImage(gfx::Size imageSize, const gfx::Rect& bounds, ContentMode mode);

private:
    gfx::ImagePtr image_;
    gfx::ImagePtr highlightedImage_;
    bool highlighted_ = false;
};

}  // namespace ui
