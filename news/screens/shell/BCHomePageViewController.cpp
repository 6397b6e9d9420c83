/*
 * Runs the kit's home pager: create makes the instances controller and two observers, one that
 * rebuilds the pages and one that jumps to page 0, and the pager acts as its own page controller's
 * data source and delegate. reloadData fetches the instances, makes one page per BCInstance object
 * in arranged order and picks the first page from the stored index. The data-source methods step
 * through pages_ without wrapping, and didFinishAnimating records the page reached so the next
 * rebuild starts there.
 */
#include "news/screens/shell/BCHomePageViewController.h"

#include "platform/core/files/UserDefaults.h"
#include "platform/ui/core/MainThread.h"

CORE_DEFINE_CLASS(BCHomePageViewController, BCInterstitialViewController)

core::Ref<BCHomePageViewController> BCHomePageViewController::create() {
    auto pager = std::make_shared<BCHomePageViewController>();
    pager->instances_ = BCInstancesArrayController::create();
    core::WeakRef<BCHomePageViewController> weak = pager;
    auto& center = core::NotificationCenter::defaultCenter();
    // Weak captures: a notification that arrives after the pager is gone finds nothing to lock and
    // does nothing.
    pager->tokens_.push_back(center.addObserver(InstancesDidChangeNotification, nullptr, [weak](const auto&) {
        if (auto self = weak.lock()) self->reloadData();
    }));
    pager->tokens_.push_back(center.addObserver(GoToMyInstanceNotification, nullptr, [weak](const auto&) {
        if (auto self = weak.lock()) self->setSelectedInstanceIndex(0);
    }));
    return pager;
}

BCHomePageViewController::~BCHomePageViewController() {
    for (auto token : tokens_) core::NotificationCenter::defaultCenter().removeObserver(token);
}

const core::Ref<ui::PageViewController>& BCHomePageViewController::pageViewController() {
    if (!pageViewController_) {
        pageViewController_ = std::make_shared<ui::PageViewController>(
            ui::PageViewControllerTransitionStyle::Scroll, ui::PageViewControllerNavigationOrientation::Horizontal);
        // The pager itself serves as data source and delegate, so page turns are answered from
        // pages_.
        pageViewController_->setDataSource(std::dynamic_pointer_cast<ui::PageViewControllerDataSource>(ref()));
        pageViewController_->setDelegate(std::dynamic_pointer_cast<ui::PageViewControllerDelegate>(ref()));
    }
    return pageViewController_;
}

void BCHomePageViewController::viewDidLoad() {
    BCInterstitialViewController::viewDidLoad();
    const auto& pager = pageViewController();
    addChildViewController(pager);
    pager->view()->setFrame(view()->bounds());
    pager->view()->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    view()->addSubview(pager->view());
    pager->didMoveToParentViewController(this);
    reloadData();
}

void BCHomePageViewController::reloadData() {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    instances_->fetch(nullptr);
    pages_.clear();
    for (const auto& object : instances_->arrangedObjects())
        if (auto instance = object.objectAs<BCInstance>())
            pages_.push_back(BCInstanceViewController::initWithInstance(instance));
    // Cleared so that, when the new list is empty, no page from the previous list stays active.
    active_.reset();
    if (pages_.empty()) return;  // nothing to show; the start-up never installs an empty pager
    auto defaults = core::UserDefaults::standardUserDefaults();
    core::Value stored = defaults->objectForKey(LastPageKey);
    // Example: with three pages and a stored 2, page 2 shows; with a stored 5 or none, page 1;
    // with a single page, page 0.
    std::size_t index = pages_.size() >= 2 ? 1 : 0;
    // Compared unsigned: a negative or too large index is ignored.
    if (stored.isNumber() && static_cast<std::uint64_t>(stored.integerValue()) < pages_.size())
        index = static_cast<std::size_t>(stored.integerValue());
    active_ = pages_[index];
    // Not animated: a rebuild jumps straight to the chosen page.
    pageViewController()->setViewControllers({active_}, ui::PageViewControllerNavigationDirection::Forward, false);
}

