/*
 * Builds a tree of views, each backed by a shared Layer that holds its geometry and look, so view
 * setters forward to the layer inside will/didChangeValueForKey pairs. Each view owns its subviews
 * through refs, while superview_ and window_ are raw back pointers that insertion, removal and the
 * destructor keep in step. Hierarchy changes send the will/did hooks in a fixed order, and
 * setNeedsLayout flags ancestors so layoutIfNeeded can walk down to the marked views, solve
 * constraints and call layoutSubviews. Drawing changes drop cached pictures up the ancestor chain
 * and ask the window to redraw one rectangle or everything. Point and rect conversion goes through
 * each layer's position, anchor point, bounds origin and transform, and the class registration at
 * the end exposes the properties by key name.
 */
#include "platform/ui/core/View.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/ui/core/Accessibility.h"
#include "platform/ui/core/Animator.h"
#include "platform/ui/core/Appearance.h"
#include "platform/ui/core/EnumNames.h"
#include "platform/ui/core/GestureRecognizer.h"
#include "platform/ui/core/LayoutConstraint.h"
#include "platform/ui/core/Screen.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/core/ViewRenderer.h"
#include "platform/ui/core/Window.h"
#include "platform/ui/core/MainThread.h"

namespace ui {

// The layer keeps a raw back pointer to its view, and the destructor clears it because the layer
// is held by shared pointer and may outlive the view.
View::View() : layer_(std::make_shared<Layer>()) { layer_->view_ = this; }

// The frame is standardized first, so negative sizes are flipped. Bounds start at the origin with
// the frame's size, and the position is the frame's centre: frame {10,20,100,50} gives bounds
// {0,0,100,50} and position (60,45).
View::View(const gfx::Rect& frame) : View() {
    gfx::Rect f = frame.standardized();
    layer_->bounds_ = {0, 0, f.size.width, f.size.height};
    layer_->position_ = {f.origin.x + f.size.width / 2, f.origin.y + f.size.height / 2};
}

// Each object that points back at this view is unhooked, because subviews, recognizers and
// constraints may be kept alive by other refs after the view is gone.
View::~View() {
    layer_->view_ = nullptr;
    for (auto& subview : subviews_) {
        subview->superview_ = nullptr;
        subview->clearWindowRecursively();
    }
    for (auto& recognizer : gestureRecognizers_) recognizer->view_ = nullptr;
    for (auto& constraint : constraints_) constraint->holder_ = nullptr;
}

// ---- geometry --------------------------------------------------------------

void View::setFrame(gfx::Rect frame) {
    // The frame is not stored in the view; the layer derives it. The will/did pair brackets the
    // layer call so that observers of "frame" are told before and after the change.
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    willChangeValueForKey("frame");
    layer_->setFrame(frame);
    didChangeValueForKey("frame");
}

void View::setBounds(gfx::Rect bounds) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    willChangeValueForKey("bounds");
    layer_->setBounds(bounds);
    didChangeValueForKey("bounds");
}

void View::setCenter(gfx::Point center) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    willChangeValueForKey("center");
    layer_->setPosition(center);
    didChangeValueForKey("center");
}

void View::setTransform(gfx::AffineTransform transform) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    willChangeValueForKey("transform");
    layer_->setAffineTransform(transform);
    didChangeValueForKey("transform");
}

// A size change autoresizes the subviews against the old size, marks layout and runs the
// boundsSizeDidChange hook. A change of the bounds origin alone only marks layout, because the
// subviews' positions in this view's coordinates have moved.
void View::layerGeometryChanged(const gfx::Rect& oldBounds) {
    const gfx::Rect& now = layer_->bounds_;
    if (now.size != oldBounds.size) {
        resizeSubviewsWithOldSize(oldBounds.size);
        setNeedsLayout();
        boundsSizeDidChange(oldBounds.size);
    } else if (now.origin != oldBounds.origin) {
        setNeedsLayout();
    }
    // Constraints held by the superview may depend on this view (unless the
    // superview's own solver is what moved it).
    if (superview_ != nullptr && !superview_->constraints_.empty() && !superview_->solving_)
        superview_->setNeedsLayout();
}

void View::resizeSubviewsWithOldSize(gfx::Size oldSize) {
    // With autoresizesSubviews_ off, no subview is resized, whatever its mask says.
    if (!autoresizesSubviews_) return;
    for (auto& subview : subviews_) subview->resizeWithOldSuperviewSize(oldSize);
}

namespace {

// Shares `delta` among the flexible parts of one axis in proportion to
// their lengths (equally when they are all zero long).
void distribute(double delta, bool flexLeading, double& leading, bool flexSize, double& size, bool flexTrailing,
                double& trailing) {
    // For example, delta 40 with a flexible left margin of 20 and a flexible width of 60 gives a
    // total of 80, so left gets 10 and width 30. With nothing flexible, count is 0 and all three
    // values are left as they are.
    double total = (flexLeading ? leading : 0) + (flexSize ? size : 0) + (flexTrailing ? trailing : 0);
    int count = (flexLeading ? 1 : 0) + (flexSize ? 1 : 0) + (flexTrailing ? 1 : 0);
    if (count == 0) return;
    // When every flexible part is zero long, each one gets an equal share, delta / count.
    auto share = [&](double part) { return total > 0 ? delta * part / total : delta / count; };
    double dl = flexLeading ? share(leading) : 0;
    double ds = flexSize ? share(size) : 0;
    double dt = flexTrailing ? share(trailing) : 0;
    leading += dl;
    size += ds;
    trailing += dt;
}

}  // namespace

