#pragma once
// ui::View: a rectangle on screen that draws itself and holds subviews.
//
// A view is a plain, key-value observable object: its frame, bounds, center,
// transform, alpha, hidden flag, background colour and the like are
// properties (declared to core::Class, so interface files and observers reach
// them by name). Its geometry and look live in its layer (ui::Layer), which
// adds corner radius, border, shadow and 3D transforms.
//
// Coordinates: a view's frame and center are in its superview's coordinates;
// its bounds are its own coordinate system (origin usually zero). Subviews
// are drawn back to front in the order of `subviews()`.
//
// Layout: changing the bounds' size resizes the subviews by their
// autoresizing masks and marks the view as needing layout. The window lays
// out what needs it before drawing (and the headless host on the next turn of
// the run loop): constraints held by a view are solved first, then
// layoutSubviews runs. layoutIfNeeded does it at once.
//
// Drawing: `draw(canvas, rect)` paints the view's own content in its bounds'
// coordinates; the toolkit draws the background, clipping, corner radius,
// border, shadow, alpha and transforms around it and then the subviews. Views
// outside the visible area are not drawn.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"
#include "platform/ui/core/Layer.h"
#include "platform/ui/core/Responder.h"

namespace ui {

class GestureRecognizer;
class LayoutConstraint;
struct AccessibilityNode;
enum class AccessibilityRole : int;
class ViewController;
class Window;

// Which margins and sizes of a view follow its superview's size.
enum AutoresizingMask : unsigned {
    AutoresizingNone = 0,
    AutoresizingFlexibleLeftMargin = 1u << 0,
    AutoresizingFlexibleWidth = 1u << 1,
    AutoresizingFlexibleRightMargin = 1u << 2,
    AutoresizingFlexibleTopMargin = 1u << 3,
    AutoresizingFlexibleHeight = 1u << 4,
    AutoresizingFlexibleBottomMargin = 1u << 5,
};

// How a view's content (an image) fills its bounds.
enum class ContentMode : int {
    ScaleToFill = 0,
    ScaleAspectFit = 1,
    ScaleAspectFill = 2,
    Redraw = 3,
    Center = 4,
    Top = 5,
    Bottom = 6,
    Left = 7,
    Right = 8,
    TopLeft = 9,
    TopRight = 10,
    BottomLeft = 11,
    BottomRight = 12,
};

// Options of an animation (the few that change what the toolkit does).
enum AnimationOptions : unsigned {
    AnimationOptionNone = 0,
    AnimationOptionAllowUserInteraction = 1u << 1,
    AnimationOptionBeginFromCurrentState = 1u << 2,
    AnimationOptionCurveEaseInOut = 0,
    AnimationOptionCurveEaseIn = 1u << 16,
    AnimationOptionCurveEaseOut = 2u << 16,
    AnimationOptionCurveLinear = 3u << 16,
};

class View : public Responder {
    CORE_OBJECT(View)
public:
    View();
    explicit View(const gfx::Rect& frame);
    ~View() override;

    // ---- geometry ----------------------------------------------------------
    gfx::Rect frame() const { return layer_->frame(); }
    void setFrame(gfx::Rect frame);
    gfx::Rect bounds() const { return layer_->bounds(); }
    void setBounds(gfx::Rect bounds);
    gfx::Point center() const { return layer_->position(); }
    void setCenter(gfx::Point center);
    gfx::AffineTransform transform() const { return layer_->affineTransform(); }
    void setTransform(gfx::AffineTransform transform);

