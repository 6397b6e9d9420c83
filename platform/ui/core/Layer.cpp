/*
 * Keeps a layer's geometry and appearance. Most setters skip unchanged values, publish the change
 * through setProperty, and then invalidate cached drawings. changed() drops this layer's shadow
 * cache. For this layer and each ancestor up to the first one backed by a view, it clears the
 * raster and extent caches, marks the picture stale, and then notifies that view.
 * placementChanged() does the same but keeps this layer's own raster, picture and shadow.
 * Sublayers are held by strong references, each pointing back through a raw pointer.
 */
#include "platform/ui/core/Layer.h"

#include <algorithm>

#include "platform/ui/core/View.h"

namespace ui {

Layer::Layer() = default;

// Back pointers are raw, so sublayers held elsewhere must not keep pointing at this destroyed
// layer.
Layer::~Layer() {
    for (auto& sublayer : sublayers_) sublayer->superlayer_ = nullptr;
}

void Layer::changed() {
    shadowCache_.reset();
    // In a tree with no view, the walk ends at the root and nobody is notified.
    for (Layer* layer = this; layer != nullptr; layer = layer->superlayer_) {
        layer->rasterCache_.reset();
        layer->pictureIsStale();
        layer->extentCache_.reset();
        // The walk stops at the nearest view-backed layer, and the layers above it are not cleared
        // here.
        if (layer->view_ != nullptr) {
            layer->view_->layerChanged();
            return;
        }
    }
}

// What the layer draws in its own bounds does not depend on where it sits
// (position, anchor point, transform, z position, opacity, hidden): its own
// pictures and shadow stay, while its ancestors', which show it in its
// place, are stale.
void Layer::placementChanged() {
    // The caches are moved out and restored around changed(). This layer keeps its drawings, while
    // its extent cache and all its ancestors' caches are still cleared.
    gfx::ImagePtr raster = std::move(rasterCache_), picture = std::move(pictureCache_),
                  shadow = std::move(shadowCache_);
    changed();
    rasterCache_ = std::move(raster);
    pictureCache_ = std::move(picture);
    shadowCache_ = std::move(shadow);
}

// The view hears first, with the old bounds. Equal bounds mean only the position, anchor point or
// transform moved.
void Layer::geometryChanged(const gfx::Rect& oldBounds) {
    if (view_ != nullptr) view_->layerGeometryChanged(oldBounds);
    if (oldBounds == bounds_) {
        placementChanged();
    } else {
        changed();
    }
}

void Layer::setBounds(gfx::Rect bounds) {
    if (bounds == bounds_) return;
    gfx::Rect old = bounds_;
    setProperty("bounds", bounds_, bounds);
    geometryChanged(old);
}

void Layer::setPosition(gfx::Point position) {
    if (position == position_) return;
    setProperty("position", position_, position);
    // The bounds are unchanged, so passing them as the old bounds sends geometryChanged down the
    // placement path.
    geometryChanged(bounds_);
}

void Layer::setAnchorPoint(gfx::Point anchorPoint) {
    if (anchorPoint == anchorPoint_) return;
    setProperty("anchorPoint", anchorPoint_, anchorPoint);
    geometryChanged(bounds_);
}

// Bounds 100x50, anchor (0.5,0.5) and position (200,100) give the local rectangle (-50,-25,100,50)
// and the frame (150,75,100,50). A transform is applied to that anchor-centred rectangle before
// the offset.
gfx::Rect Layer::frame() const {
    gfx::Point anchorOffset{anchorPoint_.x * bounds_.size.width, anchorPoint_.y * bounds_.size.height};
    gfx::Rect local{-anchorOffset.x, -anchorOffset.y, bounds_.size.width, bounds_.size.height};
    if (!transform_.isIdentity()) {
        gfx::Rect box = transform_.affine().apply(local);
        return box.offset(position_.x, position_.y);
    }
    return local.offset(position_.x, position_.y);
}

void Layer::setFrame(gfx::Rect frame) {
    // Standardizing makes the width and height non-negative. The bounds keep their origin and take
    // the frame's size. Frame (10,20,100,50) with anchor (0.5,0.5) gives position (60,45). The
    // transform is not undone.
    frame = frame.standardized();
    gfx::Rect newBounds{bounds_.origin, frame.size};
    gfx::Point newPosition{frame.origin.x + anchorPoint_.x * frame.size.width,
                           frame.origin.y + anchorPoint_.y * frame.size.height};
    if (newBounds == bounds_ && newPosition == position_) return;
    // The old bounds are captured before setProperty, so that geometryChanged can tell a resize
    // from a move.
    gfx::Rect old = bounds_;
    if (newBounds != bounds_) setProperty("bounds", bounds_, newBounds);
    if (newPosition != position_) setProperty("position", position_, newPosition);
    geometryChanged(old);
}

void Layer::setZPosition(double z) {
    if (z == zPosition_) return;
    setProperty("zPosition", zPosition_, z);
    placementChanged();
}

void Layer::setTransform(gfx::Transform3D transform) {
    if (transform == transform_) return;
    setProperty("transform", transform_, transform);
    // A transform changes placement only, because old and new bounds are equal.
    geometryChanged(bounds_);
}

void Layer::setAffineTransform(gfx::AffineTransform t) { setTransform(gfx::Transform3D::fromAffine(t)); }

void Layer::setSublayerTransform(gfx::Transform3D transform) {
    if (transform == sublayerTransform_) return;
    setProperty("sublayerTransform", sublayerTransform_, transform);
    changed();
}

void Layer::setOpacity(double opacity) {
    // Clamping happens before the comparison, so setting 1.5 on a layer already at 1 does nothing.
    opacity = std::clamp(opacity, 0.0, 1.0);
    if (opacity == opacity_) return;
    setProperty("opacity", opacity_, opacity);
    placementChanged();
}

void Layer::setHidden(bool hidden) {
    if (hidden == hidden_) return;
    setProperty("hidden", hidden_, hidden);
    placementChanged();
}

void Layer::setMasksToBounds(bool masks) {
    if (masks == masksToBounds_) return;
    setProperty("masksToBounds", masksToBounds_, masks);
    changed();
}

void Layer::setBackgroundColor(std::optional<gfx::Color> color) {
    if (color == backgroundColor_) return;
    setProperty("backgroundColor", backgroundColor_, color);
    changed();
}

void Layer::setCornerRadius(double radius) {
    if (radius == cornerRadius_) return;
    // A negative radius is stored as zero. The same holds for border width and shadow radius
    // below.
    setProperty("cornerRadius", cornerRadius_, std::max(0.0, radius));
    changed();
}

void Layer::setBorderWidth(double width) {
    if (width == borderWidth_) return;
    setProperty("borderWidth", borderWidth_, std::max(0.0, width));
    changed();
}

void Layer::setBorderColor(gfx::Color color) {
    if (color == borderColor_) return;
    setProperty("borderColor", borderColor_, color);
    changed();
}

void Layer::setShadowColor(gfx::Color color) {
    if (color == shadowColor_) return;
    setProperty("shadowColor", shadowColor_, color);
    changed();
}

void Layer::setShadowOffset(gfx::Size offset) {
    if (offset == shadowOffset_) return;
    setProperty("shadowOffset", shadowOffset_, offset);
    changed();
}

void Layer::setShadowOpacity(double opacity) {
    opacity = std::clamp(opacity, 0.0, 1.0);
    if (opacity == shadowOpacity_) return;
    setProperty("shadowOpacity", shadowOpacity_, opacity);
    changed();
}

void Layer::setShadowRadius(double radius) {
    if (radius == shadowRadius_) return;
    setProperty("shadowRadius", shadowRadius_, std::max(0.0, radius));
    changed();
}

void Layer::setShadowPath(std::optional<gfx::Path> path) {
    // There is no equality check, so every call notifies observers and invalidates the caches,
    // even with the same path.
    willChangeValueForKey("shadowPath");
    shadowPath_ = std::move(path);
    didChangeValueForKey("shadowPath");
    changed();
}

void Layer::setShouldRasterize(bool rasterize) {
    if (rasterize == shouldRasterize_) return;
    setProperty("shouldRasterize", shouldRasterize_, rasterize);
    changed();
}

void Layer::setRasterizationScale(double scale) {
    // A zero or negative scale is ignored without any notification.
    if (scale == rasterizationScale_ || scale <= 0) return;
    setProperty("rasterizationScale", rasterizationScale_, scale);
    changed();
}

void Layer::setOpaque(bool opaque) {
    if (opaque == opaque_) return;
    // Only the property and its observers change. No cache is invalidated.
    setProperty("opaque", opaque_, opaque);
}

void Layer::addSublayer(const core::Ref<Layer>& layer) { insertSublayer(layer, sublayers_.size()); }

void Layer::insertSublayer(const core::Ref<Layer>& layer, std::size_t index) {
    // Null, and inserting a layer into itself, are ignored.
    if (!layer || layer.get() == this) return;
    // The caller's reference may be the very entry in the old parent's list that
    // removeFromSuperlayer erases. This copy keeps both the layer and the reference valid.
    core::Ref<Layer> keep = layer;
    layer->removeFromSuperlayer();
    // The index is applied after removal and clamped. A move within the same parent counts
    // positions without the layer, and a too-large index appends it.
    index = std::min(index, sublayers_.size());
    sublayers_.insert(sublayers_.begin() + static_cast<std::ptrdiff_t>(index), layer);
    layer->superlayer_ = this;
    changed();
}

void Layer::removeFromSuperlayer() {
    Layer* super = superlayer_;
    if (super == nullptr) return;
    // The parent's list may hold the last reference, so this copy lets the layer survive the erase
    // and the rest of the function.
    auto keep = std::static_pointer_cast<Layer>(ref());
    auto& list = super->sublayers_;
    list.erase(std::remove_if(list.begin(), list.end(), [this](const core::Ref<Layer>& l) { return l.get() == this; }),
               list.end());
    superlayer_ = nullptr;
    // The parent no longer shows this layer, so its drawings are invalidated.
    super->changed();
}

void Layer::setNeedsDisplay() { changed(); }

// A root layer with an affine transform has no perspective. Otherwise a non-affine transform, or a
// superlayer whose sublayer transform is non-affine, gives it perspective.
bool Layer::hasPerspective() const {
    if (!transform_.isAffine()) return true;
    return superlayer_ == nullptr
               ? false
               : !superlayer_->sublayerTransform_.isIdentity() && !superlayer_->sublayerTransform_.isAffine();
}

}  // namespace ui

