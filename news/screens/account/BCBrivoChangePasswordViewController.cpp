/*
 * Builds the settings wrapper around the change form, and pops it off the navigation stack when
 * the form reports a change or a cancel.
 */
#include "news/screens/account/BCBrivoChangePasswordViewController.h"

#include "news/screens/base/BCBrivoKitBundle.h"
#include "platform/ui/controllers/NavigationController.h"

CORE_DEFINE_CLASS(BCBrivoChangePasswordViewController, BCBaseViewController)

core::Ref<BCBrivoChangePasswordViewController> BCBrivoChangePasswordViewController::initWithInstance(
    core::Ref<BCInstance> instance) {
    // The form's own initWithInstance is handed to make as the maker of the embedded form.
    return make<BCBrivoChangePasswordViewController>(std::move(instance),
                                                     &BCChangePasswordViewController::initWithInstance);
}

void BCBrivoChangePasswordViewController::viewDidLoad() {
    BCBaseViewController::viewDidLoad();
    setTitle(BCKitLocalizedString("Paramètres"));
    setupBackBarButtonItem();
    // Unlike the login and reset wrappers, the form goes into the container outlet, not over the
    // whole root view.
    embedScreen(contentContainerView_.get());
    // The kit has no footer player: the footer takes no height.
    footerHeightLayoutConstraint_->setConstant(0);
}

void BCBrivoChangePasswordViewController::didCancel(BCChangePasswordViewController&) {
    // Both outcomes pop the wrapper; without a navigation controller nothing happens.
    if (auto* navigation = navigationController()) navigation->popViewController(true);
}

void BCBrivoChangePasswordViewController::didChangePassword(BCChangePasswordViewController&) {
    if (auto* navigation = navigationController()) navigation->popViewController(true);
}