std::optional<std::size_t> BCHomePageViewController::indexOf(const ui::ViewController* page) const {
    for (std::size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i].get() == page) return i;
    return std::nullopt;
}

std::optional<std::size_t> BCHomePageViewController::activeIndex() const { return indexOf(active_.get()); }

core::Ref<BCInstance> BCHomePageViewController::selectedInstance() const {
    auto index = activeIndex();
    return index ? pages_[*index]->instance() : nullptr;
}

void BCHomePageViewController::setSelectedInstance(const core::Ref<BCInstance>& instance) {
    const auto& arranged = instances_->arrangedObjects();
    for (std::size_t i = 0; i < arranged.size(); ++i)
        if (instance && arranged[i].objectAs<BCInstance>() == instance) return setSelectedInstanceIndex(i);
}

void BCHomePageViewController::setSelectedInstanceIndex(std::size_t index) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    auto current = activeIndex();
    if (current && index == *current) return;
    if (index >= pages_.size()) return;  // no such page: nothing to show
    // A screen presented over the current page is dismissed before the page changes.
    if (active_ && active_->presentedViewController()) active_->dismissViewController(true);
    // Moving to a lower index slides back, otherwise forward; from page 3 to page 1 is Reverse,
    // and with no active page it is Forward.
    auto direction = current && index < *current ? ui::PageViewControllerNavigationDirection::Reverse
                                                 : ui::PageViewControllerNavigationDirection::Forward;
    pageViewController()->setViewControllers({pages_[index]}, direction, true, [](bool) {});
    active_ = pages_[index];
}

void BCHomePageViewController::setPagingEnabled(bool enabled) {
    // Before the pager's view loads there is nothing to switch; the first scroll view among its
    // subviews carries the swipe and is the only one changed.
    if (!pageViewController_ || !pageViewController_->isViewLoaded()) return;
    for (const auto& sub : pageViewController_->view()->subviews()) {
        if (auto scroll = std::dynamic_pointer_cast<ui::ScrollView>(sub)) {
            scroll->setScrollEnabled(enabled);
            return;
        }
    }
}

void BCHomePageViewController::enablePageController() { setPagingEnabled(true); }

void BCHomePageViewController::disablePageController() { setPagingEnabled(false); }

core::Ref<ui::ViewController> BCHomePageViewController::viewControllerBeforeViewController(
    ui::PageViewController&, ui::ViewController& viewController) {
    auto index = indexOf(&viewController);
    // Returning null at either end stops the swipe: with three pages, there is nothing before page
    // 0 and nothing after page 2.
    if (!index || *index == 0) return nullptr;
    return pages_[*index - 1];
}

core::Ref<ui::ViewController> BCHomePageViewController::viewControllerAfterViewController(
    ui::PageViewController&, ui::ViewController& viewController) {
    auto index = indexOf(&viewController);
    if (!index || *index + 1 >= pages_.size()) return nullptr;
    return pages_[*index + 1];
}

void BCHomePageViewController::didFinishAnimating(ui::PageViewController& pageViewController, bool,
                                                  const std::vector<core::Ref<ui::ViewController>>&, bool completed) {
    // An abandoned swipe leaves active_ and the stored index as they were.
    if (!completed) return;
    auto shown = pageViewController.viewControllers();
    if (shown.empty()) return;
    // With two controllers shown, the second is taken as the page reached.
    auto page = std::dynamic_pointer_cast<BCInstanceViewController>(shown.size() > 1 ? shown[1] : shown[0]);
    active_ = page;
    // Stores the index that reloadData reads back to choose the first page.
    if (auto index = indexOf(page.get()))
        core::UserDefaults::standardUserDefaults()->setInteger(static_cast<std::int64_t>(*index), LastPageKey);
}
