#include "news/screens/settings/BCBrivoSettingsViewController.h"

#include "news/screens/account/BCBrivoChangePasswordViewController.h"
#include "news/screens/account/BCBrivoLoginViewController.h"
#include "news/screens/base/BCBrivoKitBundle.h"
#include "platform/ui/controllers/ChildEmbedding.h"
#include "platform/ui/controllers/NavigationController.h"

CORE_DEFINE_CLASS(BCBrivoSettingsViewController, BCBaseViewController)

core::Ref<BCBrivoSettingsViewController> BCBrivoSettingsViewController::initWithInstance(
    core::Ref<BCInstance> instance) {
    auto wrapper = std::make_shared<BCBrivoSettingsViewController>();
    wrapper->instance_ = instance;
    wrapper->settings_ = BCSettingsViewController::initWithInstance(std::move(instance));
    wrapper->settings_->setDelegate(std::static_pointer_cast<BCBrivoSettingsViewController>(wrapper->ref()));
    return wrapper;
}

void BCBrivoSettingsViewController::viewDidLoad() {
    BCBaseViewController::viewDidLoad();
    setTitle(BCKitLocalizedString("Paramètres"));
    setupBackBarButtonItem();
    ui::embedChildViewController(*this, settings_, contentContainerView_.get());
    footerHeightLayoutConstraint_->setConstant(0);
}

void BCBrivoSettingsViewController::didSelectChangePassword(BCSettingsViewController&) {
    if (auto* navigation = navigationController())
        navigation->pushViewController(BCBrivoChangePasswordViewController::initWithInstance(instance_), true);
}
