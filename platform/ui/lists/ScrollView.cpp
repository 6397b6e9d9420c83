#include "platform/ui/lists/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/core/Action.h"
#include "platform/ui/controls/RefreshControl.h"
#include "platform/ui/nib/Nib.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/core/ValueConversions.h"
#include "platform/ui/core/Window.h"

namespace ui {

namespace {

// How far momentum carries the content: the distance is the release
// velocity times this many seconds (a friction that halves the speed about
// every 0.2 s).
constexpr double MomentumSeconds = 0.35;
// Below this speed (points per second) a release does not decelerate.
constexpr double MomentumThreshold = 80;
// How long the deceleration (or the spring back from beyond an edge) takes.
constexpr double DecelerationDuration = 0.4;
// Beyond an edge a drag moves the content by this fraction of the finger.
constexpr double RubberBand = 0.5;

// The toolkit's refresh control among the subviews: it hears the pull
// through its own hook (pulledBy while a finger drags, dragEnded when the
// pull is over).
RefreshControl* refreshControlOf(const View& scrollView) {
    for (const auto& subview : scrollView.subviews())
        if (auto* control = dynamic_cast<RefreshControl*>(subview.get())) return control;
    return nullptr;
}

}  // namespace

ScrollView::ScrollView() : ScrollView(gfx::Rect{}) {}

ScrollView::ScrollView(const gfx::Rect& frame) : View(frame) {
    setClipsToBounds(true);
    pan_ = std::make_shared<PanGestureRecognizer>();
    addGestureRecognizer(pan_);
}

ScrollView::~ScrollView() = default;

void ScrollView::setContentSize(gfx::Size size) {
    if (size == contentSize_) return;
    setProperty("contentSize", contentSize_, size);
    // Content that shrank under the offset (a list reloaded shorter while
    // scrolled down) would leave the view blank: the offset comes back to
    // the content's end. A finger or momentum moving the content springs
    // it back itself; an offset above the top (a pull) is left alone.
    if (!dragging_ && !decelerating_) {
        gfx::Point now = contentOffset(), max = maximumContentOffset();
        gfx::Point within{std::min(now.x, max.x), std::min(now.y, max.y)};
        if (within != now) setContentOffset(within);
    }
    setNeedsLayout();
}

void ScrollView::setContentInset(gfx::EdgeInsets inset) {
    if (inset == contentInset_) return;
    setProperty("contentInset", contentInset_, inset);
    setNeedsLayout();
}

void ScrollView::setScrollIndicatorInsets(gfx::EdgeInsets inset) {
    setProperty("scrollIndicatorInsets", indicatorInsets_, inset);
}

void ScrollView::setScrollEnabled(bool enabled) {
    setProperty("scrollEnabled", scrollEnabled_, enabled);
    pan_->setEnabled(enabled);
}

void ScrollView::setContentOffsetQuietly(gfx::Point offset) {
    gfx::Rect b = bounds();
    if (b.origin == offset) return;
    willChangeValueForKey("contentOffset");
    b.origin = offset;
    setBounds(b);
    didChangeValueForKey("contentOffset");
}

void ScrollView::setContentOffset(gfx::Point offset) {
    if (offset == contentOffset()) return;
    setContentOffsetQuietly(offset);
    notifyDidScroll();
}

void ScrollView::setContentOffset(gfx::Point offset, bool animated) {
    if (!animated) {
        setContentOffset(offset);
        return;
    }
    std::weak_ptr<ScrollView> weak = std::static_pointer_cast<ScrollView>(shared_from_this());
    View::animate(
        0.3, [&] { setContentOffset(offset); },
        [weak](bool) {
            if (auto self = weak.lock())
                if (auto d = self->delegate()) d->scrollViewDidEndScrollingAnimation(*self);
        });
}

void ScrollView::notifyDidScroll() {
    contentOffsetDidChange();
    double pulled = std::max(0.0, minimumContentOffset().y - contentOffset().y);
    if (auto* target = pullTarget()) target->scrollViewDidPull(*this, pulled);
    // A refresh control starts while the finger pulls past its trigger; the
    // content back at its top, or moving with no finger (the spring back),
    // ends the pull.
    if (auto* refresh = refreshControlOf(*this)) {
        if (dragging_ && pulled > 0)
            refresh->pulledBy(pulled);
        else
            refresh->dragEnded();
    }
    if (auto d = delegate()) d->scrollViewDidScroll(*this);
}

gfx::Point ScrollView::minimumContentOffset() const {
    auto* refresh = refreshControlOf(*this);
    double room = refresh != nullptr && refresh->isRefreshing() ? RefreshControl::Height : 0;
    return {-contentInset_.left, -contentInset_.top - room};
}

gfx::Point ScrollView::maximumContentOffset() const {
    gfx::Point min = minimumContentOffset();
    gfx::Size size = bounds().size;
    return {std::max(min.x, contentSize_.width + contentInset_.right - size.width),
            std::max(min.y, contentSize_.height + contentInset_.bottom - size.height)};
}

gfx::Point ScrollView::clampedOffset(gfx::Point offset) const {
    gfx::Point min = minimumContentOffset(), max = maximumContentOffset();
    return {std::clamp(offset.x, min.x, max.x), std::clamp(offset.y, min.y, max.y)};
}

bool ScrollView::canScrollHorizontally() const {
    return alwaysBounceHorizontal_ || maximumContentOffset().x > minimumContentOffset().x;
}

bool ScrollView::canScrollVertically() const {
    return alwaysBounceVertical_ || maximumContentOffset().y > minimumContentOffset().y || (pullTarget() != nullptr) ||
           (refreshControlOf(*this) != nullptr);
}

void ScrollView::scrollRectToVisible(const gfx::Rect& rect, bool animated) {
    gfx::Rect visible = bounds();
    gfx::Point offset = visible.origin;
    if (rect.maxX() > visible.maxX()) offset.x = rect.maxX() - visible.size.width;
    if (rect.minX() < offset.x) offset.x = rect.minX();
    if (rect.maxY() > visible.maxY()) offset.y = rect.maxY() - visible.size.height;
    if (rect.minY() < offset.y) offset.y = rect.minY();
    setContentOffset(clampedOffset(offset), animated);
}

bool ScrollView::scrollByWheel(double dx, double dy) {
    if (!scrollEnabled_) return false;
    gfx::Point before = contentOffset();
    gfx::Point target = clampedOffset({before.x + dx, before.y + dy});
    if (pagingEnabled_) {
        // A wheel step on a paged view turns one page in its direction.
        gfx::Size page = bounds().size;
        if (dx != 0 && page.width > 0) target.x = (std::round(before.x / page.width) + (dx > 0 ? 1 : -1)) * page.width;
        if (dy != 0 && page.height > 0)
            target.y = (std::round(before.y / page.height) + (dy > 0 ? 1 : -1)) * page.height;
        target = clampedOffset(target);
    }
    if (target == before) return false;
    setContentOffset(target);
    return true;
}

bool ScrollView::sendWheel(View& window, gfx::Point windowPoint, double dx, double dy) {
    for (View* view = window.hitTest(windowPoint, nullptr); view != nullptr; view = view->superview())
        if (auto* scroll = dynamic_cast<ScrollView*>(view))
            if (scroll->scrollByWheel(dx, dy)) return true;
    return false;
}

bool ScrollView::gestureRecognizerShouldBegin(GestureRecognizer& recognizer) {
    if (&recognizer != pan_.get()) return true;
    // A pan along an axis this view cannot move on is left to others (a
    // horizontal swipe over a vertical table goes to the row).
    gfx::Point v = pan_->velocityInView(this);
    if (std::abs(v.x) > std::abs(v.y)) return canScrollHorizontally();
    return canScrollVertically();
}

PullToRefreshTarget* ScrollView::pullTarget(View** view) const {
    for (const auto& subview : subviews()) {
        if (auto* target = dynamic_cast<PullToRefreshTarget*>(subview.get())) {
            if (view != nullptr) *view = subview.get();
            return target;
        }
    }
    return nullptr;
}

void ScrollView::layoutSubviews() {
    // The pull-to-refresh control sits above the content's top edge.
    View* view = refreshControlOf(*this);
    if (view != nullptr || pullTarget(&view) != nullptr) {
        double height = view->frame().size.height > 0 ? view->frame().size.height : 60;
        view->setFrame({0, -height, bounds().size.width, height});
    }
}

void ScrollView::didAddSubview(View* subview) {
    View::didAddSubview(subview);
    auto* refresh = dynamic_cast<RefreshControl*>(subview);
    if (refresh == nullptr) return;
    std::weak_ptr<ScrollView> weak = std::static_pointer_cast<ScrollView>(shared_from_this());
    refresh->setRefreshingChangedHandler([weak](bool) {
        if (auto self = weak.lock()) self->refreshRoomChanged();
    });
}

// The refresh control's room opened or closed. Content resting in a room
// that closed slides back to the top; a finger that holds the content keeps
// it until the drag ends (which springs it back within the new range).
void ScrollView::refreshRoomChanged() {
    if (dragging_) return;
    gfx::Point now = contentOffset();
    gfx::Point target = clampedOffset(now);
    if (target != now) setContentOffset(target, true);
}

void ScrollView::didMoveToWindow() {
    View::didMoveToWindow();
    // The recogniser's target and delegate are this view, known by reference
    // only once the view is owned; touches come only inside a window.
    if (panAttached_ || window() == nullptr) return;
    panAttached_ = true;
    auto self = std::static_pointer_cast<ScrollView>(shared_from_this());
    pan_->addTarget(self, "handlePan:");
    pan_->setDelegate(self);
}

void ScrollView::handlePan(core::Object*) {
    switch (pan_->state()) {
        case GestureRecognizerState::Began: {
            decelerationToken_.reset();
            decelerating_ = false;
            dragging_ = true;
            dragStartOffset_ = contentOffset();
            if (keyboardDismissMode_ != ScrollViewKeyboardDismissMode::None)
                if (Window* w = window()) w->endEditing(true);
            if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
            break;
        }
        case GestureRecognizerState::Changed: {
            gfx::Point t = pan_->translationInView(nullptr);
            gfx::Point wanted{canScrollHorizontally() ? dragStartOffset_.x - t.x : contentOffset().x,
                              canScrollVertically() ? dragStartOffset_.y - t.y : contentOffset().y};
            gfx::Point clamped = clampedOffset(wanted);
            if (bounces_) {
                // Beyond an edge the content follows at half the finger's pace.
                wanted.x = clamped.x + (wanted.x - clamped.x) * RubberBand;
                wanted.y = clamped.y + (wanted.y - clamped.y) * RubberBand;
            } else {
                wanted = clamped;
            }
            setContentOffset(wanted);
            break;
        }
        case GestureRecognizerState::Ended:
            endDrag(pan_->velocityInView(nullptr));
            break;
        case GestureRecognizerState::Cancelled:
            endDrag({0, 0});
            break;
        default:
            break;
    }
}

void ScrollView::endDrag(gfx::Point velocity) {
    if (!dragging_) return;
    dragging_ = false;
    gfx::Point now = contentOffset();
    // A pull released beyond the refresh control's threshold starts it.
    if (auto* target = pullTarget()) {
        if (minimumContentOffset().y - now.y >= target->pullThreshold()) target->scrollViewDidReleasePull(*this);
    }
    if (auto* refresh = refreshControlOf(*this)) refresh->dragEnded();
    gfx::Point target = now;
    if (!canScrollHorizontally()) velocity.x = 0;
    if (!canScrollVertically()) velocity.y = 0;
    if (pagingEnabled_) {
        gfx::Size page = bounds().size;
        auto snap = [](double offset, double start, double v, double size) {
            if (size <= 0) return offset;
            double startPage = std::round(start / size);
            double landing = std::round(offset / size);
            // A flick turns the page in its direction, one page at most.
            if (std::abs(v) > MomentumThreshold) landing = v < 0 ? startPage + 1 : startPage - 1;
            landing = std::clamp(landing, startPage - 1, startPage + 1);
            return landing * size;
        };
        target = {snap(now.x, dragStartOffset_.x, velocity.x, page.width),
                  snap(now.y, dragStartOffset_.y, velocity.y, page.height)};
    } else {
        if (std::abs(velocity.x) > MomentumThreshold) target.x -= velocity.x * MomentumSeconds;
        if (std::abs(velocity.y) > MomentumThreshold) target.y -= velocity.y * MomentumSeconds;
        // Momentum that starts beyond an edge only springs back.
        if (clampedOffset(now) != now) target = now;
    }
    target = clampedOffset(target);
    bool decelerate = target != now;
    if (auto d = delegate()) d->scrollViewDidEndDragging(*this, decelerate);
    if (!decelerate) return;
    decelerating_ = true;
    if (auto d = delegate()) d->scrollViewWillBeginDecelerating(*this);
    // The content rests at its target at once (the model's end state); the
    // deceleration ends when its time is over, unless a new drag began.
    setContentOffset(target);
    auto token = std::make_shared<int>(0);
    decelerationToken_ = token;
    std::weak_ptr<ScrollView> weak = std::static_pointer_cast<ScrollView>(shared_from_this());
    std::weak_ptr<int> weakToken = token;
    View::animate(
        DecelerationDuration, [] {},
        [weak, weakToken](bool) {
            auto self = weak.lock();
            if (!self || weakToken.expired()) return;
            self->decelerating_ = false;
            self->decelerationToken_.reset();
            if (auto d = self->delegate()) d->scrollViewDidEndDecelerating(*self);
        });
}

bool ScrollView::revealRect(const gfx::Rect& rect) {
    if (!revealsContentForFocus()) return false;
    scrollRectToVisible(rect, false);
    return true;
}

}  // namespace ui

