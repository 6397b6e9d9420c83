// The radio's article page (the sample article with many comments) of the
// server's first news instance, in the shell's centre; ready once shown
// (the headless host draws no web page).
#include "libs/scenarios/ScreenScenario.h"
#include "news/screens/scenarios/BCSampleData.h"
#include "radio/screens/news/KRDetailsArticleViewController.h"
#include "news/screens/scenarios/BCScenarioSupport.h"
#include "news/services/model/BCInstance.h"
#include "radio/screens/scenarios/KRScenarioSupport.h"

namespace {

const bool registered = scenarios::add({
    .name = "KRDetailsArticleViewController",
    .family = "radio/news",
    .help = "the sample article with many comments",
    .make = [](const scenarios::Request& request, std::string* error) -> scenarios::Scene {
        auto instance = bcscenarios::firstInstanceNow(request, error);
        if (!instance) return {};
        auto screen =
            KRDetailsArticleViewController::initWithArticle(core::Value(bcscenarios::ManyCommentsArticle), instance);
        return scenarios::readyOnceLoaded(krscenarios::inCentreNavigation(screen), screen);
    },
    .playsRadio = true,
});

}  // namespace
