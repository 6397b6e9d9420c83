#pragma once
// Shows every DODStaticCellDescription (registered for that class name with
// priority 0): a default-style cell with the description's accessory, title
// and image. A default-style cell has no detail label, so the subtitle shows
// only in a subclass that makes another style.
#include "platform/core/objects/Class.h"
#include "libs/tablekit/DODCellController.h"

class DODStaticCellController : public DODCellController {
    CORE_OBJECT(DODStaticCellController)

public:
    void loadCell() override;
    void cellDidLoad() override {}
    void configureForObject(const core::Value& object) override;
};
