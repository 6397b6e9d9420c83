#include "radio/screens/account/KRSettingsViewController.h"

#include "platform/core/files/Bundle.h"
#include "platform/ui/controllers/ChildEmbedding.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "radio/screens/account/KRChangePasswordViewController.h"
#include "radio/screens/player/KRRadioPlayerViewController.h"

CORE_DEFINE_CLASS(KRSettingsViewController, KRBaseViewController)

core::Ref<KRSettingsViewController> KRSettingsViewController::initWithInstance(
    core::Ref<BCInstance> instance, const KRScreenDependencies& dependencies) {
    auto screen = std::make_shared<KRSettingsViewController>();
    screen->dependencies_ = dependencies.checked();
    screen->instance_ = instance;
    screen->settings_ = BCSettingsViewController::initWithInstance(std::move(instance));
    screen->settings_->setDelegate(screen);
    return screen;
}

KRSettingsViewController::~KRSettingsViewController() {
    if (settings_) settings_->setDelegate({});
}

void KRSettingsViewController::viewDidLoad() {
    KRBaseViewController::viewDidLoad();
    navigationItem()->setTitle(core::Bundle::mainBundle()->localizedString("PARAMÈTRES", "", "Localizable"));
    setupBackBarButtonItem();
    ui::embedChildViewController(*this, settings_, contentContainerView().get());
    player_ = KRRadioPlayerViewController::embedFooter(*this, footerContainerView().get(),
                                                       dependencies_.radioPlayerController);
}

void KRSettingsViewController::didSelectChangePassword(BCSettingsViewController&) {
    if (auto navigation = navigationController())
        navigation->pushViewController(KRChangePasswordViewController::initWithInstance(instance_, dependencies_),
                                       true);
}
