#pragma once
// BCInstanceViewController: one page of the kit's home pager: a
// BCMenuNavigationController whose root is the instance's article-list page
// (BCBrivoListArticlesViewController), with the menu button on the left of
// the bar and the instance's colour on the bar. Horizontal paging is on
// while the list shows and off while a deeper screen is pushed.

#include "news/screens/articles/BCBrivoListArticlesViewController.h"
#include "news/screens/base/BCBaseViewController.h"
#include "news/screens/shell/BCMenuNavigationController.h"
#include "news/services/model/BCInstance.h"

class BCInstanceViewController : public BCBaseViewController, public ui::NavigationControllerDelegate {
    CORE_OBJECT(BCInstanceViewController)
public:
    static core::Ref<BCInstanceViewController> initWithInstance(core::Ref<BCInstance> instance);
    BCInstanceViewController() = default;

    const core::Ref<BCInstance>& instance() const { return instance_; }
    const core::Ref<BCMenuNavigationController>& menuNavigationController();
    const core::Ref<BCBrivoListArticlesViewController>& listArticlesViewController();

    void viewDidLoad() override;
    // Sends enablePageController (yes) or disablePageController (no) to the
    // first parent upwards that answers it (the home pager).
    void enablePageController(bool enable);
    // Shows the air side menu from the page's container.
    void toggleMenu(core::Object* sender);

    void willShowViewController(ui::NavigationController& navigationController, ui::ViewController& viewController,
                                bool animated) override;
    void didShowViewController(ui::NavigationController& navigationController, ui::ViewController& viewController,
                               bool animated) override;

private:
    core::Ref<BCInstance> instance_;
    core::Ref<BCMenuNavigationController> navigation_;
    core::Ref<BCBrivoListArticlesViewController> list_;
};
