#pragma once
// HSEnvironmentPlugin: the plug-in protocol of environment settings. An
// application supplies its settings through one class that declares it; the
// environment asks every such plug-in once, when it loads.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "libs/plugins/HSPluginEntryPoint.h"
#include "platform/core/objects/Value.h"

class HSEnvironmentPlugin : public virtual HSPluginEntryPoint {
public:
    static constexpr const char* ProtocolName = "HSEnvironmentPlugin";

    // The settings dictionary of the environment named `environment`, or nil
    // when the plug-in has none for it.
    virtual core::Value settingsForEnvironment(std::string_view environment) = 0;

    // Optional: the environment names to ask for. A plug-in that does not
    // answer (nullopt) is asked for "Production", "Integration" and
    // "Development".
    virtual std::optional<std::vector<std::string>> supportedEnvironments() { return std::nullopt; }
};
