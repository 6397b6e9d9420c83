#pragma once

// Pages of view controllers side by side in a horizontal paging scroll view
// (the scroll transition style). The data source answers the page before and
// after a page; a swipe turns one page, after which the delegate hears
// didFinishAnimating with the previous pages and whether the turn completed
// (a drag that springs back completes nothing). Only the current page is
// shown between turns; its neighbours join (and appear) when a drag begins.
// setViewControllers shows a page directly and tells only its completion.
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/controllers/ViewController.h"

namespace ui {

class PageViewController;

enum class PageViewControllerTransitionStyle : int { PageCurl = 0, Scroll = 1 };
enum class PageViewControllerNavigationOrientation : int { Horizontal = 0, Vertical = 1 };
enum class PageViewControllerNavigationDirection : int { Forward = 0, Reverse = 1 };

class PageViewControllerDataSource {
public:
    virtual ~PageViewControllerDataSource() = default;
    virtual core::Ref<ViewController> viewControllerBeforeViewController(PageViewController& pageViewController,
                                                                         ViewController& viewController) = 0;
    virtual core::Ref<ViewController> viewControllerAfterViewController(PageViewController& pageViewController,
                                                                        ViewController& viewController) = 0;
};

class PageViewControllerDelegate {
public:
    virtual ~PageViewControllerDelegate() = default;
    virtual void willTransitionToViewControllers(PageViewController& pageViewController,
                                                 const std::vector<core::Ref<ViewController>>& pending) {}
    virtual void didFinishAnimating(PageViewController& pageViewController, bool finished,
                                    const std::vector<core::Ref<ViewController>>& previousViewControllers,
                                    bool completed) {}
};

class PageViewController : public ViewController, public ScrollViewDelegate {
    CORE_OBJECT(PageViewController)
public:
    PageViewController();
    PageViewController(PageViewControllerTransitionStyle style, PageViewControllerNavigationOrientation orientation);
    ~PageViewController() override;

    PageViewControllerTransitionStyle transitionStyle() const { return style_; }
    PageViewControllerNavigationOrientation navigationOrientation() const { return orientation_; }
    std::shared_ptr<PageViewControllerDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<PageViewControllerDataSource> dataSource);
    std::shared_ptr<PageViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<PageViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    // The current page (one controller), empty before the first set.
    std::vector<core::Ref<ViewController>> viewControllers() const;
    // Shows the one given page; `completion(finished)` runs after the
    // animation's time (at once when not animated).
    void setViewControllers(const std::vector<core::Ref<ViewController>>& viewControllers,
                            PageViewControllerNavigationDirection direction, bool animated,
                            std::function<void(bool finished)> completion = nullptr);
    // The paging scroll view, the first subview of the view.
    const core::Ref<ScrollView>& scrollView();

    // Left and Right (Up and Down when vertical) turn a page back or on as
    // a swipe does (the delegate hears of it), the focus inside or nowhere.
    bool pressKey(const KeyPress& press) override;

    void loadView() override;
    void viewDidLayoutSubviews() override;
    std::vector<ViewController*> childViewControllersForAppearance() const override;

    void scrollViewDidScroll(ScrollView& scrollView) override;
    void scrollViewWillBeginDragging(ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(ScrollView& scrollView) override;

private:
    void retile();
    void placePages();
    void showPage(const core::Ref<ViewController>& page);
    void hidePage(const core::Ref<ViewController>& page);
    void showNeighbours();
    void settle();
    double slotOf(const ViewController* page) const;

    PageViewControllerTransitionStyle style_ = PageViewControllerTransitionStyle::Scroll;
    PageViewControllerNavigationOrientation orientation_ = PageViewControllerNavigationOrientation::Horizontal;
    std::weak_ptr<PageViewControllerDataSource> dataSource_;
    std::weak_ptr<PageViewControllerDelegate> delegate_;
    core::Ref<ScrollView> scrollView_;
    core::Ref<ViewController> before_, current_, after_;
    bool neighboursShown_ = false;
    bool tiling_ = false;
};

}  // namespace ui