// Margins are measured against the old superview size, and the new size is read from the
// superview's current bounds. With an old width of 200, a new width of 300, x=20, width 100 and
// only FlexibleWidth set, the width becomes 200 and x stays 20.
void View::resizeWithOldSuperviewSize(gfx::Size oldSize) {
    unsigned m = autoresizingMask_;
    if (m == AutoresizingNone || superview_ == nullptr) return;
    gfx::Size newSize = superview_->bounds().size;
    gfx::Rect f = frame();
    double left = f.minX(), width = f.width(), right = oldSize.width - f.maxX();
    double top = f.minY(), height = f.height(), bottom = oldSize.height - f.maxY();
    distribute(newSize.width - oldSize.width, m & AutoresizingFlexibleLeftMargin, left, m & AutoresizingFlexibleWidth,
               width, m & AutoresizingFlexibleRightMargin, right);
    distribute(newSize.height - oldSize.height, m & AutoresizingFlexibleTopMargin, top, m & AutoresizingFlexibleHeight,
               height, m & AutoresizingFlexibleBottomMargin, bottom);
    // Only the leading margin and the size make the new frame; the trailing value is only an input
    // to the shares. A width or height that went negative is clamped to 0.
    setFrame({left, top, std::max(0.0, width), std::max(0.0, height)});
}

// ---- look ------------------------------------------------------------------

void View::setAlpha(double alpha) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    willChangeValueForKey("alpha");
    layer_->setOpacity(alpha);
    didChangeValueForKey("alpha");
}

void View::setHidden(bool hidden) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    // Setting the same value returns early, so observers and the window's accessibility tree get
    // no notice of a non-change.
    if (hidden == isHidden()) return;
    willChangeValueForKey("hidden");
    layer_->setHidden(hidden);
    didChangeValueForKey("hidden");
    // Hiding changes which views take part in accessibility, so the window is told whenever this
    // view is in one.
    if (window_ != nullptr) window_->noteAccessibilityTreeChange();
}

void View::setBackgroundColor(std::optional<gfx::Color> color) {
    willChangeValueForKey("backgroundColor");
    layer_->setBackgroundColor(color);
    didChangeValueForKey("backgroundColor");
}

void View::setOpaque(bool opaque) {
    willChangeValueForKey("opaque");
    layer_->setOpaque(opaque);
    didChangeValueForKey("opaque");
}

void View::setClipsToBounds(bool clips) {
    willChangeValueForKey("clipsToBounds");
    layer_->setMasksToBounds(clips);
    didChangeValueForKey("clipsToBounds");
}

void View::setContentMode(ContentMode mode) {
    // An unchanged mode returns early, so the view is not redrawn for nothing.
    if (mode == contentMode_) return;
    setProperty("contentMode", contentMode_, mode);
    setNeedsDisplay();
}

std::optional<gfx::Color> View::tintColor() const {
    // The tint is inherited: the first view up the superview chain that has its own tint wins, and
    // the result is nullopt when none has one.
    for (const View* v = this; v != nullptr; v = v->superview_)
        if (v->tintColor_) return v->tintColor_;
    return std::nullopt;
}

void View::setTintColor(std::optional<gfx::Color> color) {
    if (color == tintColor_) return;
    setProperty("tintColor", tintColor_, color);
    // Propagation runs after the stored value changes, so the hooks it calls see the new effective
    // tint.
    propagateTintChange();
}

void View::propagateTintChange() {
    tintColorDidChange();
    setNeedsDisplay();
    for (auto& subview : subviews_)
        if (!subview->tintColor_) subview->propagateTintChange();
}

void View::setUserInteractionEnabled(bool enabled) {
    setProperty("userInteractionEnabled", userInteractionEnabled_, enabled);
}

void View::setTag(long tag) { setProperty("tag", tag_, tag); }

// ---- accessibility -------------------------------------------------------------

void View::setAccessibilityLabel(std::string label) {
    if (label == accessibilityLabel_) return;
    setProperty("accessibilityLabel", accessibilityLabel_, std::move(label));
    if (window_ != nullptr) window_->noteAccessibilityTreeChange();
}

std::string View::accessibilityRoleOverride() const {
    // A stored role of 0 means no override and reads back as an empty string; any other value is
    // turned into its name.
    return accessibilityRole_ == 0 ? std::string() : accessibilityRoleName(AccessibilityRole(accessibilityRole_));
}

void View::setAccessibilityRoleOverride(std::string roleName) {
    // The name is turned back into a role value, so the override keeps a string form only through
    // accessibilityRoleName.
    setAccessibilityRole(accessibilityRoleFromName(roleName));
}

void View::setAccessibilityRole(AccessibilityRole role) {
    accessibilityRole_ = static_cast<int>(role);
    if (window_ != nullptr) window_->noteAccessibilityTreeChange();
}