CORE_DEFINE_CLASS(ui::Layer, core::Object, [](core::ClassBuilder<ui::Layer>& c) {
    using ui::Layer;
    c.property("bounds", &Layer::bounds, &Layer::setBounds);
    c.property("position", &Layer::position, &Layer::setPosition);
    c.property("anchorPoint", &Layer::anchorPoint, &Layer::setAnchorPoint);
    c.property("frame", &Layer::frame, &Layer::setFrame);
    c.property("zPosition", &Layer::zPosition, &Layer::setZPosition);
    c.property("transform", &Layer::transform, &Layer::setTransform);
    c.property("sublayerTransform", &Layer::sublayerTransform, &Layer::setSublayerTransform);
    c.property("opacity", &Layer::opacity, &Layer::setOpacity);
    c.property("hidden", &Layer::isHidden, &Layer::setHidden);
    c.property("masksToBounds", &Layer::masksToBounds, &Layer::setMasksToBounds);
    c.property("backgroundColor", &Layer::backgroundColor, &Layer::setBackgroundColor);
    c.property("cornerRadius", &Layer::cornerRadius, &Layer::setCornerRadius);
    c.property("borderWidth", &Layer::borderWidth, &Layer::setBorderWidth);
    c.property("borderColor", &Layer::borderColor, &Layer::setBorderColor);
    c.property("shadowColor", &Layer::shadowColor, &Layer::setShadowColor);
    c.property("shadowOffset", &Layer::shadowOffset, &Layer::setShadowOffset);
    c.property("shadowOpacity", &Layer::shadowOpacity, &Layer::setShadowOpacity);
    c.property("shadowRadius", &Layer::shadowRadius, &Layer::setShadowRadius);
    c.property("shouldRasterize", &Layer::shouldRasterize, &Layer::setShouldRasterize);
    c.property("rasterizationScale", &Layer::rasterizationScale, &Layer::setRasterizationScale);
    c.property("opaque", &Layer::isOpaque, &Layer::setOpaque);
    // Observers of frame are told when any of the four keys that frame() reads changes.
    c.keyPathsAffecting("frame", {"bounds", "position", "anchorPoint", "transform"});
})
