#pragma once
// BCInstancesArrayController: every stored news instance, by identifier,
// without any request.

#include "libs/controllers/HSArrayController.h"

class BCInstancesArrayController : public HSArrayController {
    CORE_OBJECT(BCInstancesArrayController)

public:
    static core::Ref<BCInstancesArrayController> create();
    BCInstancesArrayController() = default;

protected:
    void setUp();
};
