#include "platform/ui/core/ViewRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/core/ShadowCache.h"
#include "platform/ui/core/View.h"

namespace ui {

namespace {

bool hasShadow(const Layer& layer) { return layer.shadowOpacity() > 0 && layer.shadowColor().alpha > 0; }

// The area a layer may paint in its superlayer's coordinates: its frame,
// grown by its shadow.
gfx::Rect paintedArea(const Layer& layer) {
    gfx::Rect frame = layer.frame();
    if (!hasShadow(layer)) return frame;
    double grow = layer.shadowRadius() * 3 +
                  std::max(std::fabs(layer.shadowOffset().width), std::fabs(layer.shadowOffset().height));
    return frame.inset(-grow, -grow);
}

gfx::Transform3D translation3D(double x, double y) { return gfx::Transform3D::translation(x, y, 0); }

}  // namespace

// Where a layer's tree paints, in the layer's own coordinates: its bounds,
// what its children paint outside them (unless it clips), and its shadow.
// Groups (opacity, shadows) are drawn through a surface of this size rather
// than of the whole canvas.

// The same, kept by the layer until something in its tree changes.
gfx::Rect ViewRenderer::cachedExtentOf(const Layer& layer, const View* view) {
    if (!layer.extentCache_) layer.extentCache_ = extentOf(layer, view, true);
    return *layer.extentCache_;
}

gfx::Rect ViewRenderer::extentOf(const Layer& layer, const View* view, bool withShadow) {
    gfx::Rect extent = layer.bounds();
    if (!layer.masksToBounds()) {
        auto addChild = [&](const Layer& child, const View* childView) {
            if (child.isHidden()) return;
            gfx::Rect e = cachedExtentOf(child, childView);
            gfx::Rect b = child.bounds();
            gfx::Rect frame = child.frame();
            // The child's extent around its frame (translation and scale of the frame).
            double sx = b.width() > 0 ? frame.width() / b.width() : 1,
                   sy = b.height() > 0 ? frame.height() / b.height() : 1;
            extent = extent.unionWith({frame.minX() + (e.minX() - b.minX()) * sx,
                                       frame.minY() + (e.minY() - b.minY()) * sy, e.width() * sx, e.height() * sy});
        };
        for (const auto& sublayer : layer.sublayers()) addChild(*sublayer, nullptr);
        if (view != nullptr)
            for (const auto& subview : view->subviews()) addChild(*subview->layer(), subview.get());
    }
    if (withShadow && hasShadow(layer)) {
        gfx::Rect shape = layer.shadowPath() ? layer.shadowPath()->bounds() : extent;
        double grow = layer.shadowRadius() * 3 + 1;
        gfx::Rect shadow = shape.offset(layer.shadowOffset().width, layer.shadowOffset().height).inset(-grow, -grow);
        extent = extent.unionWith(shadow);
    }
    return extent;
}

gfx::Rect ViewRenderer::extentWithoutShadow(const Layer& layer, const View* view) {
    return extentOf(layer, view, false);
}

void ViewRenderer::drawPlaced(Layer& layer, View* view, const Layer* superlayer, gfx::Canvas& canvas,
                              const gfx::Rect& visibleInSuper) {
    const bool superTransform = superlayer != nullptr && !superlayer->sublayerTransform().isIdentity();
    if (layer.isHidden() || layer.opacity() <= 0) {
        // A menu that has turned away and lies flat keeps no picture; one
        // still turned while transparent is about to fade in (or has just
        // faded out in the middle of a turn) and keeps it.
        if (layer.isHidden() || layer.transform().isAffine()) layer.dropPictures();
        return;
    }
    const gfx::Rect b = layer.bounds();
    const gfx::Point position = layer.position();
    const gfx::Point anchor{layer.anchorPoint().x * b.size.width, layer.anchorPoint().y * b.size.height};

    if (!layer.transform().isAffine() || superTransform) {
        // Placement in the superlayer's coordinates, as a 3D transform of
        // points of the untransformed frame: about the anchor point, then
        // the superlayer's sublayer transform about its own anchor point.
        gfx::Transform3D m = translation3D(-position.x, -position.y)
                                 .concat(layer.transform())
                                 .concat(translation3D(position.x, position.y));
        if (superTransform) {
            gfx::Rect sb = superlayer->bounds();
            gfx::Point sa{sb.origin.x + superlayer->anchorPoint().x * sb.size.width,
                          sb.origin.y + superlayer->anchorPoint().y * sb.size.height};
            m = m.concat(translation3D(-sa.x, -sa.y))
                    .concat(superlayer->sublayerTransform())
                    .concat(translation3D(sa.x, sa.y));
        }
        drawProjected(layer, view, m, canvas, visibleInSuper);
        return;
    }

    layer.dropPictures();  // drawn flat again: the turn is over
    // The whole tree is skipped when nothing of it reaches the visible area.
    const gfx::AffineTransform t = layer.affineTransform();
    gfx::Rect extent = cachedExtentOf(layer, view).offset(-anchor.x - b.origin.x, -anchor.y - b.origin.y);
    if (!t.isIdentity()) extent = t.apply(extent);
    if (!extent.offset(position.x, position.y).intersects(visibleInSuper)) return;
    const bool onScreen = paintedArea(layer).intersects(visibleInSuper);

    canvas.save();
    canvas.translate(position.x, position.y);
    gfx::Rect localVisible;
    if (t.isIdentity()) {
        localVisible =
            visibleInSuper.offset(-(position.x - anchor.x - b.origin.x), -(position.y - anchor.y - b.origin.y));
    } else {
        canvas.concat(t);
        auto inverse = t.inverted();
        gfx::Rect v = visibleInSuper.offset(-position.x, -position.y);
        localVisible = inverse ? inverse->apply(v).offset(anchor.x + b.origin.x, anchor.y + b.origin.y) : gfx::Rect{};
    }
    canvas.translate(-anchor.x - b.origin.x, -anchor.y - b.origin.y);
    if (onScreen) {
        drawContents(layer, view, canvas, localVisible);
    } else {
        // Off screen itself, but its children may not be: only they are drawn.
        for (auto& sublayer : layer.sublayers()) drawPlaced(*sublayer, nullptr, &layer, canvas, localVisible);
        if (view != nullptr)
            for (auto& subview : view->subviews())
                drawPlaced(*subview->layer(), subview.get(), &layer, canvas, localVisible);
    }
    canvas.restore();
}

void ViewRenderer::drawContents(Layer& layer, View* view, gfx::Canvas& canvas, const gfx::Rect& visible,
                                bool withOpacityAndShadow, bool allowRaster) {
    const gfx::Rect b = layer.bounds();
    const double radius = layer.cornerRadius();
    const bool group = withOpacityAndShadow && layer.opacity() < 1;
    const bool shadow = withOpacityAndShadow && hasShadow(layer);

    const bool clipGroups = group;
    if (clipGroups) {
        // A group's surface covers only what the layer's tree paints on screen.
        canvas.save();
        canvas.clipToRect(cachedExtentOf(layer, view).intersection(visible).integral());
    }
    if (group) canvas.beginTransparencyGroup();
    if (shadow) ShadowCache::drawShadow(layer, view, canvas);

    if (allowRaster && layer.shouldRasterize()) {
        if (!layer.rasterCache_) layer.rasterCache_ = picture(layer, view, layer.rasterizationScale());
        if (layer.rasterCache_) canvas.drawImage(*layer.rasterCache_, b);
    } else {
        if (auto background = layer.backgroundColor(); background && !background->isClear()) {
            if (radius > 0) {
                canvas.fillRoundedRect(b, radius, *background);
            } else {
                canvas.fillRect(b, *background);
            }
        }
        gfx::Rect inner = visible;
        if (layer.masksToBounds()) {
            canvas.save();
            if (radius > 0) {
                canvas.clipToRoundedRect(b, radius);
            } else {
                canvas.clipToRect(b);
            }
            inner = visible.intersection(b);
        }
        if (view != nullptr) {
            gfx::Rect dirty = inner.intersection(b);
            if (!dirty.isEmpty()) view->draw(canvas, dirty);
        }
        for (auto& sublayer : layer.sublayers()) drawPlaced(*sublayer, nullptr, &layer, canvas, inner);
        if (view != nullptr) {
            // A copy of the list is not needed: drawing never changes the tree.
            for (auto& subview : view->subviews()) drawPlaced(*subview->layer(), subview.get(), &layer, canvas, inner);
        }
        if (layer.masksToBounds()) canvas.restore();
        if (layer.borderWidth() > 0 && layer.borderColor().alpha > 0)
            canvas.strokeRoundedRect(b, radius, layer.borderColor(), layer.borderWidth());
    }

    if (group) canvas.endTransparencyGroup(layer.opacity());
    if (clipGroups) canvas.restore();
}

gfx::ImagePtr ViewRenderer::picture(Layer& layer, View* view, double scale, gfx::ImagePtr stale) {
    gfx::Rect b = layer.bounds();
    if (b.width() <= 0 || b.height() <= 0) return nullptr;
    // Drawn into the stale picture's memory when no one else holds it.
    gfx::Canvas offscreen({b.width(), b.height()}, scale, gfx::Image::releasePixels(std::move(stale)));
    offscreen.translate(-b.origin.x, -b.origin.y);
    drawContents(layer, view, offscreen, b, false, false);
    return offscreen.takeImage();
}

gfx::ImagePtr ViewRenderer::projectedPicture(Layer& layer, View* view, double scale) {
    if (layer.shouldRasterize()) {
        if (!layer.rasterCache_) layer.rasterCache_ = picture(layer, view, std::max(scale, layer.rasterizationScale()));
        return layer.rasterCache_;
    }
    if (!layer.pictureCache_ || layer.pictureCache_->scale() != scale)
        layer.pictureCache_ = picture(layer, view, scale, std::move(layer.stalePicture_));
    return layer.pictureCache_;
}

void ViewRenderer::preparePictures(Layer& layer, View* view, const Layer* superlayer, double scale) {
    if (layer.isHidden()) return;
    const bool superTransform = superlayer != nullptr && !superlayer->sublayerTransform().isIdentity();
    if (!layer.transform().isAffine() || superTransform) {
        // Drawn as one picture, its tree's turned layers included. A layer
        // transparent and flat is let go when drawn: nothing to prepare.
        if (layer.opacity() > 0 || !layer.transform().isAffine()) projectedPicture(layer, view, scale);
        return;
    }
    if (layer.opacity() <= 0) return;
    for (auto& sublayer : layer.sublayers()) preparePictures(*sublayer, nullptr, &layer, scale);
    if (view != nullptr)
        for (auto& subview : view->subviews()) preparePictures(*subview->layer(), subview.get(), &layer, scale);
}

void ViewRenderer::drawProjected(Layer& layer, View* view, const gfx::Transform3D& placement, gfx::Canvas& canvas,
                                 const gfx::Rect& visibleInSuper) {
    const gfx::Rect b = layer.bounds();
    const gfx::Point position = layer.position();
    gfx::Rect rect{position.x - layer.anchorPoint().x * b.size.width,
                   position.y - layer.anchorPoint().y * b.size.height, b.size.width, b.size.height};
    // Cull by the projected corners, unless a corner is behind the viewer.
    gfx::Point corners[4] = {
        rect.origin, {rect.maxX(), rect.minY()}, {rect.minX(), rect.maxY()}, {rect.maxX(), rect.maxY()}};
    bool behind = false;
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (auto& c : corners) {
        double w = 1;
        gfx::Point p = placement.apply(c, &w);
        if (w <= 0) behind = true;
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    if (!behind && !gfx::Rect{minX, minY, maxX - minX, maxY - minY}.intersects(visibleInSuper)) return;

    gfx::ImagePtr image = projectedPicture(layer, view, canvas.scale());
    if (!image) return;
    if (hasShadow(layer)) {
        // The shadow stays flat beneath the turned picture (a simplification).
        canvas.save();
        canvas.translate(rect.origin.x - b.origin.x, rect.origin.y - b.origin.y);
        ShadowCache::drawShadow(layer, view, canvas);
        canvas.restore();
    }
    canvas.drawImage(*image, rect, placement, layer.opacity());
}

}  // namespace ui
