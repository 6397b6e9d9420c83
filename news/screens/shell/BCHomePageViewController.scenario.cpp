// The kit's home pager over the server's news instances listed into the
// store and the reader's own feed (made as the start-up makes it, page 0),
// the first news instance's page shown; ready once its articles are listed
// and its header's picture and title logo are settled.
#include "libs/scenarios/ScreenScenario.h"
#include "news/screens/shell/BCInstanceViewController.h"
#include "news/screens/articles/BCBrivoListArticlesViewController.h"
#include "news/screens/shell/BCHomePageViewController.h"
#include "news/screens/scenarios/BCScenarioSupport.h"
#include "news/services/model/BCBrivoServicesDocumentController.h"
#include "news/services/model/BCInstance.h"
#include "news/services/model/BCThema.h"

namespace {

const bool registered = scenarios::add({
    .name = "BCHomePageViewController",
    .family = "news/shell",
    .states = {"actu"},
    .help = "one page per news instance",
    .make = [](const scenarios::Request& request, std::string* error) -> scenarios::Scene {
        auto instance = bcscenarios::firstInstanceNow(request, error);
        if (!instance) return {};
        BCThema::getOrCreateUserThemaWithManagedObjectContext(
            BCBrivoServicesDocumentController::defaultDocument()->managedObjectContext());
        auto screen = BCHomePageViewController::create();
        std::weak_ptr<BCHomePageViewController> shown = screen;
        return {screen, [shown] {
                    auto loaded = shown.lock();
                    if (!loaded || !loaded->isViewLoaded() || !loaded->activeViewController()) return false;
                    const auto& page = loaded->activeViewController()->listArticlesViewController();
                    return bcscenarios::articlesListed(page) &&
                           bcscenarios::headerPictureSettled(page->listArticlesViewController()) &&
                           bcscenarios::titleLogoSettled(page);
                }};
    },
    .playsRadio = false,
});

}  // namespace