    // ---- look --------------------------------------------------------------
    double alpha() const { return layer_->opacity(); }
    void setAlpha(double alpha);
    bool isHidden() const { return layer_->isHidden(); }
    void setHidden(bool hidden);
    std::optional<gfx::Color> backgroundColor() const { return layer_->backgroundColor(); }
    void setBackgroundColor(std::optional<gfx::Color> color);
    bool isOpaque() const { return layer_->isOpaque(); }
    void setOpaque(bool opaque);
    bool clipsToBounds() const { return layer_->masksToBounds(); }
    void setClipsToBounds(bool clips);
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode mode);
    // The tint that controls inherit; null means "the superview's".
    std::optional<gfx::Color> tintColor() const;
    void setTintColor(std::optional<gfx::Color> color);

    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled);
    bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }
    void setMultipleTouchEnabled(bool enabled) { multipleTouchEnabled_ = enabled; }
    bool isExclusiveTouch() const { return exclusiveTouch_; }
    void setExclusiveTouch(bool exclusive) { exclusiveTouch_ = exclusive; }
    long tag() const { return tag_; }
    void setTag(long tag);
    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned mask);
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool value) { autoresizesSubviews_ = value; }

    const core::Ref<Layer>& layer() const { return layer_; }

    // ---- hierarchy ---------------------------------------------------------
    View* superview() const { return superview_; }
    const std::vector<core::Ref<View>>& subviews() const { return subviews_; }
    // The window this view is in, or null.
    Window* window() const;
    // Adds `view` on top (it leaves its former superview first); adding a
    // subview again moves it to the top.
    void addSubview(const core::Ref<View>& view);
    // Inserts at `index` (clamped to the number of subviews).
    void insertSubview(const core::Ref<View>& view, std::size_t index);
    void insertSubviewAbove(const core::Ref<View>& view, const View* sibling);
    void insertSubviewBelow(const core::Ref<View>& view, const View* sibling);
    void removeFromSuperview();
    void bringSubviewToFront(const View* view);
    void sendSubviewToBack(const View* view);
    void exchangeSubviews(std::size_t first, std::size_t second);
    bool isDescendantOfView(const View* view) const;
    // This view or the first descendant (depth first) with `tag`.
    View* viewWithTag(long tag);

    // Hooks for subclasses (the base does nothing).
    virtual void willMoveToSuperview(View* newSuperview) {}
    virtual void didMoveToSuperview() {}
    virtual void willMoveToWindow(Window* newWindow);
    virtual void didMoveToWindow();
    virtual void didAddSubview(View* subview) {}
    virtual void willRemoveSubview(View* subview) {}

    // ---- converting coordinates --------------------------------------------
    // Between this view's bounds and `view`'s (the window's when null).
    gfx::Point convertPointToView(gfx::Point point, const View* view) const;
    gfx::Point convertPointFromView(gfx::Point point, const View* view) const;
    gfx::Rect convertRectToView(const gfx::Rect& rect, const View* view) const;
    gfx::Rect convertRectFromView(const gfx::Rect& rect, const View* view) const;
    // A point of the superview's coordinates into this view's, and back.
    gfx::Point pointFromSuperview(gfx::Point point) const;
    gfx::Point pointToSuperview(gfx::Point point) const;

    // ---- layout ------------------------------------------------------------
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    // Lays out this view and its subtree now where needed.
    void layoutIfNeeded();
    // Places the subviews; the base does nothing (constraints are applied
    // before it is called).
    virtual void layoutSubviews() {}
    virtual gfx::Size sizeThatFits(gfx::Size size) const;
    void sizeToFit();
    // The size the view would like, when it has one (labels, images);
    // nullopt otherwise.
    virtual std::optional<gfx::Size> intrinsicContentSize() const { return std::nullopt; }

    // Constraints held by this view, between itself, its subviews and their
    // descendants (see LayoutConstraint.h).
    const std::vector<core::Ref<LayoutConstraint>>& constraints() const { return constraints_; }
    void addConstraint(const core::Ref<LayoutConstraint>& constraint);
    void addConstraints(const std::vector<core::Ref<LayoutConstraint>>& constraints);
    void removeConstraint(const LayoutConstraint* constraint);
    void removeConstraints(const std::vector<core::Ref<LayoutConstraint>>& constraints);
    // Kept for code that sets it; the solver treats constrained edges the same either way.
    bool translatesAutoresizingMaskIntoConstraints() const { return translatesAutoresizing_; }
    void setTranslatesAutoresizingMaskIntoConstraints(bool value) { translatesAutoresizing_ = value; }

    // ---- touches -----------------------------------------------------------
    virtual bool pointInside(gfx::Point point, const Event* event) const;
    // The deepest visible, interactive view under `point` (in this view's
    // coordinates), or null.
    virtual View* hitTest(gfx::Point point, const Event* event);

    const std::vector<core::Ref<GestureRecognizer>>& gestureRecognizers() const { return gestureRecognizers_; }
    void addGestureRecognizer(const core::Ref<GestureRecognizer>& recognizer);
    void removeGestureRecognizer(const GestureRecognizer* recognizer);
    // Whether a touch that began on this view keeps `recognizer`, a
    // recogniser of one of its superviews, from seeing it: the view's own
    // gesture wins over the same gesture around it. None by default; a
    // control keeps its taps (Control), an enabled slider every touch.
    virtual bool keepsTouchFromSuperviewRecognizer(const GestureRecognizer& recognizer) const { return false; }
    // The part of the bounds that the window and every clipping ancestor
    // leave visible, in window coordinates (empty outside a window).
    gfx::Rect visibleRectInWindow() const;

    // ---- keys --------------------------------------------------------------
    // Whether this view, shown as a subview of its window, takes the keys
    // while it is there (an alert shown): the window hands it Return,
    // Escape, Tab and Shift+Tab (pressKeyCommand), and nothing typed reaches
    // the views behind it. No by default.
    virtual bool takesKeysInFront() const { return false; }
    // A key command to a view that takes the keys in front; false when it
    // does nothing with it.
    virtual bool pressKeyCommand(KeyCommand command) { return false; }

    // ---- keyboard focus ----------------------------------------------------
    // Whether the keyboard focus may rest on this view now. The base: a view
    // a tap recogniser opens (an enabled one recognising taps) while it is
    // shown; controls, text inputs, rows and web views answer yes while
    // they are enabled and shown (isShownInWindow).
    virtual bool canBecomeFocused() const;
    bool isFocused() const;
    // In a window, and neither this view nor an ancestor hidden, fully
    // transparent or closed to interaction.
    bool isShownInWindow() const;
    // Whether Tab visits the views inside this one one by one (yes by
    // default). A list answers no: it is one stop, where focusStops says.
    virtual bool tabsIntoSubviews() const { return true; }
    // The stops inside a view that does not tab into its subviews, in
    // order (a list: its current row and what takes the focus in it).
    virtual std::vector<View*> focusStops() { return {}; }
    // Scrolls so that `rect` (this view's coordinates) shows, where this
    // view scrolls its content (a scroll view); false where it does not.
    virtual bool revealRect(const gfx::Rect& rect) { return false; }
    // Whether the content of this view outside its bounds may be scrolled
    // into sight by the keyboard (a scroll view that does not page).
    virtual bool revealsContentForFocus() const { return false; }
    // Presses the view as a tap does, for Return or Space on it (the base:
    // its tap recognisers). False when nothing answers.
    virtual bool activateFromKeyboard();
    // The focus came to this view, or left it (a web view hands the keys
    // to its page and takes them back).
    virtual void focusDidChange(bool focused) {}

    // ---- drawing -----------------------------------------------------------
    // Paints the view's own content within `rect` (the part to draw, in the
    // bounds' coordinates). The base paints nothing: the background and the
    // layer's look are drawn by the toolkit around it.
    virtual void draw(gfx::Canvas& canvas, const gfx::Rect& rect) {}
    // Asks for the view's content to be drawn again: the window draws again
    // only where the view's tree paints (a change of its geometry or of its
    // layer's look, and setNeedsLayout, draw the whole window again).
    void setNeedsDisplay();
    // Draws this view and its subtree (in its bounds' coordinates) onto
    // `canvas` whose current transform maps those coordinates; only what
    // falls inside `visibleRect` (same coordinates) is drawn.
    void drawHierarchy(gfx::Canvas& canvas, const gfx::Rect& visibleRect);
    // The view and its subtree as an image of its bounds' size at `scale`
    // (the main screen's when 0), not opaque.
    gfx::ImagePtr snapshot(double scale = 0);
    // Makes now the pictures the next frame draws its turned layers from
    // (those placed with perspective, in this view's tree, at `scale`, the
    // main screen's when 0), so that a turn starting now spends its first
    // frame placing them rather than drawing them.
    void preparePictures(double scale = 0);

    // ---- responder chain ---------------------------------------------------
    // Makes the first responder resign when it is this view or inside it
    // (with `force`, even when it refuses). Answers whether none is left here.
    virtual bool endEditing(bool force);
    Responder* nextResponder() const override;
    Window* responderWindow() const override { return window(); }
    // The controller whose root view this is (null otherwise).
    ViewController* viewController() const;

    // ---- animations --------------------------------------------------------
    // The changes made by `animations` apply at once; `completion` runs with
    // finished = true after `delay` + `duration` seconds of the run loop's
    // clock (on the next turn when both are 0). See Animator.h.
    static void animate(double duration, std::function<void()> animations,
                        std::function<void(bool finished)> completion = nullptr);
    static void animate(double duration, double delay, unsigned options, std::function<void()> animations,
                        std::function<void(bool finished)> completion = nullptr);
    static void transition(View& view, double duration, unsigned options, std::function<void()> animations,
                           std::function<void(bool finished)> completion = nullptr);
    static void performWithoutAnimation(const std::function<void()>& actions);

    // ---- description for tree dumps ---------------------------------------
    // Adds what a tree dump shows of this view beyond class, frame, hidden
    // and alpha (the texts of labels and buttons, image names).
    virtual void describeForDump(core::Dictionary& out) const {}
    std::string description() const override;

    // ---- accessibility (Accessibility.h) -------------------------------------
    // Fills what a screen reader is told of this view: its role, name, value,
    // states and the parts it draws itself. The base says nothing (no
    // element); the toolkit's views say what they are. What the screen set
    // below is applied after it.
    virtual void describeAccessibility(AccessibilityNode& node) const {}
    // Whether the view's subviews are elements of their own; a control's
    // title and picture are its name, not elements.
    virtual bool accessibilityHasChildren() const { return true; }
    // Runs the element's action for a screen reader; false leaves it to a
    // tap at its visible centre (the default).
    virtual bool accessibilityPress() { return false; }
    // The name the screen gives (a picture button's, a row's summary); it
    // replaces the one the view finds itself. A plain view given a name
    // becomes a group of that name.
    const std::string& accessibilityLabel() const { return accessibilityLabel_; }
    void setAccessibilityLabel(std::string label);
    // The role the screen gives in place of the view's own (a text that is
    // a heading); its English name in interface files ("heading"), empty
    // for the view's own.
    std::string accessibilityRoleOverride() const;
    void setAccessibilityRoleOverride(std::string roleName);
    void setAccessibilityRole(AccessibilityRole role);
    // Decoration: the view and its subtree are no elements.
    bool isAccessibilityHidden() const { return accessibilityHidden_; }
    void setAccessibilityHidden(bool hidden);

