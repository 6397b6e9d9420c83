// The first article of the server's first news instance, its page: ready
// once the page is laid out by the web engine. The headless host draws no
// web page, so its picture there is the bar over white. A test is handed
// the page before it shows (its own delegate).
#include "news/screens/article/BCDetailsArticleViewController.h"
#include "news/screens/scenarios/BCScenarioSupport.h"
#include "news/services/model/BCArticle.h"
#include "news/services/model/BCInstance.h"
#include "news/services/model/BCThema.h"
#include "news/services/service/BCClient.h"

namespace {

struct Shown {
    std::weak_ptr<BCDetailsArticleViewController> page;
    bcscenarios::ArticlePageCheck pageLoaded;
};

const bool registered = scenarios::add({
    .name = "BCDetailsArticleViewController",
    .family = "news/article",
    .help = "the first article of the server's first news instance",
    .make = [](const scenarios::Request& request, std::string*) -> scenarios::Scene {
        auto navigation = bcscenarios::inNewsNavigation();
        std::weak_ptr<ui::NavigationController> weak = navigation;
        auto shown = std::make_shared<Shown>();
        bcscenarios::withFirstInstance(
            request, [weak, shown, standIns = request.standIns](core::Ref<BCInstance> instance) {
                BCClient::sharedClient()->listArticlesForThema(
                    core::Value(instance->activeThema()->identifier()), instance->hostURL(), {{"de", 0u}, {"a", 15u}},
                    [weak, shown, standIns](const core::Value& result, core::ErrorPtr listError) {
                        auto nav = weak.lock();
                        if (!nav) return;
                        if (listError || !result.isArray() || result.array().empty())
                            return scenarios::reportFailure("the thema's articles could not be listed", listError);
                        auto article = result.array()[0].objectAs<BCArticle>();
                        if (!article) return scenarios::reportFailure("the first article is not an article", nullptr);
                        auto page = BCDetailsArticleViewController::initWithArticle(article);
                        shown->page = page;
                        if (standIns) standIns(*page);
                        nav->setViewControllers({page}, false);
                    });
            });
        return {navigation, [shown] { return shown->pageLoaded(shown->page.lock()); }};
    },
    .playsRadio = false,
    .settleSeconds = 1.0,
    .drawsHeadless = false,
});

}  // namespace
