#pragma once
// ui::ViewRenderer: draws a tree of views and layers onto a gfx::Canvas
// (internal to the toolkit; View::drawHierarchy and Window::drawInto use it).
//
// Each layer draws, back to front: its shadow, its background (rounded by
// the corner radius), its view's own content, its plain sublayers, its
// subviews, and its border; with its opacity applied to the whole as one
// group, its bounds clipping what is inside when it masks to bounds, and its
// transform about its anchor point. A layer whose transform (or whose
// superlayer's sublayer transform) has perspective is drawn into a picture
// first, which is then projected; the layer keeps that picture until
// something in its tree changes (its own placement moving does not count),
// or until it is drawn flat or hidden, and so does a layer that rasterises. A layer outside the visible area is
// skipped with its whole tree when it clips or has nothing below it.

#include "platform/gfx/Canvas.h"
#include "platform/ui/core/Layer.h"

namespace ui {

class View;

class ViewRenderer {
public:
    // Draws `layer` (of `view`, or a plain layer when null) in its bounds'
    // coordinates, which the canvas already maps; only `visible` (same
    // coordinates) is drawn.
    static void drawContents(Layer& layer, View* view, gfx::Canvas& canvas, const gfx::Rect& visible,
                             bool withOpacityAndShadow = true, bool allowRaster = true);
    // Draws `layer` placed in its superlayer, whose coordinates the canvas maps.
    static void drawPlaced(Layer& layer, View* view, const Layer* superlayer, gfx::Canvas& canvas,
                           const gfx::Rect& visibleInSuper);

    // Makes the pictures of the projected layers in `layer`'s tree (placed
    // in `superlayer`) that drawing at `scale` would make (View::preparePictures).
    static void preparePictures(Layer& layer, View* view, const Layer* superlayer, double scale);

    // Where a layer's tree paints in its own coordinates, its shadow left out.
    static gfx::Rect extentWithoutShadow(const Layer& layer, const View* view);
    // The same with the shadow, kept by the layer until something in its
    // tree changes.
    static gfx::Rect cachedExtentOf(const Layer& layer, const View* view);

private:
    // Where a layer's tree paints in its own coordinates, with its shadow or not.
    static gfx::Rect extentOf(const Layer& layer, const View* view, bool withShadow);
    static void drawProjected(Layer& layer, View* view, const gfx::Transform3D& placement, gfx::Canvas& canvas,
                              const gfx::Rect& visibleInSuper);
    // The picture a projected layer is drawn from at `scale`, kept while its
    // tree does not change.
    static gfx::ImagePtr projectedPicture(Layer& layer, View* view, double scale);
    // The layer's tree drawn into a picture of its bounds; `stale`, the
    // layer's former picture, lends its memory when no one else holds it.
    static gfx::ImagePtr picture(Layer& layer, View* view, double scale, gfx::ImagePtr stale = nullptr);
};

}  // namespace ui
