/*
 * Wraps the news kit's dossier page for the radio. The factory builds the kit page and makes this
 * screen its delegate; viewDidLoad embeds the page in the content container and a footer player in
 * the footer container; each appearance sends a page tag. A tapped article pushes the radio's
 * article page with the same dependencies. A follow toggle goes through kr_withNewsUser, so it
 * reaches the kit page only when a reader is already signed in.
 */
#include "radio/screens/news/KRDossierViewController.h"

#include "news/services/model/BCArticle.h"
#include "news/services/model/BCDossier.h"
#include "platform/core/files/Bundle.h"
#include "platform/ui/controllers/ChildEmbedding.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "radio/core/tagging/ATInternetController.h"
#include "radio/screens/news/KRDetailsArticleViewController.h"
#include "radio/screens/account/KRNewsLogin.h"
#include "radio/screens/player/KRRadioPlayerViewController.h"

CORE_DEFINE_CLASS(KRDossierViewController, KRBaseViewController)

core::Ref<KRDossierViewController> KRDossierViewController::initWithDossier(std::string dossierIdentifier,
                                                                            const core::Ref<BCInstance>& instance,
                                                                            const KRScreenDependencies& dependencies) {
    auto screen = std::make_shared<KRDossierViewController>();
    // The dependencies are kept as checked() returns them and handed on to every article page and
    // to the footer player.
    screen->dependencies_ = dependencies.checked();
    screen->instance_ = instance;
    screen->page_ = BCDossierViewController::initWithDossier(std::move(dossierIdentifier), instance);
    // The kit page reports taps and follow toggles back here; the destructor clears this link.
    screen->page_->setDelegate(screen);
    return screen;
}

KRDossierViewController::~KRDossierViewController() {
    // The kit page is shared and can outlive this screen, so it must stop calling back into a
    // destroyed delegate.
    if (page_) page_->setDelegate({});
}

void KRDossierViewController::viewDidLoad() {
    KRBaseViewController::viewDidLoad();
    navigationItem()->setTitle(core::Bundle::mainBundle()->localizedString("DOSSIER", "", "Localizable"));
    setupBackBarButtonItem();
    page_->setDelegate(std::static_pointer_cast<KRDossierViewController>(shared_from_this()));
    // The kit page fills the content outlet and the player fills the footer outlet, so both
    // outlets must be loaded by now.
    ui::embedChildViewController(*this, page_, contentContainerView().get());
    // player_ keeps the footer so trackPlayerViewController can answer it; it plays through the
    // player controller held in the dependencies.
    player_ = KRRadioPlayerViewController::embedFooter(*this, footerContainerView().get(),
                                                       dependencies_.radioPlayerController);
}

void KRDossierViewController::viewWillAppear(bool animated) {
    KRBaseViewController::viewWillAppear(animated);
    std::make_shared<ATInternetController>()->markPage("details_dossier", "7");
}

void KRDossierViewController::didSelectArticle(BCDossierViewController&, const core::Ref<BCArticle>& article) {
    // A null article is ignored, and with no navigation controller nothing is pushed.
    if (!article) return;
    if (auto navigation = navigationController())
        navigation->pushViewController(KRDetailsArticleViewController::initWithArticle(article, dependencies_), true);
}

void KRDossierViewController::handleSubscribeToDossierToggle(BCDossierViewController&,
                                                             const core::Ref<BCDossier>& dossier) {
    // The continuation holds only a weak pointer, so a pending toggle never keeps the screen
    // alive; if the screen is gone, the toggle is dropped.
    std::weak_ptr<KRDossierViewController> weak = std::static_pointer_cast<KRDossierViewController>(shared_from_this());
    // When a reader is signed in, the lambda runs at once; otherwise only the login request is
    // made and this call applies no toggle.
    kr_withNewsUser(*this, instance_, weak, [weak, dossier] {
        if (auto self = weak.lock()) self->page_->subscribeToDossierToggle(dossier);
    });
}

void KRDossierViewController::loginViewControllerDidLogin(KRLoginViewController&, const core::Ref<BCUser>&) {
    // A login or a cancel only dismisses the presented screen; the toggle that asked for the login
    // is not replayed.
    dismissViewController(true);
}

void KRDossierViewController::loginViewControllerDidCancel(KRLoginViewController&) { dismissViewController(true); }
