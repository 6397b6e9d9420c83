/*
 * Builds the kit's settings page around an embedded BCSettingsViewController and answers that
 * screen's change-password request by pushing the kit's change-password page onto the current
 * navigation stack, sharing the same instance.
 */
#include "news/screens/settings/BCBrivoSettingsViewController.h"

#include "news/screens/account/BCBrivoChangePasswordViewController.h"
#include "news/screens/account/BCBrivoLoginViewController.h"
#include "news/screens/base/BCBrivoKitBundle.h"
#include "platform/ui/controllers/NavigationController.h"

CORE_DEFINE_CLASS(BCBrivoSettingsViewController, BCBaseViewController)

core::Ref<BCBrivoSettingsViewController> BCBrivoSettingsViewController::initWithInstance(
    core::Ref<BCInstance> instance) {
    // The page template gets the instance together with the settings screen's factory, from which
    // the embedded screen is made.
    return make<BCBrivoSettingsViewController>(std::move(instance), &BCSettingsViewController::initWithInstance);
}

void BCBrivoSettingsViewController::viewDidLoad() {
    BCBaseViewController::viewDidLoad();
    setTitle(BCKitLocalizedString("Paramètres"));
    setupBackBarButtonItem();
    embedScreen(contentContainerView_.get());
    // Setting the footer height to zero after embedding leaves the footer container with no room
    // on the page.
    footerHeightLayoutConstraint_->setConstant(0);
}

void BCBrivoSettingsViewController::didSelectChangePassword(BCSettingsViewController&) {
    // Nothing is pushed when the page is not inside a navigation controller.
    if (auto* navigation = navigationController())
        navigation->pushViewController(BCBrivoChangePasswordViewController::initWithInstance(instance_), true);
}
