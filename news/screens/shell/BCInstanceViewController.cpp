/*
 * Builds one page of the home pager around a lazily made navigation stack whose root is the
 * instance's article list. viewDidLoad embeds that stack, puts the menu button on the list's bar
 * and tints the bar. As the stack's delegate, the page hears of each screen shown and turns the
 * pager's swiping on only when the article list is on top, reaching the pager by walking up its
 * parents to the BCHomePageViewController.
 */
#include "news/screens/shell/BCInstanceViewController.h"

#include "news/screens/airmenu/HSAirSideMenuViewController.h"
#include "news/screens/base/BCBarButtonItems.h"
#include "news/screens/shell/BCHomePageViewController.h"
#include "news/screens/shell/BCShellScreens.h"
#include "news/services/resources/BCColors.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/core/Action.h"

CORE_DEFINE_CLASS(BCInstanceViewController, BCBaseViewController, [](core::ClassBuilder<BCInstanceViewController>& c) {
    // Registers toggleMenu: under the selector name that the menu button sends.
    ui::registerAction(c, "toggleMenu:", &BCInstanceViewController::toggleMenu);
})

core::Ref<BCInstanceViewController> BCInstanceViewController::initWithInstance(core::Ref<BCInstance> instance) {
    auto page = std::make_shared<BCInstanceViewController>();
    page->instance_ = std::move(instance);
    return page;
}

const core::Ref<BCBrivoListArticlesViewController>& BCInstanceViewController::listArticlesViewController() {
    // Made on first use and kept, so the navigation stack's root and the page that gets the menu
    // button are the same list.
    if (!list_) list_ = BCBrivoListArticlesViewController::initWithInstance(instance_, BCShellScreens());
    return list_;
}

const core::Ref<BCMenuNavigationController>& BCInstanceViewController::menuNavigationController() {
    if (!navigation_) {
        navigation_ = std::make_shared<BCMenuNavigationController>(listArticlesViewController());
        // The page is the stack's delegate, which is how willShow and didShow reach it.
        navigation_->setDelegate(std::dynamic_pointer_cast<ui::NavigationControllerDelegate>(ref()));
    }
    return navigation_;
}

void BCInstanceViewController::viewDidLoad() {
    BCBaseViewController::viewDidLoad();
    view()->setBackgroundColor(bc_menuBackgroundColor());
    const auto& navigation = menuNavigationController();
    addChildViewController(navigation);
    navigation->didMoveToParentViewController(this);
    navigation->view()->setFrame(view()->frame());
    navigation->view()->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    view()->addSubview(navigation->view());
    // No target: the tap travels up the responder chain to this page.
    listArticlesViewController()->navigationItem()->setLeftBarButtonItem(
        barButtonItemWithImageNamed("btn_menu.png", nullptr, "toggleMenu:"));
    auto ambient = instance_ ? instance_->systemAmbientColor() : std::nullopt;
    // The instance's ambient colour wins, then the app colour, then the background colour; a page
    // without an instance takes the app colour or the background.
    navigation->navigationBar()->setBarTintColor(ambient.value_or(bc_brivoAppColor().value_or(bc_backgroundColor())));
}

void BCInstanceViewController::enablePageController(bool enable) {
    // Stops at the first BCHomePageViewController upwards; outside a pager nothing happens.
    for (ui::ViewController* parent = parentViewController(); parent; parent = parent->parentViewController()) {
        if (auto* pager = dynamic_cast<BCHomePageViewController*>(parent)) {
            if (enable)
                pager->enablePageController();
            else
                pager->disablePageController();
            return;
        }
    }
}

void BCInstanceViewController::toggleMenu(core::Object*) {
    if (auto* container = airViewController(*this))
        container->showLeftViewFromViewController(container->centerViewController().get(), nullptr);
}

void BCInstanceViewController::willShowViewController(ui::NavigationController&, ui::ViewController& viewController,
                                                      bool) {
    // Any screen other than the article list, such as an article pushed on top, turns paging off;
    // going back to the list turns it on again.
    enablePageController(dynamic_cast<BCBrivoListArticlesViewController*>(&viewController) != nullptr);
}

void BCInstanceViewController::didShowViewController(ui::NavigationController&, ui::ViewController& viewController,
                                                     bool) {
    enablePageController(dynamic_cast<BCBrivoListArticlesViewController*>(&viewController) != nullptr);
}