void View::setAccessibilityHidden(bool hidden) {
    if (hidden == accessibilityHidden_) return;
    setProperty("accessibilityHidden", accessibilityHidden_, hidden);
    if (window_ != nullptr) window_->noteAccessibilityTreeChange();
}

void View::setAutoresizingMask(unsigned mask) { setProperty("autoresizingMask", autoresizingMask_, mask); }

// ---- hierarchy ---------------------------------------------------------------

Window* View::window() const { return window_; }

void View::addSubview(const core::Ref<View>& view) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    // Appending at the end puts the view in front of its siblings, since hitTest walks the
    // subviews from the back of the vector.
    insertSubview(view, subviews_.size());
}

void View::insertSubview(const core::Ref<View>& view, std::size_t index) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    // A null view or the view itself is ignored.
    if (!view || view.get() == this) return;
    // The extra ref keeps the view alive while detachFromSuperview erases it from its old
    // superview's list, which might hold the last ref.
    core::Ref<View> keep = view;
    Window* oldWindow = view->window_;
    Window* newWindow = window_;
    // In a move within the same superview, the window and superview stay the same, so no hooks run
    // and only drawing is marked.
    if (view->superview_ == this) {
        // A move within the same superview: only the order changes.
        auto it = std::find(subviews_.begin(), subviews_.end(), view);
        std::size_t from = static_cast<std::size_t>(it - subviews_.begin());
        subviews_.erase(it);
        // The index is counted in the list before the removal. Moving A in [A,B,C] to index 3
        // erases it (from=0), lowers the index to 2 and inserts it there, giving [B,C,A].
        if (index > from) --index;
        index = std::min(index, subviews_.size());
        subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), view);
        setNeedsDisplay();
        return;
    }
    // The "will" hooks run while the view still sits in its old superview and window. The detach
    // follows, then the new links, and only then the "did" hooks, so each hook sees a consistent
    // tree.
    view->willMoveToSuperview(this);
    if (oldWindow != newWindow) view->notifyWillMoveToWindow(newWindow);
    view->detachFromSuperview(true);
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), view);
    view->superview_ = this;
    if (oldWindow != newWindow) view->setWindowRecursively(newWindow);
    view->didMoveToSuperview();
    didAddSubview(view.get());
    if (oldWindow != newWindow) view->notifyDidMoveToWindow();
    // Both the window that lost the view and the window that gained it get an accessibility
    // notice; a view moving within one window notifies it once.
    if (oldWindow != nullptr && oldWindow != newWindow) oldWindow->noteAccessibilityTreeChange();
    if (newWindow != nullptr) newWindow->noteAccessibilityTreeChange();
    // Both views are marked: the superview places the newcomer, and the newcomer lays out its own
    // tree in its new size.
    setNeedsLayout();
    view->setNeedsLayout();
    setNeedsDisplay();
}

void View::insertSubviewAbove(const core::Ref<View>& view, const View* sibling) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == sibling; });
    // When the sibling is not a subview, the view goes to the front.
    std::size_t index = it == subviews_.end() ? subviews_.size() : static_cast<std::size_t>(it - subviews_.begin()) + 1;
    insertSubview(view, index);
}

void View::insertSubviewBelow(const core::Ref<View>& view, const View* sibling) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == sibling; });
    // When the sibling is not a subview, the view goes to the back.
    std::size_t index = it == subviews_.end() ? 0 : static_cast<std::size_t>(it - subviews_.begin());
    insertSubview(view, index);
}

// Unlinks this view from its superview without any window hooks; notify only decides whether the
// superview's willRemoveSubview runs. Callers send the other hooks themselves.
void View::detachFromSuperview(bool notify) {
    View* super = superview_;
    if (super == nullptr) return;
    if (notify) super->willRemoveSubview(this);
    auto& list = super->subviews_;
    auto it = std::find_if(list.begin(), list.end(), [this](const auto& v) { return v.get() == this; });
    // superview_ is cleared before the constraint scan, so the scan's isDescendantOfView walks
    // stop at this view and do not climb into the old tree.
    superview_ = nullptr;
    // Constraints of the former superview that name this view go with it.
    auto& constraints = super->constraints_;
    for (auto c = constraints.begin(); c != constraints.end();) {
        View* a = (*c)->firstItem();
        View* b = (*c)->secondItem();
        // A constraint is dropped when either item is this view or lies inside its tree, because
        // it could no longer be solved in the former superview.
        if ((a != nullptr && (a == this || a->isDescendantOfView(this))) ||
            (b != nullptr && (b == this || b->isDescendantOfView(this)))) {
            (*c)->holder_ = nullptr;
            c = constraints.erase(c);
        } else {
            ++c;
        }
    }
    // This erase must come last: when the list held the last ref, the view is freed here and no
    // member may be touched afterwards.
    if (it != list.end()) list.erase(it);  // may free this view: last
}

void View::removeFromSuperview() {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    // The superview is saved before the detach clears superview_, so it can be marked for layout
    // and drawing at the end.
    View* super = superview_;
    if (super == nullptr) return;
    // This ref keeps the view alive through the detach and the did hooks that follow it.
    auto keep = std::static_pointer_cast<View>(ref());
    Window* oldWindow = window_;
    willMoveToSuperview(nullptr);
    if (oldWindow != nullptr) notifyWillMoveToWindow(nullptr);
    detachFromSuperview(true);
    // Window hooks run only when the view was in a window, since leaving a superview without one
    // changes no window.
    if (oldWindow != nullptr) setWindowRecursively(nullptr);
    didMoveToSuperview();
    if (oldWindow != nullptr) notifyDidMoveToWindow();
    if (oldWindow != nullptr) oldWindow->noteAccessibilityTreeChange();
    super->setNeedsLayout();
    super->setNeedsDisplay();
}

