// The radio's dossier page (the sample dossier with many articles) of the
// server's first news instance, in the shell's centre; ready once shown.
#include "libs/scenarios/ScreenScenario.h"
#include "news/screens/scenarios/BCSampleData.h"
#include "radio/screens/news/KRDossierViewController.h"
#include "news/screens/scenarios/BCScenarioSupport.h"
#include "news/services/model/BCInstance.h"
#include "radio/screens/scenarios/KRScenarioSupport.h"

namespace {

// The bool exists only so that add runs during static initialisation, which registers the scenario
// when the file is loaded.
const bool registered = scenarios::add({
    .name = "KRDossierViewController",
    .family = "radio/news",
    .help = "the sample dossier with many articles",
    .make = [](const scenarios::Request& request, std::string* error) -> scenarios::Scene {
        auto instance = bcscenarios::firstInstanceNow(request, error);
        // With no first instance, an empty Scene is returned.
        if (!instance) return {};
        auto screen = KRDossierViewController::initWithDossier(std::to_string(bcscenarios::ManyArticlesDossier),
                                                               instance, krscenarios::dependencies(request));
        // The readiness check holds a weak pointer so it never keeps the screen alive. The scene
        // is ready once the screen still exists, its view has loaded and dossierListed holds for
        // the kit page.
        std::weak_ptr<KRDossierViewController> shown = screen;
        return {krscenarios::inCentreNavigation(screen), [shown] {
                    auto loaded = shown.lock();
                    return loaded && loaded->isViewLoaded() &&
                           bcscenarios::dossierListed(loaded->dossierViewController());
                }};
    },
    .playsRadio = true,
});

}  // namespace
