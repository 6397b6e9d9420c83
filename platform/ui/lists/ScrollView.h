#pragma once

// A view that shows a movable window onto a larger content area: the
// content offset is the bounds' origin, so subviews placed in content
// coordinates move as the offset changes. Dragging (a pan recogniser of its
// own), momentum after a flick, paging, rubber-banding beyond the edges and
// the mouse wheel all end in setContentOffset, which tells the delegate.
//
//   auto scroll = std::make_shared<ui::ScrollView>(gfx::Rect{0, 0, 320, 480});
//   scroll->setContentSize({320, 2000});
//   scroll->setDelegate(screen);               // weak
//   scroll->scrollRectToVisible({0, 1500, 320, 44}, false);
#include <memory>

#include "platform/ui/core/GestureRecognizer.h"
#include "platform/ui/core/View.h"

namespace ui {

class PanGestureRecognizer;
class ScrollView;

enum class ScrollViewKeyboardDismissMode : int { None = 0, OnDrag = 1, Interactive = 2 };

// What a scroll view tells its delegate; every method is optional.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView& scrollView) {}
    virtual void scrollViewWillBeginDragging(ScrollView& scrollView) {}
    virtual void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) {}
    virtual void scrollViewWillBeginDecelerating(ScrollView& scrollView) {}
    virtual void scrollViewDidEndDecelerating(ScrollView& scrollView) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView& scrollView) {}
};

// The hook through which a pull-to-refresh control joins a scroll view: a
// subview that implements it is placed above the content's top edge, hears
// how far the content is pulled down, and is told when a pull released
// beyond its threshold (it then begins refreshing and sends its
// value-changed actions).
class PullToRefreshTarget {
public:
    virtual ~PullToRefreshTarget() = default;
    // Points the content must be pulled below its top edge to trigger.
    virtual double pullThreshold() const { return 60; }
    virtual void scrollViewDidPull(ScrollView& scrollView, double distance) {}
    virtual void scrollViewDidReleasePull(ScrollView& scrollView) = 0;
};

class ScrollView : public View, public GestureRecognizerDelegate {
    CORE_OBJECT(ScrollView)
public:
    ScrollView();
    explicit ScrollView(const gfx::Rect& frame);
    ~ScrollView() override;

    gfx::Size contentSize() const { return contentSize_; }
    void setContentSize(gfx::Size size);
    gfx::Point contentOffset() const { return bounds().origin; }
    void setContentOffset(gfx::Point offset);
    // Animated: the offset is the model's at once (observers, layout and
    // drawing see the end state); scrollViewDidEndScrollingAnimation follows
    // when the animation's time is over.
    void setContentOffset(gfx::Point offset, bool animated);
    gfx::EdgeInsets contentInset() const { return contentInset_; }
    void setContentInset(gfx::EdgeInsets inset);
    gfx::EdgeInsets scrollIndicatorInsets() const { return indicatorInsets_; }
    void setScrollIndicatorInsets(gfx::EdgeInsets inset);
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled);
    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool enabled) { setProperty("pagingEnabled", pagingEnabled_, enabled); }
    bool bounces() const { return bounces_; }
    void setBounces(bool bounces) { setProperty("bounces", bounces_, bounces); }
    bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
    void setAlwaysBounceVertical(bool value) { alwaysBounceVertical_ = value; }
    bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
    void setAlwaysBounceHorizontal(bool value) { alwaysBounceHorizontal_ = value; }
    bool showsVerticalScrollIndicator() const { return showsVertical_; }
    void setShowsVerticalScrollIndicator(bool value) { showsVertical_ = value; }
    bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
    void setShowsHorizontalScrollIndicator(bool value) { showsHorizontal_ = value; }
    bool scrollsToTop() const { return scrollsToTop_; }
    void setScrollsToTop(bool value) { scrollsToTop_ = value; }
    ScrollViewKeyboardDismissMode keyboardDismissMode() const { return keyboardDismissMode_; }
    void setKeyboardDismissMode(ScrollViewKeyboardDismissMode mode) { keyboardDismissMode_ = mode; }

    std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }

    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return decelerating_; }
    const core::Ref<PanGestureRecognizer>& panGestureRecognizer() const { return pan_; }

    // The smallest and largest offsets the content rests at. While a refresh
    // control refreshes, its room above the content stays open.
    gfx::Point minimumContentOffset() const;
    gfx::Point maximumContentOffset() const;
    // Scrolls the least that makes `rect` (content coordinates) visible.
    void scrollRectToVisible(const gfx::Rect& rect, bool animated);
    // The keyboard focus scrolls what takes it into sight, unless the view
    // pages (a pager's pages out of sight are not the page shown).
    bool revealRect(const gfx::Rect& rect) override;
    bool revealsContentForFocus() const override { return scrollEnabled_ && !pagingEnabled_; }
    // A mouse-wheel or touchpad step from the window host: moves the content
    // by (dx, dy) points, held within the resting range, with no dragging.
    // Answers whether the content moved.
    bool scrollByWheel(double dx, double dy);
    // A wheel step at a point of the window: the innermost scroll view under
    // the point that can move that way takes it. Answers whether one did.
    static bool sendWheel(View& window, gfx::Point windowPoint, double dx, double dy);

    // The pan recogniser's action.
    void handlePan(core::Object* sender);
    bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) override;
    void layoutSubviews() override;
    void didMoveToWindow() override;
    void didAddSubview(View* subview) override;

protected:
    // Called after every change of the offset, before the delegate hears it;
    // the table and collection views lay out their visible cells here.
    virtual void contentOffsetDidChange() {}
    void setContentOffsetQuietly(gfx::Point offset);

private:
    void notifyDidScroll();
    gfx::Point clampedOffset(gfx::Point offset) const;
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;
    void endDrag(gfx::Point velocity);
    PullToRefreshTarget* pullTarget(View** view = nullptr) const;
    void refreshRoomChanged();

    std::weak_ptr<ScrollViewDelegate> delegate_;
    core::Ref<PanGestureRecognizer> pan_;
    gfx::Size contentSize_;
    gfx::EdgeInsets contentInset_;
    gfx::EdgeInsets indicatorInsets_;
    gfx::Point dragStartOffset_;
    ScrollViewKeyboardDismissMode keyboardDismissMode_ = ScrollViewKeyboardDismissMode::None;
    std::shared_ptr<int> decelerationToken_;
    bool panAttached_ = false;
    bool scrollEnabled_ = true;
    bool pagingEnabled_ = false;
    bool bounces_ = true;
    bool alwaysBounceVertical_ = false;
    bool alwaysBounceHorizontal_ = false;
    bool showsVertical_ = true;
    bool showsHorizontal_ = true;
    bool scrollsToTop_ = true;
    bool dragging_ = false;
    bool decelerating_ = false;
};

}  // namespace ui