void View::bringSubviewToFront(const View* view) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == view; });
    if (it == subviews_.end()) return;
    // The ref is copied before the erase so the view is not freed between the erase and the
    // reinsert.
    auto keep = *it;
    subviews_.erase(it);
    subviews_.push_back(keep);
    setNeedsDisplay();
}

void View::sendSubviewToBack(const View* view) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == view; });
    if (it == subviews_.end()) return;
    auto keep = *it;
    subviews_.erase(it);
    subviews_.insert(subviews_.begin(), keep);
    setNeedsDisplay();
}

void View::exchangeSubviews(std::size_t first, std::size_t second) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    // An index out of range makes the call do nothing.
    if (first >= subviews_.size() || second >= subviews_.size()) return;
    std::swap(subviews_[first], subviews_[second]);
    setNeedsDisplay();
}

bool View::isDescendantOfView(const View* view) const {
    // The test includes the view itself: a view counts as its own descendant.
    for (const View* v = this; v != nullptr; v = v->superview_)
        if (v == view) return true;
    return false;
}

View* View::viewWithTag(long tag) {
    // The search is depth first, starting with this view and then each subview in order, and the
    // first match is returned; null means no view in the tree has the tag.
    if (tag_ == tag) return this;
    for (auto& subview : subviews_)
        if (View* found = subview->viewWithTag(tag)) return found;
    return nullptr;
}

void View::willMoveToWindow(Window* newWindow) {}

void View::didMoveToWindow() {}

void View::notifyWillMoveToWindow(Window* newWindow) {
    // Order: the controller is told first, then this view, then the subviews, so a parent's hooks
    // run before its children's.
    if (ViewController* controller = viewController()) controller->viewWillMoveToWindow(newWindow);
    willMoveToWindow(newWindow);
    // A copy: a hook may change the subviews.
    auto subviews = subviews_;
    for (auto& subview : subviews) subview->notifyWillMoveToWindow(newWindow);
}

void View::notifyDidMoveToWindow() {
    // Appearance is applied once per view, on its first arrival in a window, and before
    // didMoveToWindow so the hooks see the styled view.
    if (window_ != nullptr && !appearanceApplied_) {
        appearanceApplied_ = true;
        Appearance::applyTo(*this, superview_);
    }
    didMoveToWindow();
    if (ViewController* controller = viewController()) controller->viewDidMoveToWindow(window_);
    auto subviews = subviews_;
    for (auto& subview : subviews) subview->notifyDidMoveToWindow();
}

void View::clearWindowRecursively() {
    // The window is not touched: it may be the object being destroyed.
    window_ = nullptr;
    for (auto& subview : subviews_) subview->clearWindowRecursively();
}

// Leaving a window while being its first responder or focused view hands those off before the
// window pointer changes.
void View::setWindowRecursively(Window* window) {
    if (window_ != nullptr && window_ != window) {
        // A first responder that leaves its window stops being first
        // responder; the focus that leaves it is nowhere.
        if (window_->firstResponderRaw_ == this) window_->setFirstResponder(nullptr);
        if (window_->focusedRaw_ == this) window_->focusedViewLeft();
    }
    window_ = window;
    // Every subview takes the same window, so window_ is equal across a whole tree.
    for (auto& subview : subviews_) subview->setWindowRecursively(window);
}

// ---- converting coordinates ---------------------------------------------------

gfx::Point View::pointToSuperview(gfx::Point p) const {
    // The point is moved so that it is relative to the anchor point, transformed, then placed at
    // the layer's position. With bounds {0,0,100,50}, anchor (0.5,0.5) and position (60,45), the
    // point (0,0) becomes (-50,-25) and then (10,20), the frame origin.
    const Layer& l = *layer_;
    gfx::Point local{p.x - l.bounds_.origin.x - l.anchorPoint_.x * l.bounds_.size.width,
                     p.y - l.bounds_.origin.y - l.anchorPoint_.y * l.bounds_.size.height};
    if (!l.transform_.isIdentity()) local = l.transform_.affine().apply(local);
    return {local.x + l.position_.x, local.y + l.position_.y};
}

gfx::Point View::pointFromSuperview(gfx::Point p) const {
    const Layer& l = *layer_;
    gfx::Point local{p.x - l.position_.x, p.y - l.position_.y};
    // This undoes pointToSuperview step by step. A transform that cannot be inverted is skipped,
    // and the point is then converted as if the transform were the identity.
    if (!l.transform_.isIdentity()) {
        if (auto inverse = l.transform_.affine().inverted()) local = inverse->apply(local);
    }
    return {local.x + l.bounds_.origin.x + l.anchorPoint_.x * l.bounds_.size.width,
            local.y + l.bounds_.origin.y + l.anchorPoint_.y * l.bounds_.size.height};
}

