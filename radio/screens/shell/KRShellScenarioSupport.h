#pragma once
// What the scenarios share of the shell family (defined in
// KRShellScenarioSupport.scenario.cpp; the applications never carry it).

#include "platform/ui/controllers/NavigationController.h"

namespace krscenarios {

// `root` in a navigation stack with the look of the shell's centre (the
// side panel's opaque bar), as the radio shows its screens of the news kit.
core::Ref<ui::NavigationController> inCentreNavigation(const core::Ref<ui::ViewController>& root);

}  // namespace krscenarios
