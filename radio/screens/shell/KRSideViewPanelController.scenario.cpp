// The application's shell once radios and news are known: the home screen
// in the centre ("centre") or the drawer open on the menu ("menu-open"),
// the server's news instances listed first (not in "no-news": the shell as
// it is made before they are), and its radios when the store
// holds none (then ready once the home shows the first one playing, its
// show and pictures). Ready once shown; open, once the drawer is open and
// the menu has listed its shows.
#include "libs/scenarios/ScreenScenario.h"
#include "libs/controllers/HSArrayController.h"
#include "radio/screens/scenarios/KRScenarioSupport.h"
#include "radio/core/lists/KRMenuShowRemoteArrayController.h"
#include "radio/screens/home/KRHomeViewController.h"
#include "radio/screens/shell/KRMenuViewController.h"
#include "radio/screens/shell/KRSideViewPanelController.h"
#include "radio/screens/home/KRHomeScenarioSupport.h"

namespace {

struct ShownPanel {
    std::weak_ptr<KRSideViewPanelController> panel;
    bool newsListed = false;
};

const bool registered = scenarios::add({
    .name = "KRSideViewPanelController",
    .family = "radio/shell",
    .states = {"centre", "menu-open", "no-news"},
    .help = "centre: the home screen; menu-open: the drawer open on the menu; no-news: the home screen made before "
            "any news instance is listed (the menu's news section empty)",
    .make = [](const scenarios::Request& request, std::string*) -> scenarios::Scene {
        bool open = request.state == "menu-open";
        auto shown = std::make_shared<ShownPanel>();
        // The menu's news section reads the instances the store holds.
        if (request.state == "no-news")
            shown->newsListed = true;
        else
            krscenarios::listNewsInstances(request, [shown] { shown->newsListed = true; });
        // Its radios section and the home's picker read the stored radios.
        bool serversRadios = krscenarios::listRadiosNowUnlessStored(request);
        auto panel = KRSideViewPanelController::create(krscenarios::dependencies(request));
        shown->panel = panel;
        return {panel, [shown, open, serversRadios] {
                    auto screen = shown->panel.lock();
                    if (!screen || !screen->isViewLoaded() || !shown->newsListed) return false;
                    // Over the server's radios, the home in the centre plays
                    // the first: shown once its radio, show and pictures are.
                    auto home = screen->homeNavController() && !screen->homeNavController()->viewControllers().empty()
                                    ? std::dynamic_pointer_cast<KRHomeViewController>(
                                          screen->homeNavController()->viewControllers().front())
                                    : nullptr;
                    if (serversRadios && (!home || !krscenarios::homeShowsItsRadio(*home))) return false;
                    if (!open) return true;
                    // The menu lists its shows as it appears: open, then
                    // listed, the news instances' themas shown.
                    if (screen->state() != KRSidePanelContainer::State::LeftVisible)
                        screen->showLeftPanelAnimated(false);
                    const auto& menu = screen->menuVC();
                    return screen->state() == KRSidePanelContainer::State::LeftVisible && menu &&
                           menu->isViewLoaded() && !menu->showRemoteArrayController()->isSyncing() &&
                           !menu->themaArrayController()->arrangedObjects().empty();
                }};
    },
});

}  // namespace