namespace {

// The chain from the root of a view's tree down to the view.
std::vector<const View*> chainFromRoot(const View* view) {
    // The chain is built from the view upward and then reversed, so the root comes first and the
    // view last.
    std::vector<const View*> chain;
    for (const View* v = view; v != nullptr; v = v->superview()) chain.push_back(v);
    std::reverse(chain.begin(), chain.end());
    return chain;
}

}  // namespace

gfx::Point View::convertPointToView(gfx::Point point, const View* view) const {
    if (view == this) return point;
    // Up to the root of this tree (its coordinates stand for the window's).
    const View* v = this;
    // The loop stops at the root without converting through it, so the root's own position and
    // transform play no part.
    for (; v->superview_ != nullptr; v = v->superview_) point = v->pointToSuperview(point);
    if (view == nullptr) return point;
    // And down to `view`; its root's coordinates are taken as the same.
    auto chain = chainFromRoot(view);
    // Index 0 is the target's root and is skipped, because the point is already in root
    // coordinates. Two views in different trees thus treat both roots as one space.
    for (std::size_t i = 1; i < chain.size(); ++i) point = chain[i]->pointFromSuperview(point);
    return point;
}

gfx::Point View::convertPointFromView(gfx::Point point, const View* view) const {
    if (view == this) return point;
    // Converting from a view is that view's conversion to this one, so both directions share one
    // code path.
    if (view != nullptr) {
        return view->convertPointToView(point, this);
    }
    // A null view means the point is in root coordinates and only needs the walk down to this
    // view.
    auto chain = chainFromRoot(this);
    for (std::size_t i = 1; i < chain.size(); ++i) point = chain[i]->pointFromSuperview(point);
    return point;
}

namespace {

gfx::Rect boundingBox(const gfx::Point (&p)[4]) {
    double minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const auto& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    // The result is axis-aligned, so a rotated rect converts to a larger box that holds all four
    // corners.
    return {minX, minY, maxX - minX, maxY - minY};
}

}  // namespace

gfx::Rect View::convertRectToView(const gfx::Rect& rect, const View* view) const {
    gfx::Rect r = rect.standardized();
    // All four corners are converted because a transform on the way may rotate or skew the rect,
    // leaving the origin corner no longer the minimum.
    gfx::Point corners[4] = {convertPointToView(r.origin, view), convertPointToView({r.maxX(), r.minY()}, view),
                             convertPointToView({r.minX(), r.maxY()}, view),
                             convertPointToView({r.maxX(), r.maxY()}, view)};
    return boundingBox(corners);
}

gfx::Rect View::convertRectFromView(const gfx::Rect& rect, const View* view) const {
    gfx::Rect r = rect.standardized();
    gfx::Point corners[4] = {convertPointFromView(r.origin, view), convertPointFromView({r.maxX(), r.minY()}, view),
                             convertPointFromView({r.minX(), r.maxY()}, view),
                             convertPointFromView({r.maxX(), r.maxY()}, view)};
    return boundingBox(corners);
}

// ---- layout --------------------------------------------------------------------

void View::setNeedsLayout() {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    needsLayout_ = true;
    // The walk stops at the first ancestor already flagged, because flags are always set up to the
    // root, so its ancestors already carry the flag.
    for (View* v = superview_; v != nullptr && !v->subtreeNeedsLayout_; v = v->superview_)
        v->subtreeNeedsLayout_ = true;
    // A layout request also asks the window to redraw everything, so layout runs on the window's
    // next drawing pass.
    if (window_ != nullptr) window_->setNeedsDisplayInWindow();
}

void View::layoutIfNeeded() {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    if (needsLayout_ || subtreeNeedsLayout_) layoutSubtree();
}

void View::layoutSubtree() {
    // The ref keeps this view alive if a layoutSubviews hook removes it from its superview.
    auto keep = std::static_pointer_cast<View>(ref());
    // The subtree flag is cleared before the work, so descendants that mark themselves during this
    // pass flag this view again.
    subtreeNeedsLayout_ = false;
    if (needsLayout_) {
        needsLayout_ = false;
        ViewController* controller = viewController();
        if (controller != nullptr) controller->viewLayoutWillRun();
        // Constraints are solved first, so layoutSubviews sees the frames the solver set.
        applyConstraints();
        layoutSubviews();
        if (controller != nullptr) controller->viewLayoutDidRun();
    }
    // Index by index: layout may add or remove subviews.
    for (std::size_t i = 0; i < subviews_.size(); ++i) {
        View* subview = subviews_[i].get();
        if (subview->needsLayout_ || subview->subtreeNeedsLayout_) subview->layoutSubtree();
    }
    // The subviews' layout may have changed the inputs of this view's
    // constraints: one more pass, no more (a set of constraints that does not
    // settle is laid out again on the next pass, never in a loop).
    if (needsLayout_ && !relayingOut_) {
        relayingOut_ = true;
        layoutSubtree();
        relayingOut_ = false;
    }
    subtreeNeedsLayout_ = false;
}

// The solver runs when this view holds constraints or any subview does, because a subview's
// constraints on its own size are solved here, where it is placed.
void View::applyConstraints() {
    bool ownSizeConstraints = false;
    for (const auto& subview : subviews_)
        if (!subview->constraints_.empty()) ownSizeConstraints = true;
    if (constraints_.empty() && !ownSizeConstraints) return;
    // The flag is up only around the solver, so layerGeometryChanged in the subviews can tell a
    // move made by this solver from any other.
    solving_ = true;
    solveConstraints(*this);
    solving_ = false;
}

