#include "radio/screens/account/KRChangePasswordViewController.h"

#include "platform/core/files/Bundle.h"
#include "platform/ui/controllers/ChildEmbedding.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "radio/screens/player/KRRadioPlayerViewController.h"

CORE_DEFINE_CLASS(KRChangePasswordViewController, KRBaseViewController)

core::Ref<KRChangePasswordViewController> KRChangePasswordViewController::initWithInstance(
    core::Ref<BCInstance> instance, const KRScreenDependencies& dependencies) {
    auto screen = std::make_shared<KRChangePasswordViewController>();
    screen->dependencies_ = dependencies.checked();
    screen->instance_ = instance;
    screen->change_ = BCChangePasswordViewController::initWithInstance(std::move(instance));
    screen->change_->setDelegate(screen);
    return screen;
}

KRChangePasswordViewController::~KRChangePasswordViewController() {
    if (change_) change_->setDelegate({});
}

void KRChangePasswordViewController::viewDidLoad() {
    KRBaseViewController::viewDidLoad();
    navigationItem()->setTitle(core::Bundle::mainBundle()->localizedString("MON MOT DE PASSE", "", "Localizable"));
    setupBackBarButtonItem();
    ui::embedChildViewController(*this, change_, contentContainerView().get());
    player_ = KRRadioPlayerViewController::embedFooter(*this, footerContainerView().get(),
                                                       dependencies_.radioPlayerController);
}

void KRChangePasswordViewController::didCancel(BCChangePasswordViewController&) {
    if (auto navigation = navigationController()) navigation->popViewController(true);
}

void KRChangePasswordViewController::didChangePassword(BCChangePasswordViewController&) {
    if (auto navigation = navigationController()) navigation->popViewController(true);
}
