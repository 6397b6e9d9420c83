#pragma once
// What a field cell controller tells its delegate (the form controller).
#include "platform/core/objects/Value.h"

class HSFieldCellController;

class HSFieldCellControllerDelegate {
public:
    virtual ~HSFieldCellControllerDelegate() = default;
    virtual void fieldCellControllerDidBeginEditing(HSFieldCellController& controller) {}
    virtual void fieldCellControllerDidEndEditing(HSFieldCellController& controller) {}
    virtual void fieldCellControllerDidChangeValue(HSFieldCellController& controller, const core::Value& value) {}
};