protected:
    // Called after the bounds' size changed (subviews already resized).
    virtual void boundsSizeDidChange(gfx::Size oldSize) {}
    // The tint changed on this view or an ancestor.
    virtual void tintColorDidChange() {}

private:
    friend class Layer;
    friend class ViewController;
    friend class Window;
    friend class ViewRenderer;
    void layerGeometryChanged(const gfx::Rect& oldBounds);
    // A layer of this view (or a plain layer under it) changed: pictures
    // stale and the whole window to draw again.
    void layerChanged();
    void invalidatePictures();
    // Where this view's tree paints, in its window's coordinates; none when
    // that is not a rectangle of the window (see setNeedsDisplay).
    std::optional<gfx::Rect> areaInWindow() const;
    void resizeSubviewsWithOldSize(gfx::Size oldSize);
    void resizeWithOldSuperviewSize(gfx::Size oldSize);
    void moveToWindow(Window* newWindow);
    void notifyWillMoveToWindow(Window* newWindow);
    void notifyDidMoveToWindow();
    void setWindowRecursively(Window* window);
    void clearWindowRecursively();
    void detachFromSuperview(bool notify);
    void layoutSubtree();
    void applyConstraints();
    void propagateTintChange();

    core::Ref<Layer> layer_;
    View* superview_ = nullptr;
    Window* window_ = nullptr;
    std::vector<core::Ref<View>> subviews_;
    std::vector<core::Ref<LayoutConstraint>> constraints_;
    std::vector<core::Ref<GestureRecognizer>> gestureRecognizers_;
    core::WeakRef<ViewController> viewController_;
    ViewController* viewControllerRaw_ = nullptr;
    std::optional<gfx::Color> tintColor_;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    long tag_ = 0;
    unsigned autoresizingMask_ = AutoresizingNone;
    bool autoresizesSubviews_ = true;
    bool userInteractionEnabled_ = true;
    bool multipleTouchEnabled_ = false;
    bool exclusiveTouch_ = false;
    bool translatesAutoresizing_ = true;
    bool needsLayout_ = true;
    bool subtreeNeedsLayout_ = true;
    bool appearanceApplied_ = false;
    bool solving_ = false;
    bool relayingOut_ = false;
    bool accessibilityHidden_ = false;
    int accessibilityRole_ = 0;
    std::string accessibilityLabel_;
};

}  // namespace ui
