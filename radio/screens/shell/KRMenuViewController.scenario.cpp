// The side menu alone, in its own navigation stack as the shell holds it:
// the radios, the news themas of the server's instances, the track history,
// the shows and the video channels. Ready once the shows and themas are
// listed.
#include "libs/scenarios/ScreenScenario.h"
#include "news/screens/scenarios/BCScenarioSupport.h"
#include "news/services/model/BCInstance.h"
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
        bcscenarios::withFirstInstance(request, [newsListed](core::Ref<BCInstance>) { *newsListed = true; });
        auto menu = KRMenuViewController::create();
        auto navigation = std::make_shared<ui::NavigationController>(menu);
        navigation->navigationBar()->setTranslucent(false);
        navigation->navigationBar()->setBarTintColor(kr_menuItemNormalBackgroundColor());
        std::weak_ptr<KRMenuViewController> shown = menu;
        return {navigation, [shown, newsListed] {
                    auto screen = shown.lock();
                    return screen && screen->isViewLoaded() && *newsListed &&
                           !screen->showRemoteArrayController()->isSyncing() &&
                           !screen->themaArrayController()->arrangedObjects().empty();
                }};
    },
});

}  // namespace