gfx::Size View::sizeThatFits(gfx::Size size) const { return bounds().size; }

void View::sizeToFit() {
    // The default sizeThatFits returns the current size, so sizeToFit keeps the frame unless a
    // subclass overrides it; the origin is always kept.
    gfx::Size size = sizeThatFits(bounds().size);
    gfx::Rect f = frame();
    setFrame({f.origin, size});
}

void View::addConstraint(const core::Ref<LayoutConstraint>& constraint) {
    if (!constraint) return;
    // A constraint held by another view is moved here first; adding one this view already holds
    // does nothing.
    if (constraint->holder_ != nullptr && constraint->holder_ != this)
        constraint->holder_->removeConstraint(constraint.get());
    if (constraint->holder_ == this) return;
    constraint->holder_ = this;
    constraints_.push_back(constraint);
    setNeedsLayout();
    // A constraint on this view's own size is solved where the view is placed.
    if (constraint->firstItem() == this && superview_ != nullptr) superview_->setNeedsLayout();
}

void View::addConstraints(const std::vector<core::Ref<LayoutConstraint>>& constraints) {
    for (const auto& c : constraints) addConstraint(c);
}

void View::removeConstraint(const LayoutConstraint* constraint) {
    auto it =
        std::find_if(constraints_.begin(), constraints_.end(), [&](const auto& c) { return c.get() == constraint; });
    // A constraint this view does not hold is ignored, and no layout is marked.
    if (it == constraints_.end()) return;
    (*it)->holder_ = nullptr;
    constraints_.erase(it);
    setNeedsLayout();
}

void View::removeConstraints(const std::vector<core::Ref<LayoutConstraint>>& constraints) {
    for (const auto& c : constraints) removeConstraint(c.get());
}

// ---- touches -------------------------------------------------------------------

bool View::pointInside(gfx::Point point, const Event* event) const { return bounds().contains(point); }

View* View::hitTest(gfx::Point point, const Event* event) {
    // Hidden, non-interactive or nearly transparent views (alpha below 0.01) hide their whole tree
    // from touches.
    if (isHidden() || !userInteractionEnabled_ || alpha() < 0.01) return nullptr;
    // The bounds test runs before the subviews, so a subview drawn outside its superview's bounds
    // is never hit there.
    if (!pointInside(point, event)) return nullptr;
    // Subviews are tried from front to back, each with the point in its own coordinates, and the
    // deepest hit is returned; if no subview takes the point, this view does.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        View* subview = it->get();
        if (View* hit = subview->hitTest(subview->pointFromSuperview(point), event)) return hit;
    }
    return this;
}

gfx::Rect View::visibleRectInWindow() const {
    Window* w = window();
    if (w == nullptr) return {};
    // The bounds are taken to root coordinates, which stand for the window's, and cut by the
    // window's bounds; a view with no window yields an empty rect.
    gfx::Rect visible = convertRectToView(bounds(), nullptr).intersection(w->bounds());
    // Each clipping ancestor cuts the area down further, and the walk stops as soon as nothing is
    // left.
    for (View* ancestor = superview(); ancestor != nullptr && !visible.isEmpty(); ancestor = ancestor->superview())
        if (ancestor->clipsToBounds())
            visible = visible.intersection(ancestor->convertRectToView(ancestor->bounds(), nullptr));
    return visible;
}

void View::addGestureRecognizer(const core::Ref<GestureRecognizer>& recognizer) {
    if (!recognizer) return;
    // The same move-then-add rule as for constraints: a recognizer belongs to one view at a time,
    // and adding it twice does nothing.
    if (recognizer->view_ != nullptr && recognizer->view_ != this)
        recognizer->view_->removeGestureRecognizer(recognizer.get());
    if (recognizer->view_ == this) return;
    recognizer->view_ = this;
    gestureRecognizers_.push_back(recognizer);
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer) {
    auto it = std::find_if(gestureRecognizers_.begin(), gestureRecognizers_.end(),
                           [&](const auto& r) { return r.get() == recognizer; });
    if (it == gestureRecognizers_.end()) return;
    (*it)->view_ = nullptr;
    gestureRecognizers_.erase(it);
}

// ---- keyboard focus ------------------------------------------------------------

bool View::canBecomeFocused() const {
    // A tap recogniser whose delegate would let it begin now (a tap that
    // closes a side panel only while the panel shows).
    for (const auto& recognizer : gestureRecognizers_)
        if (recognizer->isEnabled() && recognizer->recognizesTaps()) {
            auto delegate = recognizer->delegate();
            // The first enabled tap recognizer that has no delegate, or whose delegate agrees,
            // decides the answer; a refusing delegate passes the question on to the next one.
            if (!delegate || delegate->gestureRecognizerShouldBegin(*recognizer)) return isShownInWindow();
        }
    return false;
}

bool View::isFocused() const { return window_ != nullptr && window_->focusedView() == this; }

