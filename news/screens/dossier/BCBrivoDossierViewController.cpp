/*
 * Wraps BCDossierViewController as a child and answers its delegate calls. A tapped article goes
 * to openArticle_, and the page it makes is pushed. A subscribe toggle runs at once for a
 * signed-in reader; otherwise a login screen is presented, with this wrapper as its delegate.
 */
#include "news/screens/dossier/BCBrivoDossierViewController.h"

#include "news/screens/base/BCBrivoKitBundle.h"
#include "news/services/model/BCUser.h"
#include "platform/core/diagnostics/Log.h"
#include "platform/ui/controllers/ChildEmbedding.h"
#include "platform/ui/controllers/NavigationController.h"

CORE_DEFINE_CLASS(BCBrivoDossierViewController, BCBaseViewController)

core::Ref<BCBrivoDossierViewController> BCBrivoDossierViewController::initWithDossier(
    std::string dossierIdentifier, core::Ref<BCInstance> instance, BCKitScreens::ArticleMaker openArticle) {
    auto wrapper = std::make_shared<BCBrivoDossierViewController>();
    wrapper->instance_ = instance;
    wrapper->openArticle_ = std::move(openArticle);
    wrapper->dossier_ = BCDossierViewController::initWithDossier(std::move(dossierIdentifier), std::move(instance));
    // The child and its delegate are set at creation, before any view loads, so viewDidLoad only
    // has to embed the child.
    wrapper->dossier_->setDelegate(std::static_pointer_cast<BCBrivoDossierViewController>(wrapper->ref()));
    return wrapper;
}

void BCBrivoDossierViewController::viewDidLoad() {
    BCBaseViewController::viewDidLoad();
    setTitle(BCKitLocalizedString("Dossier"));
    setupBackBarButtonItem();
    ui::embedChildViewController(*this, dossier_, contentContainerView_.get());
    // A footer height of zero leaves the whole page to the dossier.
    footerHeightLayoutConstraint_->setConstant(0);
}

void BCBrivoDossierViewController::didSelectArticle(BCDossierViewController&, const core::Ref<BCArticle>& article) {
    // Without a maker, taps on articles are ignored.
    if (!openArticle_) return;
    auto page = openArticle_(article);
    // Pushes only when there is both a navigation controller and a page.
    if (auto* navigation = navigationController(); navigation && page) navigation->pushViewController(page, true);
}

void BCBrivoDossierViewController::handleSubscribeToDossierToggle(BCDossierViewController&,
                                                                  const core::Ref<BCDossier>& dossier) {
    if (BCUser::currentUser()) {
        // A signed-in reader toggles at once. Otherwise the login is shown, and the toggle is not
        // retried here once it closes.
        dossier_->subscribeToDossierToggle(dossier);
        return;
    }
    auto login = BCBrivoLoginViewController::initFromInstance(instance_);
    login->setDelegate(std::dynamic_pointer_cast<BCBrivoLoginViewControllerDelegate>(ref()));
    presentViewController(login, true);
}
