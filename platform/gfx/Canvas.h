#pragma once
// gfx::Canvas: drawing over Cairo into an image of a size in points at a
// scale (pixels = points * scale). Coordinates are points with y down; the
// scale is applied underneath, so callers never see pixels.
//
//   gfx::Canvas canvas({375, 667}, 2);
//   canvas.fillRoundedRect({20, 20, 100, 44}, 8, gfx::Color::fromRGB255(226, 0, 26));
//   canvas.drawText("Live", {20, 20, 100, 44}, font, gfx::Color::white(), gfx::TextAlignment::Center);
//   canvas.writePNG("/tmp/frame.png");

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/objects/Error.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Path.h"

namespace gfx {

// A shadow behind a shape: its colour (whose alpha multiplies `opacity`),
// how far it is moved, and its blur radius (a Gaussian whose standard
// deviation is half the radius), all in points of the current coordinates.
struct Shadow {
    Color color = Color::black();
    Size offset{0, -3};
    double opacity = 0;
    double radius = 3;
};

class Canvas {
public:
    // A transparent canvas of `size` points at `scale`; the pixel size is
    // rounded up.
    Canvas(Size size, double scale = 1);
    // The same, drawing into `storage` (resized to the pixels and cleared),
    // such as the pixels of a picture no one holds any more
    // (Image::releasePixels); takeImage() then hands them on with no copy.
    Canvas(Size size, double scale, std::vector<std::uint32_t> storage);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    Size size() const noexcept { return size_; }
    double scale() const noexcept { return scale_; }
    int pixelWidth() const noexcept { return pixelWidth_; }
    int pixelHeight() const noexcept { return pixelHeight_; }

    // State: the transform, the clip and the group stack.
    void save();
    void restore();
    void translate(double dx, double dy);
    void scaleBy(double sx, double sy);
    void rotate(double angle);
    // Puts `t` before the current transform (points given after this call
    // are mapped by `t`, then by what was there).
    void concat(const AffineTransform& t);
    // The current transform from points to points (the scale left out).
    AffineTransform currentTransform() const;

    void clipToRect(const Rect& r);
    void clipToRoundedRect(const Rect& r, double radius);
    void clipToPath(const Path& p);

    // Every pixel transparent (or `color`), ignoring transform and clip.
    void clear(Color color = Color::clear());
    void fillRect(const Rect& r, Color color);
    void strokeRect(const Rect& r, Color color, double lineWidth);
    void fillRoundedRect(const Rect& r, double radius, Color color);
    // A border drawn inside the rectangle's edge, as layer borders are.
    void strokeRoundedRect(const Rect& r, double radius, Color color, double lineWidth);
    void fillPath(const Path& p, Color color);
    void strokePath(const Path& p, Color color, double lineWidth);

    // The picture scaled to fill `r` (its own scale taken into account, so an
    // image of 10x10 points at scale 2 fills a 10x10-point rectangle 1:1).
    void drawImage(const Image& image, const Rect& r, double alpha = 1);
    // The picture placed at `r`, then mapped by `t` with perspective: the
    // four corners are projected and the pixels follow the homography
    // between them. `t` acts in the current coordinates. Parts of the picture
    // behind the viewer (w <= 0) are not drawn.
    void drawImage(const Image& image, const Rect& r, const Transform3D& t, double alpha = 1);

    // Everything drawn between the two calls is composed first and then laid
    // over the canvas with `alpha` (so overlapping children do not show
    // through each other). Groups nest; each begin has one end.
    void beginTransparencyGroup();
    void endTransparencyGroup(double alpha);

    // The shadow `shadow` of the filled `shape`, drawn (not the shape itself).
    void drawShadow(const Path& shape, const Shadow& shadow);
    // Everything drawn between the two calls gets a shadow cast by its own
    // alpha, drawn beneath it.
    void beginShadowGroup(const Shadow& shadow);
    void endShadowGroup();

    // `text` in `font` and `color`, laid out within `r` as Font::measure lays
    // it out and clipped to `r`. The text starts at the top of `r`.
    void drawText(std::string_view text, const Rect& r, const Font& font, Color color,
                  TextAlignment alignment = TextAlignment::Left, LineBreakMode mode = LineBreakMode::WordWrap,
                  int numberOfLines = 0);

    // A copy of the pixels at the canvas's scale.
    ImagePtr snapshot() const;
    // The pixels at the canvas's scale, moved out when the canvas draws into
    // storage it was given (else copied); the canvas is empty afterwards (no
    // pixels, drawing does nothing).
    ImagePtr takeImage();
    core::ErrorPtr writePNG(const std::string& path) const;
    // The colour of one pixel (pixel coordinates), un-premultiplied.
    Color pixelColor(int x, int y) const;

    // The cairo_t* underneath, for gfx's own code and special drawing.
    void* cairoContext() const noexcept { return cr_; }

private:
    Size size_;
    double scale_;
    int pixelWidth_;
    int pixelHeight_;
    void* surface_ = nullptr;             // cairo_surface_t*
    void* cr_ = nullptr;                  // cairo_t*
    std::vector<std::uint32_t> storage_;  // the pixels when given, else Cairo's own
    struct Group;
    std::vector<Group> groups_;  // open transparency and shadow groups
};

}  // namespace gfx
