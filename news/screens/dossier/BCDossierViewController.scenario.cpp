// Dossier 501 of the server's first news instance (20 articles, in pages of
// 15): ready once its first page of articles is listed and its header's
// picture shown or its load over. A tapped article
// opens its page; the subscribe button follows or unfollows.
#include "news/screens/article/BCDetailsArticleViewController.h"
#include "news/screens/dossier/BCDossierViewController.h"
#include "news/screens/scenarios/BCSampleData.h"
#include "news/screens/scenarios/BCScenarioSupport.h"
#include "news/services/model/BCArticle.h"
#include "news/services/model/BCInstance.h"

namespace {

// The dossier page's host: a tapped article opens its page on the stack,
// a tap on the subscribe button follows or unfollows (the sample reader
// must be signed in for the server to accept it).
class DossierHost : public BCDossierViewControllerDelegate {
public:
    bool answersDidSelectArticle() const override { return true; }
    void didSelectArticle(BCDossierViewController& page, const core::Ref<BCArticle>& article) override {
        auto navigation = page.navigationController();
        if (!navigation || !article) return;
        auto details = BCDetailsArticleViewController::initWithArticle(article);
        navigation->pushViewController(details, true);
        details->setupBackBarButtonItem();
    }
    bool answersHandleSubscribeToDossierToggle() const override { return true; }
    void handleSubscribeToDossierToggle(BCDossierViewController& page, const core::Ref<BCDossier>& dossier) override {
        if (dossier) page.subscribeToDossierToggle(dossier);
    }

    std::weak_ptr<BCDossierViewController> shown;
};

const bool registered = scenarios::add({
    .name = "BCDossierViewController",
    .family = "news/dossier",
    .states = {"data", "error"},
    .help = "data: dossier 501 of the server's first news instance, 20 articles in pages of 15; error: asked of a "
            "refusing host",
    .make = [](const scenarios::Request& request, std::string*) -> scenarios::Scene {
        auto navigation = bcscenarios::inNewsNavigation();
        // The page's delegate is weak: the scene's check keeps it.
        auto host = std::make_shared<DossierHost>();
        std::weak_ptr<ui::NavigationController> weak = navigation;
        std::weak_ptr<DossierHost> weakHost = host;
        bool failing = request.state == "error";
        bcscenarios::withFirstInstance(request, [weak, weakHost, failing](core::Ref<BCInstance> instance) {
            auto nav = weak.lock();
            auto dossierHost = weakHost.lock();
            if (!nav || !dossierHost) return;
            // The dossier asked of a host that refuses the connection.
            if (failing) instance->setHostURL(core::URL::parse(scenarios::RefusingHostURL));
            auto page =
                BCDossierViewController::initWithDossier(std::to_string(bcscenarios::ManyArticlesDossier), instance);
            page->setDelegate(dossierHost);
            page->setTitle("Dossier");
            dossierHost->shown = page;
            nav->setViewControllers({page}, false);
        });
        return {navigation, [host, failing] {
                    auto page = host->shown.lock();
                    if (failing) return page && page->isViewLoaded() && page->state() == ui::ContentStateError;
                    if (!page || !page->isViewLoaded() || page->state() != ui::ContentStateData) return false;
                    const auto& articles = page->articlesRemoteArrayController();
                    if (!articles || articles->isSyncing()) return false;
                    // The header's picture shown or its load over, wherever
                    // it comes from (the instance's media host).
                    return bcscenarios::pictureSettledOrNone(page->headerRemoteImageController());
                }};
    },
    .playsRadio = false,
});

}  // namespace
