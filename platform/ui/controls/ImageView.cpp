/*
 * Shows one image placed in the bounds by placeImage for the content mode. It uses the highlighted
 * image only when the view is highlighted and that image is set. Each setter records its change
 * through setProperty under the name the class registration at the end exposes, then asks for a
 * redraw.
 */
#include "platform/ui/controls/ImageView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/core/Accessibility.h"
#include "platform/ui/core/Screen.h"

#include "platform/ui/core/ValueConversions.h"

namespace ui {

ImageView::ImageView() : ImageView(gfx::Rect{}) {}

// Every constructor ends up here, so each new image view starts with user interaction turned off.
ImageView::ImageView(const gfx::Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

// The frame takes the image's own size at the origin, or an empty size for a null image; image_ is
// then set directly, with no setProperty call or redraw request.
ImageView::ImageView(gfx::ImagePtr image) : ImageView(gfx::Rect{{0, 0}, image ? image->size() : gfx::Size{}}) {
    image_ = std::move(image);
}

void ImageView::setImage(gfx::ImagePtr image) {
    // Setting the same image pointer again records and redraws nothing.
    if (image == image_) return;
    setProperty("image", image_, std::move(image));
    setNeedsDisplay();
}

void ImageView::setHighlightedImage(gfx::ImagePtr image) {
    setProperty("highlightedImage", highlightedImage_, std::move(image));
    setNeedsDisplay();
}

void ImageView::setHighlighted(bool highlighted) {
    setProperty("highlighted", highlighted_, highlighted);
    setNeedsDisplay();
}

gfx::Size ImageView::shownPixels() const {
    switch (contentMode()) {
        case ContentMode::ScaleToFill:
        case ContentMode::ScaleAspectFit:
        case ContentMode::ScaleAspectFill:
            break;
        default:
            return {};
    }
    auto screen = Screen::mainScreen();
    gfx::Size points = bounds().size;
    // A side under one point falls back to the whole screen's size. Example: bounds 100.5 by 50 at
    // scale 2 give ceil(201) by 100; bounds 0 by 0 on a 390 by 844 screen at scale 3 give 1170 by
    // 2532.
    if (points.width < 1 || points.height < 1) points = screen->bounds().size;
    return {std::ceil(points.width * screen->scale()), std::ceil(points.height * screen->scale())};
}

gfx::Size ImageView::sizeThatFits(gfx::Size size) const { return image_ ? image_->size() : gfx::Size{}; }

std::optional<gfx::Size> ImageView::intrinsicContentSize() const {
    if (!image_) return std::nullopt;
    return image_->size();
}

gfx::Rect ImageView::placeImage(gfx::Size s, const gfx::Rect& b, ContentMode mode) {
    switch (mode) {
        case ContentMode::ScaleToFill:
        case ContentMode::Redraw:
            return b;
        case ContentMode::ScaleAspectFit:
        case ContentMode::ScaleAspectFill: {
            // A zero or negative image side would divide by zero, so the image simply fills the
            // bounds.
            if (s.width <= 0 || s.height <= 0) return b;
            double sx = b.width() / s.width, sy = b.height() / s.height;
            // Fit takes the smaller ratio so the whole image shows, fill the larger so it covers.
            // Example: a 200 by 100 image in 0,0,100,100 gives k 0.5 and a 100 by 50 rect at y 25
            // for fit, k 1 and a 200 by 100 rect at x -50 for fill.
            double k = mode == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
            double w = s.width * k, h = s.height * k;
            return {b.midX() - w / 2, b.midY() - h / 2, w, h};
        }
        default:
            break;
    }
    // The remaining modes keep the image's own size: centred by default, then one or both axes
    // moved to an edge.
    double x = b.midX() - s.width / 2, y = b.midY() - s.height / 2;
    switch (mode) {
        case ContentMode::Top:
            y = b.minY();
            break;
        case ContentMode::Bottom:
            y = b.maxY() - s.height;
            break;
        case ContentMode::Left:
            x = b.minX();
            break;
        case ContentMode::Right:
            x = b.maxX() - s.width;
            break;
        case ContentMode::TopLeft:
            x = b.minX(), y = b.minY();
            break;
        case ContentMode::TopRight:
            x = b.maxX() - s.width, y = b.minY();
            break;
        case ContentMode::BottomLeft:
            x = b.minX(), y = b.maxY() - s.height;
            break;
        case ContentMode::BottomRight:
            x = b.maxX() - s.width, y = b.maxY() - s.height;
            break;
        default:
            break;
    }
    return {x, y, s.width, s.height};
}

void ImageView::draw(gfx::Canvas& canvas, const gfx::Rect& rect) {
    // A null highlighted image falls back to the plain image even while highlighted; nothing is
    // drawn when the chosen image is null.
    const gfx::ImagePtr& image = highlighted_ && highlightedImage_ ? highlightedImage_ : image_;
    if (!image) return;
    gfx::Rect b = bounds();
    // An aspect-filled image overflows its bounds; the overflow shows
    // unless the view clips to its bounds, as for any content.
    canvas.drawImage(*image, placeImage(image->size(), b, contentMode()));
}

void ImageView::describeForDump(core::Dictionary& out) const {
    if (image_) out.set("image", nameOfImage(image_));
}

void ImageView::describeAccessibility(AccessibilityNode& node) const { node.role = AccessibilityRole::Image; }

}  // namespace ui

CORE_DEFINE_CLASS(ui::ImageView, ui::View, [](core::ClassBuilder<ui::ImageView>& c) {
    using ui::ImageView;
    c.property("image", &ImageView::image, &ImageView::setImage);
    c.property("highlightedImage", &ImageView::highlightedImage, &ImageView::setHighlightedImage);
    c.property("highlighted", &ImageView::isHighlighted, &ImageView::setHighlighted);
})
