// The kit application's article page: the sample article with many
// comments of the server's first news instance, in its navigation stack;
// ready once shown (the headless host draws no web page).
#include "libs/scenarios/ScreenScenario.h"
#include "news/screens/article/BCBrivoDetailsArticleViewController.h"
#include "news/screens/scenarios/BCSampleData.h"
#include "news/screens/scenarios/BCScenarioSupport.h"
#include "news/services/model/BCInstance.h"

namespace {

const bool registered = scenarios::add({
    .name = "BCBrivoDetailsArticleViewController",
    .family = "news/article",
    .help = "the sample article with many comments",
    .make = [](const scenarios::Request& request, std::string* error) -> scenarios::Scene {
        auto instance = bcscenarios::firstInstanceNow(request, error);
        if (!instance) return {};
        auto screen = BCBrivoDetailsArticleViewController::initWithArticle(
            core::Value(bcscenarios::ManyCommentsArticle), instance);
        return scenarios::readyOnceLoaded(bcscenarios::inNewsNavigation(screen), screen);
    },
    .playsRadio = false,
    .drawsHeadless = false,
});

}  // namespace
