/*
 * Shows the news kit's article list for one instance above the radio's footer player. Unlike the
 * dossier screen, the factory only stores the instance and the dependencies. The kit list is built
 * in viewDidLoad, so listArticlesViewController() answers null until the view has loaded. Each
 * appearance sends a page tag named after the instance, and a tapped article pushes the radio's
 * article page.
 */
#include "radio/screens/news/KRListArticlesViewController.h"

#include "news/services/model/BCArticle.h"
#include "news/services/model/BCInstance.h"
#include "platform/core/files/Bundle.h"
#include "platform/ui/controllers/ChildEmbedding.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "radio/core/tagging/ATInternetController.h"
#include "radio/screens/news/KRDetailsArticleViewController.h"
#include "radio/screens/player/KRRadioPlayerViewController.h"

CORE_DEFINE_CLASS(KRListArticlesViewController, KRBaseViewController)

core::Ref<KRListArticlesViewController> KRListArticlesViewController::initWithInstance(
    core::Ref<BCInstance> instance, const KRScreenDependencies& dependencies) {
    auto screen = std::make_shared<KRListArticlesViewController>();
    screen->instance_ = std::move(instance);
    screen->dependencies_ = dependencies.checked();
    return screen;
}

KRListArticlesViewController::~KRListArticlesViewController() {
    // The shared list may outlive this screen, so it must not keep calling a destroyed delegate.
    if (list_) list_->setDelegate({});
}

void KRListArticlesViewController::viewDidLoad() {
    KRBaseViewController::viewDidLoad();
    navigationItem()->setTitle(core::Bundle::mainBundle()->localizedString("LES ACTUALITES", "", "Localizable"));
    setupBackBarButtonItem();
    // The list is created here, after the outlets exist, and is embedded straight away;
    // shared_from_this works because the factory made this screen with make_shared.
    list_ = BCListArticlesViewController::initWithInstance(instance_);
    list_->setDelegate(std::static_pointer_cast<KRListArticlesViewController>(shared_from_this()));
    ui::embedChildViewController(*this, list_, contentContainerView().get());
    player_ = KRRadioPlayerViewController::embedFooter(*this, footerContainerView().get(),
                                                       dependencies_.radioPlayerController);
}

void KRListArticlesViewController::viewWillAppear(bool animated) {
    KRBaseViewController::viewWillAppear(animated);
    // A null instance gives an empty page name rather than a dereference.
    std::make_shared<ATInternetController>()->markPage(instance_ ? instance_->name() : std::string(), "7");
}

void KRListArticlesViewController::didSelectArticle(BCListArticlesViewController&,
                                                    const core::Ref<BCArticle>& article) {
    // A null article is ignored, and with no navigation controller nothing is pushed.
    if (!article) return;
    if (auto navigation = navigationController())
        navigation->pushViewController(KRDetailsArticleViewController::initWithArticle(article, dependencies_), true);
}