CORE_DEFINE_CLASS(ui::ScrollView, ui::View, [](core::ClassBuilder<ui::ScrollView>& c) {
    using ui::ScrollView;
    c.property("contentSize", &ScrollView::contentSize, &ScrollView::setContentSize);
    c.property("contentOffset", &ScrollView::contentOffset,
               static_cast<void (ScrollView::*)(gfx::Point)>(&ScrollView::setContentOffset));
    c.property("contentInset", &ScrollView::contentInset, &ScrollView::setContentInset);
    c.property("scrollIndicatorInsets", &ScrollView::scrollIndicatorInsets, &ScrollView::setScrollIndicatorInsets);
    c.property("scrollEnabled", &ScrollView::isScrollEnabled, &ScrollView::setScrollEnabled);
    c.property("pagingEnabled", &ScrollView::isPagingEnabled, &ScrollView::setPagingEnabled);
    c.property("bounces", &ScrollView::bounces, &ScrollView::setBounces);
    c.property("alwaysBounceVertical", &ScrollView::alwaysBounceVertical, &ScrollView::setAlwaysBounceVertical);
    c.property("showsVerticalScrollIndicator", &ScrollView::showsVerticalScrollIndicator,
               &ScrollView::setShowsVerticalScrollIndicator);
    c.property("showsHorizontalScrollIndicator", &ScrollView::showsHorizontalScrollIndicator,
               &ScrollView::setShowsHorizontalScrollIndicator);
    ui::Nib::registerElement("scrollView", "ui::ScrollView");
    ui::registerAction(c, "handlePan:", &ScrollView::handlePan);
})
