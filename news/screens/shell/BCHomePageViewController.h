#pragma once
// BCHomePageViewController: the home of the kit's own application: one page
// (BCInstanceViewController) per stored instance, by identifier, so that
// the user's own feed (-1) is page 0, turned by a horizontal swipe. The
// page the user last swiped to is kept in the user defaults
// ("diz.tenvora.LastPage.index") and shown first at the next build of the
// pages; otherwise page 1 when there are two pages or more. Each time it
// comes on screen it asks for a paced interstitial.
//
// Pages are built again on "diz.tenvora.kBCInstancesDidChangeSignificantlyNotification";
// "diz.tenvora.BCInstancesGoToMyInstanceNotification" shows page 0. A page
// index beyond the pages, or an instance without a page, is ignored: the
// pager never reads past its pages. Main thread only.

#include "news/screens/ads/BCInterstitialViewController.h"
#include "news/screens/shell/BCInstanceViewController.h"
#include "news/services/lists/BCInstancesArrayController.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/ui/controllers/PageViewController.h"

class BCHomePageViewController : public BCInterstitialViewController,
                                 public ui::PageViewControllerDataSource,
                                 public ui::PageViewControllerDelegate {
    CORE_OBJECT(BCHomePageViewController)
public:
    static constexpr const char* LastPageKey = "diz.tenvora.LastPage.index";
    static constexpr const char* InstancesDidChangeNotification =
        "diz.tenvora.kBCInstancesDidChangeSignificantlyNotification";
    static constexpr const char* GoToMyInstanceNotification = "diz.tenvora.BCInstancesGoToMyInstanceNotification";

    static core::Ref<BCHomePageViewController> create();
    BCHomePageViewController() = default;
    ~BCHomePageViewController() override;

    const core::Ref<BCInstancesArrayController>& instancesArrayController() const { return instances_; }
    const std::vector<core::Ref<BCInstanceViewController>>& myViewControllers() const { return pages_; }
    const core::Ref<BCInstanceViewController>& activeViewController() const { return active_; }
    const core::Ref<ui::PageViewController>& pageViewController();

    // The instance of the active page (null when the page is not among the pages).
    core::Ref<BCInstance> selectedInstance() const;
    void setSelectedInstance(const core::Ref<BCInstance>& instance);
    void setSelectedInstanceIndex(std::size_t index);
    // The active page's index, when it is among the pages.
    std::optional<std::size_t> activeIndex() const;

    void viewDidLoad() override;
    void reloadData();
    void enablePageController();
    void disablePageController();

    core::Ref<ui::ViewController> viewControllerBeforeViewController(ui::PageViewController& pageViewController,
                                                                     ui::ViewController& viewController) override;
    core::Ref<ui::ViewController> viewControllerAfterViewController(ui::PageViewController& pageViewController,
                                                                    ui::ViewController& viewController) override;
    void didFinishAnimating(ui::PageViewController& pageViewController, bool finished,
                            const std::vector<core::Ref<ui::ViewController>>& previousViewControllers,
                            bool completed) override;

private:
    std::optional<std::size_t> indexOf(const ui::ViewController* page) const;
    void setPagingEnabled(bool enabled);

    core::Ref<BCInstancesArrayController> instances_;
    std::vector<core::Ref<BCInstanceViewController>> pages_;
    core::Ref<BCInstanceViewController> active_;
    core::Ref<ui::PageViewController> pageViewController_;
    std::vector<core::NotificationCenter::Token> tokens_;
};
