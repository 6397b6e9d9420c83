/*
 * Builds the radio's profile page around the news kit's profile and header screens, and is their
 * delegate and data source and the delegate of any login it presents. The factory wires these
 * children and subscribes to the client's login and logout notifications. Each notification calls
 * sessionDidChange, which refreshes the stored reader, the settings button and the membership
 * line. Before the view loads, those refreshes change only the stored reader, and viewDidLoad then
 * applies the current state once.
 */
#include "radio/screens/account/KRProfileViewController.h"

#include "news/services/model/BCDossier.h"
#include "news/services/model/BCUser.h"
#include "news/services/service/BCClient.h"
#include "platform/core/diagnostics/Assert.h"
#include "platform/core/files/Bundle.h"
#include "platform/ui/controllers/ChildEmbedding.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/core/Action.h"
#include "radio/screens/account/KRSettingsViewController.h"
#include "radio/screens/base/KRBarButtonItem.h"
#include "radio/screens/account/KRNewsLogin.h"
#include "radio/screens/player/KRRadioPlayerViewController.h"
#include "radio/screens/base/KRLocalized.h"

CORE_DEFINE_CLASS(KRProfileViewController, KRBaseViewController, [](core::ClassBuilder<KRProfileViewController>& c) {
    using C = KRProfileViewController;
    // Binds the selector name used by the settings bar button to showSettings.
    ui::registerAction(c, "showSettings:", &C::showSettings);
})

core::Ref<KRProfileViewController> KRProfileViewController::initWithUser(core::Ref<BCUser> user,
                                                                         core::Ref<BCInstance> instance,
                                                                         DossierPage dossierPage,
                                                                         const KRScreenDependencies& dependencies) {
    // didSelectDossier calls dossierPage_ without checking it, so a missing one is caught here at
    // construction.
    CORE_ASSERT(dossierPage, "a profile needs the dossier page it opens");
    auto screen = std::make_shared<KRProfileViewController>();
    screen->dependencies_ = dependencies.checked();
    screen->dossierPage_ = std::move(dossierPage);
    screen->user_ = user;
    screen->instance_ = instance;
    screen->profile_ = BCProfileViewController::initWithUser(user, instance);
    screen->profile_->setDelegate(screen);
    screen->profile_->setDataSource(screen);
    screen->header_ = BCProfileHeaderViewController::create();
    // The header is bound to the reader passed in, and sessionDidChange later replaces user_ but
    // not this content.
    screen->header_->userObjectController()->setContent(core::Value(user));
    screen->header_->setDelegate(screen);
    // The settings button follows the session.
    auto& center = core::NotificationCenter::defaultCenter();
    // The observers capture a weak pointer, so a notification that arrives after the page is gone
    // does nothing. Both subscriptions take only notifications sent by the shared client.
    std::weak_ptr<KRProfileViewController> weak = screen;
    for (const char* name : {BCClientDidLoginNotification, BCClientDidLogoutNotification})
        screen->tokens_.push_back(center.addObserver(name, BCClient::sharedClient().get(), [weak](const auto&) {
            if (auto self = weak.lock()) self->sessionDidChange();
        }));
    return screen;
}

KRProfileViewController::~KRProfileViewController() {
    // The tokens are removed and the children's delegate and data source cleared, so they stop
    // calling into this page once it is destroyed.
    for (auto token : tokens_) core::NotificationCenter::defaultCenter().removeObserver(token);
    if (profile_) {
        profile_->setDataSource({});
        profile_->setDelegate({});
    }
    if (header_) header_->setDelegate({});
}

void KRProfileViewController::viewDidLoad() {
    KRBaseViewController::viewDidLoad();
    navigationItem()->setTitle(localized("PROFIL"));
    setupBackBarButtonItem();
    // The button must exist before updateSettingsButton runs, because that method returns early
    // while the button is null.
    settingsButton_ =
        KRBarButtonItem::barButtonItemWithImageNamed("btn_settings.png", shared_from_this(), "showSettings:");
    updateSettingsButton();
    ui::embedChildViewController(*this, profile_, contentContainerView().get());
    // Loading the header's view first gives showMembership and the title changes below its outlets
    // to work on.
    header_->loadViewIfNeeded();
    showMembership();
    if (auto button = header_->notConnectedButton())
        button->setTitle(localized("à Kestrel Radio"), ui::ControlStateNormal);
    if (auto label = header_->notConnectedTitleHeaderLabel()) label->setText(localized("Connectez-vous"));
    // The footer player uses the controller from the checked dependencies, the same one that is
    // handed on to settings.
    player_ = KRRadioPlayerViewController::embedFooter(*this, footerContainerView().get(),
                                                       dependencies_.radioPlayerController);
}

core::Ref<ui::ViewController> KRProfileViewController::headerViewControllerForProfileViewController(
    BCProfileViewController&) {
    return header_;
}

void KRProfileViewController::updateSettingsButton() {
    if (!isViewLoaded() || !settingsButton_) return;
    if (BCUser::currentUser())
        navigationItem()->setRightBarButtonItems({settingsButton_});
    else
        navigationItem()->setRightBarButtonItems({});
}

void KRProfileViewController::sessionDidChange() {
    // user_ follows the session and becomes null after a logout, so the membership line is
    // cleared.
    user_ = BCUser::currentUser();
    updateSettingsButton();
    showMembership();
}

void KRProfileViewController::showMembership() {
    if (!isViewLoaded()) return;
    if (auto subtitle = header_->profileSubtitleButton())
        subtitle->setTitle(user_ ? user_->localizedMemberSince() : std::string(), ui::ControlStateNormal);
}

void KRProfileViewController::showSettings(core::Object*) {
    if (!BCUser::currentUser()) return;
    if (auto navigation = navigationController())
        navigation->pushViewController(KRSettingsViewController::initWithInstance(instance_, dependencies_), true);
}

void KRProfileViewController::didSelectDossier(BCProfileViewController&, const core::Ref<BCDossier>& dossier) {
    if (!dossier) return;
    if (auto navigation = navigationController())
        navigation->pushViewController(dossierPage_(dossier->identifier(), instance_), true);
}

void KRProfileViewController::didTapProfileButton(BCProfileHeaderViewController& header, ui::Button* button) {
    // "à Kestrel Radio", shown while nobody is signed in, leads to the login.
    if (button == nullptr || button != header.notConnectedButton().get() || BCUser::currentUser()) return;
    // This page becomes the login's delegate, so the two callbacks below dismiss the login.
    kr_presentLogin(*this, instance_, std::static_pointer_cast<KRProfileViewController>(shared_from_this()));
}

void KRProfileViewController::loginViewControllerDidLogin(KRLoginViewController&, const core::Ref<BCUser>&) {
    dismissViewController(true);
}

void KRProfileViewController::loginViewControllerDidCancel(KRLoginViewController&) { dismissViewController(true); }
