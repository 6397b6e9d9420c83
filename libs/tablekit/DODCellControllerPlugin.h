#pragma once
// A plug-in (an HSPluginEntryPoint declaring "DODCellControllerPlugin") that
// can outbid the cell controller registry for an object: the highest score
// above 0 wins unless the registration's priority is strictly higher.
#include "libs/plugins/HSPluginEntryPoint.h"
#include "platform/core/objects/Class.h"
#include "platform/core/objects/Value.h"

class DODCellControllerPlugin : public virtual HSPluginEntryPoint {
public:
    static constexpr const char* ProtocolName = "DODCellControllerPlugin";
    virtual ~DODCellControllerPlugin() = default;
    virtual float scoreForObject(const core::Value& object) = 0;
    virtual const core::Class* cellControllerClass() = 0;
};
