// What the scenarios share of the shell family: the navigation stack with
// the look of the side panel's centre.
#include "radio/screens/scenarios/KRScenarioSupport.h"

#include "platform/ui/controllers/NavigationBar.h"
#include "radio/screens/base/KRLook.h"
#include "radio/screens/shell/KRSideViewPanelController.h"
#include "radio/screens/shell/KRShellScenarioSupport.h"

namespace krscenarios {

core::Ref<ui::NavigationController> inCentreNavigation(const core::Ref<ui::ViewController>& root) {
    auto navigation = std::make_shared<ui::NavigationController>(root);
    KRSideViewPanelController::customizeNavigationControllerUI(*navigation);
    // What the application gives every bar when it starts (the headless
    // host starts with no appearance): the title and the buttons white.
    navigation->navigationBar()->setTitleTextAttributes(kr_navigationBarTitleTextAttributes());
    if (kr_systemVersionAtLeast("7.0")) navigation->navigationBar()->setTintColor(gfx::Color::white());
    return navigation;
}

}  // namespace krscenarios
