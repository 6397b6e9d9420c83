// The kit application's article page (the article with many comments, or
// the one named by its number, of the first instance's active thema), in
// its navigation stack: ready once its page is laid out by the web engine
// (the headless host draws no web page). A test is handed the page before
// it shows.
#include "libs/scenarios/ScreenScenario.h"
#include "news/screens/article/BCBrivoDetailsArticleViewController.h"
#include "news/screens/scenarios/BCScenarioSupport.h"
#include "news/services/model/BCArticle.h"
#include "news/services/model/BCInstance.h"
#include "news/services/model/BCThema.h"

namespace {

const bool registered = scenarios::add({
    .name = "BCBrivoDetailsArticleViewController",
    .family = "news/article",
    .freeState = true,
    .help = "the sample article with many comments; ARTICLE: an article of the first instance's active thema",
    .make = [](const scenarios::Request& request, std::string* error) -> scenarios::Scene {
        long identifier = 0;
        if (!bcscenarios::articleArgument(request, &identifier, error)) return {};
        auto navigation = bcscenarios::inNewsNavigation();
        std::weak_ptr<ui::NavigationController> weak = navigation;
        struct Shown {
            std::weak_ptr<BCBrivoDetailsArticleViewController> page;
            bcscenarios::ArticlePageCheck pageLoaded;
        };
        auto shown = std::make_shared<Shown>();
        bcscenarios::withArticle(request, identifier,
                                 [weak, shown, standIns = request.standIns](core::Ref<BCArticle> article) {
                                     auto nav = weak.lock();
                                     if (!nav) return;
                                     auto page = BCBrivoDetailsArticleViewController::initWithArticle(article);
                                     if (standIns) standIns(*page);
                                     shown->page = page;
                                     nav->setViewControllers({page}, false);
                                 });
        return {navigation, [shown] {
                    auto page = shown->page.lock();
                    return page && page->isViewLoaded() && shown->pageLoaded(page->detailsArticleViewController());
                }};
    },
    .playsRadio = false,
    .settleSeconds = 1.0,
    .drawsHeadless = false,
});

}  // namespace
