// The kit application's dossier page: the sample dossier with many articles
// of the server's first news instance, in its navigation stack; ready once
// its articles are listed.
#include "libs/scenarios/ScreenScenario.h"
#include "news/screens/dossier/BCBrivoDossierViewController.h"
#include "news/screens/scenarios/BCSampleData.h"
#include "news/screens/scenarios/BCScenarioSupport.h"
#include "news/services/model/BCInstance.h"

namespace {

const bool registered = scenarios::add({
    .name = "BCBrivoDossierViewController",
    .family = "news/dossier",
    .help = "the sample dossier with many articles",
    .make = [](const scenarios::Request& request, std::string* error) -> scenarios::Scene {
        auto instance = bcscenarios::firstInstanceNow(request, error);
        if (!instance) return {};
        auto screen = BCBrivoDossierViewController::initWithDossier(std::to_string(bcscenarios::ManyArticlesDossier),
                                                                    instance, bcscenarios::kitArticlePage);
        std::weak_ptr<BCBrivoDossierViewController> shown = screen;
        return {bcscenarios::inNewsNavigation(screen), [shown] {
                    auto loaded = shown.lock();
                    return loaded && loaded->isViewLoaded() &&
                           bcscenarios::dossierListed(loaded->dossierViewController());
                }};
    },
    .playsRadio = false,
});

}  // namespace