bool View::isShownInWindow() const {
    if (window_ == nullptr) return false;
    // Every view up to the root must be visible, at least 0.01 opaque and interactive, the same
    // tests hitTest uses.
    for (const View* v = this; v != nullptr; v = v->superview_)
        if (v->isHidden() || v->alpha() < 0.01 || !v->userInteractionEnabled_) return false;
    return true;
}

bool View::activateFromKeyboard() {
    // The copy protects the loop if a recognizer's action adds or removes recognizers; the first
    // one that recognizes the tap ends the search.
    auto recognizers = gestureRecognizers_;
    for (const auto& recognizer : recognizers)
        if (recognizer->recognizeTapFromKeyboard()) return true;
    return false;
}

// ---- drawing -------------------------------------------------------------------

void View::invalidatePictures() {
    // A rasterised or turned ancestor keeps a picture of its tree: it is
    // stale now. So are the shadows its ancestors cast from their drawing.
    for (View* v = this; v != nullptr; v = v->superview_) {
        // Each cache is dropped for this view and for every ancestor, since their cached pictures
        // and shadows include this view's drawing.
        v->layer_->rasterCache_.reset();
        v->layer_->pictureIsStale();
        v->layer_->shadowCache_.reset();
        v->layer_->extentCache_.reset();
    }
}

void View::setNeedsDisplay() {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    // Pictures are dropped even without a window, so a later snapshot or attach never uses stale
    // ones.
    invalidatePictures();
    if (window_ == nullptr) return;
    // Only the content changed: the window draws again where this view's
    // tree paints, when that area is a rectangle of the window.
    if (auto area = areaInWindow())
        window_->setNeedsDisplayInWindowRect(*area);
    else
        window_->setNeedsDisplayInWindow();
}

void View::layerChanged() {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    invalidatePictures();
    // The geometry or the look of a layer changed: what it covered before
    // is not known any more, so the whole window is drawn again.
    if (window_ != nullptr) window_->setNeedsDisplayInWindow();
}

std::optional<gfx::Rect> View::areaInWindow() const {
    // The tree's extent (its shadow and what its children paint outside
    // its bounds included), carried up superview by superview while each
    // step is a translation. A transform on the way, a superview's sublayer
    // transform, or a superview that casts a shadow from what it holds (the
    // shadow moves with this view's drawing) leaves no rectangle.
    gfx::Rect area = ViewRenderer::cachedExtentOf(*layer_, this);
    // The walk goes up until it reaches the window; reaching a root first means the tree is not in
    // one, and no rectangle is given.
    for (const View* v = this; v != window_; v = v->superview_) {
        const View* super = v->superview_;
        if (super == nullptr) return std::nullopt;
        const Layer& layer = *v->layer_;
        const Layer& superLayer = *super->layer_;
        if (!layer.transform().isIdentity() || !superLayer.sublayerTransform().isIdentity()) return std::nullopt;
        if (superLayer.shadowOpacity() > 0 && superLayer.shadowColor().alpha > 0) return std::nullopt;
        const gfx::Rect b = layer.bounds();
        const gfx::Point p = layer.position();
        // Each step moves the area by the layer's frame origin. Bounds {0,0,100,50}, anchor
        // (0.5,0.5) and position (60,45) give an offset of (10,20).
        area = area.offset(p.x - layer.anchorPoint().x * b.size.width - b.origin.x,
                           p.y - layer.anchorPoint().y * b.size.height - b.origin.y);
        // A clipping superview cuts the area to its bounds, in the same coordinates the area has
        // just been moved into.
        if (superLayer.masksToBounds()) area = area.intersection(superLayer.bounds());
    }
    return area;
}

void View::drawHierarchy(gfx::Canvas& canvas, const gfx::Rect& visibleRect) {
    ViewRenderer::drawContents(*layer_, this, canvas, visibleRect);
}

gfx::ImagePtr View::snapshot(double scale) {
    // A scale of zero or less means the main screen's scale.
    if (scale <= 0) scale = Screen::mainScreen()->scale();
    // Layout runs first so the picture shows the current frames, not stale ones.
    layoutIfNeeded();
    gfx::Rect b = bounds();
    // The canvas is at least 1×1 point. The translation maps the bounds origin to the canvas
    // origin, so a scrolled bounds origin is drawn at the top left.
    gfx::Canvas canvas({std::max(1.0, b.width()), std::max(1.0, b.height())}, scale);
    canvas.translate(-b.origin.x, -b.origin.y);
    drawHierarchy(canvas, b);
    return canvas.snapshot();
}

void View::preparePictures(double scale) {
    if (scale <= 0) scale = Screen::mainScreen()->scale();
    layoutIfNeeded();
    // The superview's layer goes in too, or null for a root, alongside this view's own layer.
    ViewRenderer::preparePictures(*layer_, this, superview_ ? superview_->layer_.get() : nullptr, scale);
}

// ---- responder chain -----------------------------------------------------------

ViewController* View::viewController() const {
    if (viewControllerRaw_ == nullptr) return nullptr;
    // The weak pointer guards the raw one, so a controller that has been destroyed reads as null
    // instead of a dangling pointer.
    return viewController_.expired() ? nullptr : viewControllerRaw_;
}

