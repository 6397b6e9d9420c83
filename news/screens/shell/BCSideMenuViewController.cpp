/*
 * create puts the home pager in the centre and makes the container its own side menu delegate. The
 * left menu is made on first request, and when the view loads it takes the container as its
 * delegate. Before the menu shows, the container copies the pager's selected instance and that
 * instance's active thema into the menu and reloads it. The status bar hides once the menu is
 * shown and returns once it is hidden. A chosen thema is applied only after the centre view is
 * back, while a chosen instance reaches the pager first.
 */
#include "news/screens/shell/BCSideMenuViewController.h"

#include "news/screens/base/BCBrivoKitBundle.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/core/Application.h"

CORE_DEFINE_CLASS(BCSideMenuViewController, HSAirSideMenuViewController)

core::Ref<BCSideMenuViewController> BCSideMenuViewController::create() {
    auto container = std::make_shared<BCSideMenuViewController>();
    container->home_ = BCHomePageViewController::create();
    container->bringCenterViewControllerToTop(container->home_);
    container->setDelegate(std::static_pointer_cast<BCSideMenuViewController>(container->ref()));
    return container;
}

const core::Ref<BCLeftSideMenuViewController>& BCSideMenuViewController::leftSideMenuViewController() {
    // Made on first use, so leftViewController, viewDidLoad and the delegate hooks all get the
    // same menu.
    if (!menu_) menu_ = BCLeftSideMenuViewController::create();
    return menu_;
}

void BCSideMenuViewController::viewDidLoad() {
    HSAirSideMenuViewController::viewDidLoad();
    auto backdrop = std::make_shared<ui::ImageView>(BCKitImageNamed("Light.png"));
    backdrop->setContentMode(ui::ContentMode::ScaleAspectFill);
    backdrop->setClipsToBounds(true);
    backdrop->setFrame(view()->bounds());
    setBackgroundView(backdrop);
    // Shows the status bar without animation as the root's view loads.
    ui::Application::sharedApplication()->setStatusBarHidden(false);
    leftSideMenuViewController()->setDelegate(std::static_pointer_cast<BCSideMenuViewController>(ref()));
}

void BCSideMenuViewController::willShowLeftViewController(HSAirSideMenuViewController&, ui::ViewController*,
                                                          ui::ViewController*) {
    const auto& menu = leftSideMenuViewController();
    auto instance = home_->selectedInstance();
    menu->setSelectedInstance(instance);
    // With no selected instance, the menu gets no thema either.
    menu->setSelectedThema(instance ? instance->activeThema() : nullptr);
    menu->reloadData();
}

void BCSideMenuViewController::didShowLeftViewController(HSAirSideMenuViewController&, ui::ViewController*,
                                                         ui::ViewController*) {
    ui::Application::sharedApplication()->setStatusBarHidden(true, true);
}

void BCSideMenuViewController::didHideLeftViewController(HSAirSideMenuViewController&, ui::ViewController*) {
    ui::Application::sharedApplication()->setStatusBarHidden(false, true);
}

void BCSideMenuViewController::didSelectThema(BCLeftSideMenuViewController&, const core::Ref<BCThema>& thema) {
    // The thema is captured and set only once the centre view is back. A null thema, or one
    // without an instance, changes nothing.
    showCenterViewOnComplete([thema] {
        if (!thema) return;
        if (auto instance = thema->instance()) instance->setActiveThema(thema);
    });
}

void BCSideMenuViewController::didSelectInstance(BCLeftSideMenuViewController&, const core::Ref<BCInstance>& instance) {
    home_->setSelectedInstance(instance);
    // The empty block still brings the centre view back; the pager has already moved to the
    // instance.
    showCenterViewOnComplete([] {});
}
