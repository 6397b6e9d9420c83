#pragma once
// HSAccountTypePlugin: the plug-in protocol through which a service supplies
// its account type; the account store finds a type by its identifier.

#include <string>

#include "libs/plugins/HSPluginEntryPoint.h"
#include "platform/core/objects/Object.h"

class HSAccountType;

class HSAccountTypePlugin : public virtual HSPluginEntryPoint {
public:
    static constexpr const char* ProtocolName = "HSAccountTypePlugin";

    // The identifier of the type this plug-in supplies.
    virtual std::string accountTypeIdentifier() = 0;
    // The type itself; in practice a new object at each call.
    virtual core::Ref<HSAccountType> accountType() = 0;
};
