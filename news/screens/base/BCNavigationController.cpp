/*
 * Each of the three orientation overrides asks topViewController() on every call rather than
 * caching it, so the answer changes as screens are pushed and popped. A null top, meaning an empty
 * stack, falls back to ui::NavigationController's own result.
 */
#include "news/screens/base/BCNavigationController.h"

CORE_DEFINE_CLASS(BCNavigationController, ui::NavigationController)

bool BCNavigationController::shouldAutorotate() const {
    if (auto* top = topViewController()) return top->shouldAutorotate();
    return ui::NavigationController::shouldAutorotate();
}

unsigned BCNavigationController::supportedInterfaceOrientations() const {
    if (auto* top = topViewController()) return top->supportedInterfaceOrientations();
    return ui::NavigationController::supportedInterfaceOrientations();
}

ui::InterfaceOrientation BCNavigationController::preferredInterfaceOrientationForPresentation() const {
    if (auto* top = topViewController()) return top->preferredInterfaceOrientationForPresentation();
    return ui::NavigationController::preferredInterfaceOrientationForPresentation();
}
