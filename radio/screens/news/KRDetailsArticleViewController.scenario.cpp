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
    .freeState = true,
    .help = "the sample article with many comments; ARTICLE: the article of that number",
    .make = [](const scenarios::Request& request, std::string* error) -> scenarios::Scene {
        long identifier = 0;
        if (!bcscenarios::articleArgument(request, &identifier, error)) return {};
        auto instance = bcscenarios::firstInstanceNow(request, error);
        if (!instance) return {};
        auto screen = KRDetailsArticleViewController::initWithArticle(core::Value(identifier), instance,
                                                                      krscenarios::dependencies(request));
        return scenarios::readyOnceLoaded(krscenarios::inCentreNavigation(screen), screen);
    },
    .playsRadio = true,
});

}  // namespace
