/*
 * Wraps the news kit's settings screen in a radio page with a title, a back button and a footer
 * player. It answers the kit's change-password request by pushing the radio's change-password page
 * with the same instance and dependencies.
 */
#include "radio/screens/account/KRSettingsViewController.h"

#include "platform/core/files/Bundle.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "radio/screens/account/KRChangePasswordViewController.h"
#include "radio/screens/player/KRRadioPlayerViewController.h"

CORE_DEFINE_CLASS(KRSettingsViewController, KRBaseViewController)

core::Ref<KRSettingsViewController> KRSettingsViewController::initWithInstance(
    core::Ref<BCInstance> instance, const KRScreenDependencies& dependencies) {
    auto screen = make<KRSettingsViewController>(std::move(instance), &BCSettingsViewController::initWithInstance);
    // The dependencies are checked once here, and both the footer player and the change-password
    // page use this stored copy.
    screen->dependencies_ = dependencies.checked();
    return screen;
}

void KRSettingsViewController::viewDidLoad() {
    KRBaseViewController::viewDidLoad();
    navigationItem()->setTitle(core::Bundle::mainBundle()->localizedString("PARAMÈTRES", "", "Localizable"));
    setupBackBarButtonItem();
    // Unlike the login pages, the kit's screen goes into the content container, which leaves the
    // footer for the player.
    embedScreen(contentContainerView().get());
    player_ = KRRadioPlayerViewController::embedFooter(*this, footerContainerView().get(),
                                                       dependencies_.radioPlayerController);
}

void KRSettingsViewController::didSelectChangePassword(BCSettingsViewController&) {
    if (auto navigation = navigationController())
        navigation->pushViewController(KRChangePasswordViewController::initWithInstance(instance_, dependencies_),
                                       true);
}
