// The server's first news instance, its active thema's articles: ready once
// listed with the header's picture loaded; "open": then the first article
// opens as a person's tap on it does, ready once its page is laid out;
// "error": the list asked of a host that refuses the connection; "empty":
// the list of its thema 12, which has no article, saying there is none yet.
#include <algorithm>

#include "libs/remoteimage/RIRemoteController.h"
#include "news/screens/article/BCDetailsArticleViewController.h"
#include "news/screens/articles/BCListArticlesViewController.h"
#include "news/screens/scenarios/BCScenarioSupport.h"
#include "news/services/model/BCArticle.h"
#include "news/services/model/BCInstance.h"
#include "news/services/model/BCThema.h"
#include "platform/ui/controls/ImageView.h"

namespace {

// The list's host: a selected article opens its page on the list's
// navigation stack, as the applications' wrappers do.
class ArticleOpener : public BCListArticlesViewControllerDelegate {
public:
    bool answersDidSelectArticle() const override { return true; }
    void didSelectArticle(BCListArticlesViewController& list, const core::Ref<BCArticle>& article) override {
        auto navigation = list.navigationController();
        if (!navigation || !article) return;
        scenarios::reportStep("opening article " + article->title());
        auto page = BCDetailsArticleViewController::initWithArticle(article);
        shownArticle = page;
        navigation->pushViewController(page, true);
        // The kit's own back button, as the kit's wrappers give it.
        page->setupBackBarButtonItem();
    }

    std::weak_ptr<BCListArticlesViewController> shownList;
    std::weak_ptr<BCDetailsArticleViewController> shownArticle;
    bcscenarios::ArticlePageCheck articlePageLoaded;
    bool firstArticleOpened = false;
};

const bool registered = scenarios::add({
    .name = "BCListArticlesViewController",
    .family = "news/articles",
    .states = {"data", "open", "error", "empty"},
    .help = "data: the server's first news instance, its active thema; open: then its first article's page; error: its "
            "list from a refusing host; empty: its thema 12, which has no article",
    .make = [](const scenarios::Request& request, std::string*) -> scenarios::Scene {
        bool open = request.state == "open";
        bool failing = request.state == "error";
        bool empty = request.state == "empty";
        // The list's delegate is weak: the scene's check keeps it.
        auto opener = std::make_shared<ArticleOpener>();
        auto navigation = bcscenarios::inNewsNavigation();
        std::weak_ptr<ui::NavigationController> weak = navigation;
        std::weak_ptr<ArticleOpener> weakOpener = opener;
        bcscenarios::withFirstInstance(
            request, [weak, weakOpener, failing, empty, standIns = request.standIns](core::Ref<BCInstance> instance) {
                auto nav = weak.lock();
                auto host = weakOpener.lock();
                if (!nav || !host) return;
                // Its articles asked of a host that refuses the connection.
                if (failing) instance->setHostURL(core::URL::parse(scenarios::RefusingHostURL));
                if (empty) {
                    auto themas = instance->themaSet();
                    auto found = std::find_if(themas.begin(), themas.end(), [](const core::Ref<BCThema>& thema) {
                        return thema->identifier() == "12";
                    });
                    if (found == themas.end())
                        return scenarios::reportFailure("the first news instance has no thema 12", nullptr);
                    instance->setActiveThema(*found);
                }
                auto list = BCListArticlesViewController::initWithInstance(instance);
                list->setTitle(instance->name());
                list->setDelegate(host);
                // A test's own part in its place (its own failing server).
                if (standIns) standIns(*list);
                host->shownList = list;
                nav->setViewControllers({list}, false);
            });
        return {navigation, [opener, open, failing, empty, serverURL = request.serverURL] {
                    auto list = opener->shownList.lock();
                    // A failure, and an answer of no article, show the error
                    // view with their own text.
                    if (failing || empty)
                        return list && list->isViewLoaded() && list->state() == ui::ContentStateError &&
                               !list->remoteArrayController()->isSyncing();
                    bool listed = list && list->isViewLoaded() && list->firstArticle() &&
                                  list->state() != ui::ContentStateLoading &&
                                  !list->remoteArrayController()->isSyncing();
                    // The header's picture loaded, when it comes from the
                    // server in use.
                    auto header = listed ? list->headerRemoteController() : nullptr;
                    if (bcscenarios::pictureFromServer(header, serverURL))
                        listed = !header->loading() && header->imageView() && header->imageView()->image();
                    if (!open || !listed) return listed;
                    // Listed: the first article opens as a person's tap on it does.
                    if (!opener->firstArticleOpened) {
                        opener->firstArticleOpened = true;
                        list->selectFirstArticle(nullptr);
                    }
                    return opener->articlePageLoaded(opener->shownArticle.lock());
                }};
    },
    .playsRadio = false,
    .settleSeconds = 1.0,
    .pageStates = {"open"},
});

}  // namespace
