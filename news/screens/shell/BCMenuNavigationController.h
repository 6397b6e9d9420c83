#pragma once
// BCMenuNavigationController: the navigation controller of one page of the
// kit's home pager: a translucent bar without its bottom hairline, and a
// soft shadow around the view.

#include "platform/ui/controllers/NavigationController.h"

class BCMenuNavigationController : public ui::NavigationController {
    CORE_OBJECT(BCMenuNavigationController)
public:
    using ui::NavigationController::NavigationController;
    void viewDidLoad() override;
};