bool View::endEditing(bool force) {
    // The result is true when no first responder is left inside this tree. There is nothing to end
    // when the view has no window, or when the first responder is not a view in this tree.
    if (window_ == nullptr) return true;
    auto* responder = dynamic_cast<View*>(window_->firstResponder());
    if (responder == nullptr || !responder->isDescendantOfView(this)) return true;
    if (responder->resignFirstResponder()) return true;
    // When the responder refuses to resign, force clears it anyway and the call returns true;
    // without force it returns false.
    if (force) window_->setFirstResponder(nullptr);
    return force;
}

Responder* View::nextResponder() const {
    // A view with a live controller passes events to the controller before its superview.
    if (ViewController* controller = viewController()) return controller;
    return superview_;
}

// ---- animations ----------------------------------------------------------------

void View::animate(double duration, std::function<void()> animations, std::function<void(bool)> completion) {
    // The two-argument form has no delay and hands the blocks to the shared animator.
    Animator::shared().animate(duration, 0, std::move(animations), std::move(completion));
}

void View::animate(double duration, double delay, unsigned options, std::function<void()> animations,
                   std::function<void(bool)> completion) {
    Animator::shared().animate(duration, delay, std::move(animations), std::move(completion));
}

void View::transition(View& view, double duration, unsigned options, std::function<void()> animations,
                      std::function<void(bool)> completion) {
    // The view is marked for redraw before the animation starts, so its content is painted again
    // as part of the transition.
    view.setNeedsDisplay();
    Animator::shared().animate(duration, 0, std::move(animations), std::move(completion));
}

void View::performWithoutAnimation(const std::function<void()>& actions) {
    // The actions run right away, and a null function does nothing.
    if (actions) actions();
}

std::string View::description() const {
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    // The text reads like "<ClassName: address; frame = …>", with "; hidden" and an alpha entry
    // added only when they differ from the default.
    std::string out = "<" + className() + ": " + address + "; frame = " + describe(frame());
    if (isHidden()) out += "; hidden";
    if (alpha() != 1) out += "; alpha = " + core::Value(alpha()).description();
    return out + ">";
}

}  // namespace ui

CORE_DEFINE_CLASS(ui::View, ui::Responder, [](core::ClassBuilder<ui::View>& c) {
    using ui::View;
    // Each key is bound to its getter and setter, so key-based reads and writes, and the will/did
    // notices the setters send, use these names.
    c.property("frame", &View::frame, &View::setFrame);
    c.property("bounds", &View::bounds, &View::setBounds);
    c.property("center", &View::center, &View::setCenter);
    c.property("transform", &View::transform, &View::setTransform);
    c.property("alpha", &View::alpha, &View::setAlpha);
    c.property("hidden", &View::isHidden, &View::setHidden);
    c.property("backgroundColor", &View::backgroundColor, &View::setBackgroundColor);
    c.property("opaque", &View::isOpaque, &View::setOpaque);
    c.property("clipsToBounds", &View::clipsToBounds, &View::setClipsToBounds);
    c.property("tintColor", &View::tintColor, &View::setTintColor);
    c.property("userInteractionEnabled", &View::isUserInteractionEnabled, &View::setUserInteractionEnabled);
    c.property("multipleTouchEnabled", &View::isMultipleTouchEnabled, &View::setMultipleTouchEnabled);
    c.property("exclusiveTouch", &View::isExclusiveTouch, &View::setExclusiveTouch);
    c.property("tag", &View::tag, &View::setTag);
    c.property("accessibilityLabel", &View::accessibilityLabel, &View::setAccessibilityLabel);
    c.property("accessibilityHidden", &View::isAccessibilityHidden, &View::setAccessibilityHidden);
    c.property("accessibilityRole", &View::accessibilityRoleOverride, &View::setAccessibilityRoleOverride);
    c.property("autoresizesSubviews", &View::autoresizesSubviews, &View::setAutoresizesSubviews);
    c.property("translatesAutoresizingMaskIntoConstraints", &View::translatesAutoresizingMaskIntoConstraints,
               &View::setTranslatesAutoresizingMaskIntoConstraints);
    // Enum properties are stored as integers and set through name tables, so enumValue turns the
    // given value into a number before the setter runs.
    c.property(
        "autoresizingMask", "UIViewAutoresizing",
        [](const core::Object& o) { return core::Value(static_cast<const View&>(o).autoresizingMask()); },
        [](core::Object& o, const core::Value& v) {
            static_cast<View&>(o).setAutoresizingMask(static_cast<unsigned>(ui::enumValue(v, ui::autoresizingNames())));
        });
    c.property(
        "contentMode", "UIViewContentMode",
        [](const core::Object& o) { return core::Value(static_cast<int>(static_cast<const View&>(o).contentMode())); },
        [](core::Object& o, const core::Value& v) {
            static_cast<View&>(o).setContentMode(
                static_cast<ui::ContentMode>(ui::enumValue(v, ui::contentModeNames())));
        });
    // The layer property has no setter, so by key it can only be read.
    c.property("layer", "CALayer", [](const core::Object& o) {
        return core::Value(std::static_pointer_cast<core::Object>(static_cast<const View&>(o).layer()));
    });
    // This declares that a change to bounds, center or transform also changes frame, since the
    // frame is derived from those three layer values.
    c.keyPathsAffecting("frame", {"bounds", "center", "transform"});
})
