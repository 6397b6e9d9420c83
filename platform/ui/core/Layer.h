#pragma once
// ui::Layer: what a view looks like on screen, and plain coloured layers that
// a view adds to its own (a gradient stand-in, a hairline, a shade).
//
// Every view owns one layer; the view's frame, bounds, center, alpha, hidden,
// background colour and clipping are its layer's geometry, opacity, hidden,
// background colour and masksToBounds. The layer adds what a view does not
// name: corner radius, border, shadow, anchor point, a 3D transform and a
// transform for its sublayers (the perspective of a turning picture), and
// rasterisation.
//
// Geometry: `position` is where the layer's `anchorPoint` (in unit
// coordinates of its bounds, (0.5, 0.5) by default) sits in the superlayer's
// coordinates; `transform` turns the layer about that point. `frame` is the
// bounding box in the superlayer's coordinates.
//
// Plain sublayers (added with addSublayer) draw above the layer's own content
// and below its view's subviews, in order.

#include <optional>
#include <vector>

#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Path.h"
#include "platform/ui/core/ValueConversions.h"

namespace ui {

class View;

class Layer : public core::Object {
    CORE_OBJECT(Layer)
public:
    Layer();
    ~Layer() override;

    // ---- geometry ----------------------------------------------------------
    gfx::Rect bounds() const { return bounds_; }
    void setBounds(gfx::Rect bounds);
    gfx::Point position() const { return position_; }
    void setPosition(gfx::Point position);
    gfx::Point anchorPoint() const { return anchorPoint_; }
    void setAnchorPoint(gfx::Point anchorPoint);
    gfx::Rect frame() const;
    void setFrame(gfx::Rect frame);
    double zPosition() const { return zPosition_; }
    void setZPosition(double z);
    gfx::Transform3D transform() const { return transform_; }
    void setTransform(gfx::Transform3D transform);
    gfx::Transform3D sublayerTransform() const { return sublayerTransform_; }
    void setSublayerTransform(gfx::Transform3D transform);
    // The transform's part acting in the plane, for views.
    gfx::AffineTransform affineTransform() const { return transform_.affine(); }
    void setAffineTransform(gfx::AffineTransform t);

    // ---- look --------------------------------------------------------------
    double opacity() const { return opacity_; }
    void setOpacity(double opacity);
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool masks);
    // Null (no background) by default.
    std::optional<gfx::Color> backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<gfx::Color> color);
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double width);
    gfx::Color borderColor() const { return borderColor_; }
    void setBorderColor(gfx::Color color);
    gfx::Color shadowColor() const { return shadowColor_; }
    void setShadowColor(gfx::Color color);
    gfx::Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(gfx::Size offset);
    double shadowOpacity() const { return shadowOpacity_; }
    void setShadowOpacity(double opacity);
    double shadowRadius() const { return shadowRadius_; }
    void setShadowRadius(double radius);
    // The shape that casts the shadow; without one the layer's drawn content
    // casts it (more costly to draw).
    const std::optional<gfx::Path>& shadowPath() const { return shadowPath_; }
    void setShadowPath(std::optional<gfx::Path> path);
    bool shouldRasterize() const { return shouldRasterize_; }
    void setShouldRasterize(bool rasterize);
    double rasterizationScale() const { return rasterizationScale_; }
    void setRasterizationScale(double scale);
    // An opaque layer promises to cover its bounds.
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque);

    // ---- the layer tree ----------------------------------------------------
    // The plain sublayers (a view's subviews are not listed here).
    const std::vector<core::Ref<Layer>>& sublayers() const { return sublayers_; }
    Layer* superlayer() const { return superlayer_; }
    void addSublayer(const core::Ref<Layer>& layer);
    void insertSublayer(const core::Ref<Layer>& layer, std::size_t index);
    void removeFromSuperlayer();

    // The view this layer belongs to (null for a plain layer).
    View* view() const { return view_; }

    // Asks for the layer to be drawn again.
    void setNeedsDisplay();

    // Whether `transform` (with the superlayer's sublayer transform) needs a
    // projected drawing.
    bool hasPerspective() const;

private:
    friend class View;
    friend class ViewRenderer;
    friend class ShadowCache;
    void changed();
    // A change of where the layer sits, not of what it draws in its bounds.
    void placementChanged();
    void geometryChanged(const gfx::Rect& oldBounds);

    gfx::Rect bounds_;
    gfx::Point position_;
    gfx::Point anchorPoint_{0.5, 0.5};
    double zPosition_ = 0;
    gfx::Transform3D transform_;
    gfx::Transform3D sublayerTransform_;
    double opacity_ = 1;
    bool hidden_ = false;
    bool masksToBounds_ = false;
    bool opaque_ = false;
    std::optional<gfx::Color> backgroundColor_;
    double cornerRadius_ = 0;
    double borderWidth_ = 0;
    gfx::Color borderColor_ = gfx::Color::black();
    gfx::Color shadowColor_ = gfx::Color::black();
    gfx::Size shadowOffset_{0, -3};
    double shadowOpacity_ = 0;
    double shadowRadius_ = 3;
    std::optional<gfx::Path> shadowPath_;
    bool shouldRasterize_ = false;
    double rasterizationScale_ = 1;

    // The rasterised picture while nothing in the layer's tree changed.
    gfx::ImagePtr rasterCache_;
    // The picture a projected layer (a 3D transform with perspective) is
    // drawn from, while nothing in its tree changed: a turning layer moves
    // every frame while its picture stays the same.
    gfx::ImagePtr pictureCache_;
    // The last picture gone stale, whose memory the next one is drawn into:
    // a layer whose tree changes at every frame while it turns draws its
    // picture again each time.
    gfx::ImagePtr stalePicture_;
    // The blurred shadow cast by the layer's drawing, while nothing changed.
    gfx::ImagePtr shadowCache_;
    // Marks the picture stale (kept for its memory).
    void pictureIsStale() {
        if (pictureCache_) stalePicture_ = std::move(pictureCache_);
    }
    // Forgets the picture and its memory (the layer is no longer projected).
    void dropPictures() {
        pictureCache_.reset();
        stalePicture_.reset();
    }
    // Where the layer's tree paints in its own coordinates (shadows
    // included), while nothing in it changed.
    mutable std::optional<gfx::Rect> extentCache_;
    gfx::Rect shadowCacheRect_;
    std::vector<core::Ref<Layer>> sublayers_;
    Layer* superlayer_ = nullptr;
    View* view_ = nullptr;
};

}  // namespace ui
