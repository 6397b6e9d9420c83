#pragma once
// BCNavigationController: the kit's navigation controller. Its orientation
// questions are answered by the screen on top of its stack (whether it
// turns, the orientations it allows, the one it is first shown in), with a
// navigation controller's own answers while the stack is empty. The
// radio's side panel wraps the profile in one.
//
//   auto navigation = std::make_shared<BCNavigationController>(profile);

#include "platform/ui/controllers/NavigationController.h"

class BCNavigationController : public ui::NavigationController {
    CORE_OBJECT(BCNavigationController)
public:
    using ui::NavigationController::NavigationController;

    bool shouldAutorotate() const override;
    unsigned supportedInterfaceOrientations() const override;
    ui::InterfaceOrientation preferredInterfaceOrientationForPresentation() const override;
};
