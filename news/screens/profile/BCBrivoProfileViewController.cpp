/*
 * Wraps the shared profile page in the kit's own screen. It builds the profile and its header,
 * then makes itself the profile's delegate and data source and the header's delegate. Once the
 * view loads, it embeds the profile in its content container. It answers the profile's requests
 * for a header, for a chosen dossier and for the header's profile button. A chosen dossier opens
 * as the kit's dossier page, with this screen's instance and article maker. The destructor clears
 * every link it set on both children.
 */
#include "news/screens/profile/BCBrivoProfileViewController.h"

#include "news/screens/base/BCBarButtonItems.h"
#include "news/screens/base/BCBrivoKitBundle.h"
#include "news/screens/dossier/BCBrivoDossierViewController.h"
#include "news/screens/settings/BCBrivoSettingsViewController.h"
#include "news/services/model/BCDossier.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/ui/controllers/ChildEmbedding.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/core/Action.h"

CORE_DEFINE_CLASS(BCBrivoProfileViewController, BCBaseViewController,
                  [](core::ClassBuilder<BCBrivoProfileViewController>& c) {
                      using C = BCBrivoProfileViewController;
                      ui::registerAction(c, "showSettings:", &C::showSettings);
                  })

core::Ref<BCBrivoProfileViewController> BCBrivoProfileViewController::initWithUser(
    core::Ref<BCUser> user, core::Ref<BCInstance> instance, BCKitScreens::ArticleMaker openArticle) {
    auto wrapper = std::make_shared<BCBrivoProfileViewController>();
    wrapper->user_ = user;
    wrapper->instance_ = instance;
    wrapper->openArticle_ = std::move(openArticle);
    wrapper->profile_ = BCProfileViewController::initWithUser(user, instance);
    // The wrapper's own handle from ref(), cast to its class, is what the children take as
    // delegate and data source.
    auto self = std::static_pointer_cast<BCBrivoProfileViewController>(wrapper->ref());
    wrapper->profile_->setDelegate(self);
    wrapper->profile_->setDataSource(self);
    wrapper->header_ = BCProfileHeaderViewController::create();
    wrapper->header_->setDelegate(self);
    // A null user is wrapped as well. The header's viewDidLoad reads this content to choose
    // between its connected and not-connected states, so it has to be set before that view loads.
    wrapper->header_->userObjectController()->setContent(core::Value(std::static_pointer_cast<core::Object>(user)));
    return wrapper;
}

BCBrivoProfileViewController::~BCBrivoProfileViewController() {
    if (profile_) {
        profile_->setDataSource({});
        profile_->setDelegate({});
    }
    if (header_) header_->setDelegate({});
}

void BCBrivoProfileViewController::viewDidLoad() {
    BCBaseViewController::viewDidLoad();
    setTitle(BCKitLocalizedString("Profil"));
    setupBackBarButtonItem();
    navigationItem()->setRightBarButtonItem(barButtonItemWithImageNamed("btn_settings.png", ref(), "showSettings:"));
    // The profile goes into the content container, which comes from the interface file; this is
    // why the embedding waits for viewDidLoad.
    ui::embedChildViewController(*this, profile_, contentContainerView_.get());
    footerHeightLayoutConstraint_->setConstant(0);
}

void BCBrivoProfileViewController::showSettings(core::Object*) {
    if (auto* navigation = navigationController())
        navigation->pushViewController(BCBrivoSettingsViewController::initWithInstance(instance_), true);
}

core::Ref<ui::ViewController> BCBrivoProfileViewController::headerViewControllerForProfileViewController(
    BCProfileViewController&) {
    return header_;
}

void BCBrivoProfileViewController::didSelectDossier(BCProfileViewController&, const core::Ref<BCDossier>& dossier) {
    // A null dossier is ignored, and without a navigation controller nothing is pushed.
    if (!dossier) return;
    if (auto* navigation = navigationController())
        navigation->pushViewController(
            BCBrivoDossierViewController::initWithDossier(dossier->identifier(), instance_, openArticle_), true);
}

void BCBrivoProfileViewController::didTapProfileButton(BCProfileHeaderViewController&, ui::Button*) {
    // The stack is popped to its root without animation, then GoToMyInstanceNotification is posted
    // with this screen as its sender.
    if (auto* navigation = navigationController()) navigation->popToRootViewController(false);
    core::NotificationCenter::defaultCenter().post(GoToMyInstanceNotification, this);
}
