// The side menu alone, in its own navigation stack as the shell holds it:
// the radios, the news themas of the server's instances, the track history,
// the shows and the video channels, the server's news instances listed
// first. Ready once the shows are listed.
#include "libs/scenarios/ScreenScenario.h"
#include "radio/screens/scenarios/KRScenarioSupport.h"
#include "libs/controllers/HSArrayController.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "radio/core/lists/KRMenuShowRemoteArrayController.h"
#include "radio/screens/base/KRLook.h"
#include "radio/screens/shell/KRMenuViewController.h"

namespace {

const bool registered = scenarios::add({
    .name = "KRMenuViewController",
    .family = "radio/shell",
    .help = "the menu as the drawer shows it",
    .make = [](const scenarios::Request& request, std::string*) -> scenarios::Scene {
        auto newsListed = std::make_shared<bool>(false);
        krscenarios::listNewsInstances(request, [newsListed] { *newsListed = true; });
        auto menu = KRMenuViewController::create(krscenarios::dependencies(request));
        auto navigation = std::make_shared<ui::NavigationController>(menu);
        navigation->navigationBar()->setTranslucent(false);
        navigation->navigationBar()->setBarTintColor(kr_menuItemNormalBackgroundColor());
        std::weak_ptr<KRMenuViewController> shown = menu;
        return {navigation, [shown, newsListed] {
                    auto screen = shown.lock();
                    return screen && screen->isViewLoaded() && *newsListed &&
                           !screen->showRemoteArrayController()->isSyncing();
                }};
    },
});

}  // namespace
