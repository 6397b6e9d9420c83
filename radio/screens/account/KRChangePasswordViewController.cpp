/*
 * Wraps the news kit's change-password form in the radio's base screen: initWithInstance builds
 * the kit screen and keeps the checked dependencies, viewDidLoad embeds that form above the footer
 * player, and both delegate answers pop the screen.
 */
#include "radio/screens/account/KRChangePasswordViewController.h"

#include "platform/core/files/Bundle.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "radio/screens/player/KRRadioPlayerViewController.h"

CORE_DEFINE_CLASS(KRChangePasswordViewController, KRBaseViewController)

core::Ref<KRChangePasswordViewController> KRChangePasswordViewController::initWithInstance(
    core::Ref<BCInstance> instance, const KRScreenDependencies& dependencies) {
    auto screen =
        make<KRChangePasswordViewController>(std::move(instance), &BCChangePasswordViewController::initWithInstance);
    // Kept for viewDidLoad, which hands their player controller to the footer.
    screen->dependencies_ = dependencies.checked();
    return screen;
}

void KRChangePasswordViewController::viewDidLoad() {
    KRBaseViewController::viewDidLoad();
    navigationItem()->setTitle(core::Bundle::mainBundle()->localizedString("MON MOT DE PASSE", "", "Localizable"));
    setupBackBarButtonItem();
    // The kit's form fills the content container; the player goes in the footer below it.
    embedScreen(contentContainerView().get());
    player_ = KRRadioPlayerViewController::embedFooter(*this, footerContainerView().get(),
                                                       dependencies_.radioPlayerController);
}

void KRChangePasswordViewController::didCancel(BCChangePasswordViewController&) {
    // Off a navigation stack, a cancel or a change does nothing.
    if (auto navigation = navigationController()) navigation->popViewController(true);
}

void KRChangePasswordViewController::didChangePassword(BCChangePasswordViewController&) {
    if (auto navigation = navigationController()) navigation->popViewController(true);
}
