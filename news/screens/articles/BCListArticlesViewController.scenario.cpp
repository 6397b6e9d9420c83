// The server's first news instance, its active thema's articles: ready once
// listed with the header's picture loaded; "open": then the first article
// opens as a person's tap on it does, ready once its page is laid out;
// "error": the list asked of a host that refuses the connection; "empty":
// the list of its thema 12, which has no article, saying there is none yet;
// "stored:N": a thema of its own holding N stored articles, its update
// asked of that refusing host, so the stored rows stay (the scroll bench's
// lists).
#include <algorithm>
#include <cstdlib>
#include <string>

#include "libs/remoteimage/RIRemoteController.h"
#include "news/screens/article/BCDetailsArticleViewController.h"
#include "news/screens/articles/BCListArticlesViewController.h"
#include "news/screens/scenarios/BCScenarioSupport.h"
#include "news/services/model/BCArticle.h"
#include "news/services/model/BCInstance.h"
#include "news/services/model/BCThema.h"
#include "platform/core/formats/Date.h"
#include "platform/store/ManagedObjectContext.h"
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

// "stored:N": the length N of a stored list, 0 for any other state; -1 for
// a stored list of no positive length.
long storedLength(const std::string& state) {
    if (!state.starts_with("stored:")) return 0;
    char* end = nullptr;
    long length = std::strtol(state.c_str() + 7, &end, 10);
    return end != state.c_str() + 7 && *end == '\0' && length > 0 ? length : -1;
}

// The instance's thema "stored-N", made with N stored articles (newest
// first by one minute each, from the screen's moment) when it is not there,
// and made active.
void showStoredArticles(const core::Ref<BCInstance>& instance, long length) {
    const std::string identifier = "stored-" + std::to_string(length);
    auto themas = instance->themaSet();
    auto found = std::find_if(themas.begin(), themas.end(),
                              [&](const core::Ref<BCThema>& thema) { return thema->identifier() == identifier; });
    if (found != themas.end()) return instance->setActiveThema(*found);
    auto context = instance->managedObjectContext();
    auto thema = std::dynamic_pointer_cast<BCThema>(context->insertNewObject("Thema"));
    thema->setValueForKey(core::Value(identifier), "identifier");
    thema->setValueForKey(core::Value(std::to_string(length) + " articles"), "name");
    thema->setValueForKey(core::Value(std::static_pointer_cast<store::ManagedObject>(instance)), "instance");
    core::Date now = core::Date::now();
    for (long i = 0; i < length; ++i) {
        auto article = context->insertNewObject("Article");
        article->setValueForKey(core::Value(static_cast<std::int64_t>(length) * 1000000 + i), "identifier");
        article->setValueForKey(core::Value("Article " + std::to_string(i) + " : le festival d'été ouvre ses portes"),
                                "title");
        article->setValueForKey(core::Value("Trois jours de concerts en plein air."), "abstract");
        article->setValueForKey(core::Value(now.addingSeconds(-60.0 * static_cast<double>(i + 1))), "publishedDate");
        article->setValueForKey(core::Value(std::static_pointer_cast<store::ManagedObject>(thema)), "thema");
    }
    core::ErrorPtr error;
    if (!context->save(&error)) scenarios::reportFailure("the stored articles could not be saved", error);
    instance->setActiveThema(thema);
}

const bool registered = scenarios::add({
    .name = "BCListArticlesViewController",
    .family = "news/articles",
    .states = {"data", "open", "error", "empty"},
    .freeState = true,
    .help = "data: the server's first news instance, its active thema; open: then its first article's page; error: its "
            "list from a refusing host; empty: its thema 12, which has no article; stored:N: a thema of its own "
            "holding N stored articles, its update failing (a refusing host), so the stored rows stay",
    .make = [](const scenarios::Request& request, std::string* error) -> scenarios::Scene {
        bool open = request.state == "open";
        long stored = storedLength(request.state);
        bool failing = request.state == "error" || stored > 0;
        bool empty = request.state == "empty";
        if (stored < 0 || (stored == 0 && !open && !failing && !empty && request.state != "data")) {
            *error =
                "BCListArticlesViewController takes \"data\", \"open\", \"error\", \"empty\" or \"stored:N\" "
                "(N a positive number), not \"" +
                request.state + "\"";
            return {};
        }
        // The list's delegate is weak: the scene's check keeps it.
        auto opener = std::make_shared<ArticleOpener>();
        auto navigation = bcscenarios::inNewsNavigation();
        std::weak_ptr<ui::NavigationController> weak = navigation;
        std::weak_ptr<ArticleOpener> weakOpener = opener;
        bcscenarios::withFirstInstance(request, [weak, weakOpener, failing, empty, stored,
                                                 standIns = request.standIns](core::Ref<BCInstance> instance) {
            auto nav = weak.lock();
            auto host = weakOpener.lock();
            if (!nav || !host) return;
            if (stored > 0) showStoredArticles(instance, stored);
            // Its articles asked of a host that refuses the connection.
            if (failing) instance->setHostURL(core::URL::parse(scenarios::RefusingHostURL));
            if (empty) {
                auto themas = instance->themaSet();
                auto found = std::find_if(themas.begin(), themas.end(),
                                          [](const core::Ref<BCThema>& thema) { return thema->identifier() == "12"; });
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
        return {navigation, [opener, open, failing, empty, stored] {
                    auto list = opener->shownList.lock();
                    // The stored rows stay when their update fails.
                    if (stored > 0)
                        return list && list->isViewLoaded() && list->state() == ui::ContentStateData &&
                               !list->remoteArrayController()->isSyncing();
                    // A failure, and an answer of no article, show the error
                    // view with their own text.
                    if (failing || empty)
                        return list && list->isViewLoaded() && list->state() == ui::ContentStateError &&
                               !list->remoteArrayController()->isSyncing();
                    bool listed = list && list->isViewLoaded() && list->firstArticle() &&
                                  list->state() != ui::ContentStateLoading &&
                                  !list->remoteArrayController()->isSyncing();
                    // The header's picture's load over, wherever it comes
                    // from (the instance's media host).
                    listed = listed && bcscenarios::headerPictureSettled(list);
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
