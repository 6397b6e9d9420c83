#include "news/screens/account/BCBrivoChangePasswordViewController.h"

#include "news/screens/base/BCBrivoKitBundle.h"
#include "platform/ui/controllers/ChildEmbedding.h"
#include "platform/ui/controllers/NavigationController.h"

CORE_DEFINE_CLASS(BCBrivoChangePasswordViewController, BCBaseViewController)

core::Ref<BCBrivoChangePasswordViewController> BCBrivoChangePasswordViewController::initWithInstance(
    core::Ref<BCInstance> instance) {
    auto wrapper = std::make_shared<BCBrivoChangePasswordViewController>();
    wrapper->instance_ = instance;
    wrapper->form_ = BCChangePasswordViewController::initWithInstance(std::move(instance));
    wrapper->form_->setDelegate(std::static_pointer_cast<BCBrivoChangePasswordViewController>(wrapper->ref()));
    return wrapper;
}

void BCBrivoChangePasswordViewController::viewDidLoad() {
    BCBaseViewController::viewDidLoad();
    setTitle(BCKitLocalizedString("Paramètres"));
    setupBackBarButtonItem();
    ui::embedChildViewController(*this, form_, contentContainerView_.get());
    // The kit has no footer player: the footer takes no height.
    footerHeightLayoutConstraint_->setConstant(0);
}

void BCBrivoChangePasswordViewController::didCancel(BCChangePasswordViewController&) {
    if (auto* navigation = navigationController()) navigation->popViewController(true);
}

void BCBrivoChangePasswordViewController::didChangePassword(BCChangePasswordViewController&) {
    if (auto* navigation = navigationController()) navigation->popViewController(true);
}
