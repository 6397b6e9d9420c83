#pragma once
// KREnvironmentPlugin: the settings of the radio application in each of its
// three environments ("Development", "Integration", "Production"): the hosts
// of the web services and their media, two colours of the news screens, the
// ad server's identifiers and the engagement agent's identifiers. Every
// other part of the program reads them through HSEnvironment, never from
// the plug-in.
//
// The host URLs are settings of the build (the CMake cache variables
// KESTREL_SITE_BASE_URL, KESTREL_MEDIA_BASE_URL, KESTREL_ADSERVER_BASE_URL).
// The engagement agent's key ("capptain.sdk.key") is a secret and so is
// never part of the program: it is read when the table is built, from the
// environment variable KESTREL_CAPPTAIN_SDK_KEY, else from the member
// "capptain.sdk.key" of "$XDG_CONFIG_HOME/kestrel-radio/deployment.json".
// Without one the key is absent from the settings and a line says so.

#include <optional>
#include <string>
#include <string_view>

#include "libs/environments/HSEnvironmentPlugin.h"
#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"

class KREnvironmentPlugin : public core::Object, public HSEnvironmentPlugin {
    CORE_OBJECT(KREnvironmentPlugin)

public:
    static constexpr const char* PluginName = "diz.tenvora.KREnvironmentPlugin";
    static constexpr const char* EngagementKeySetting = "capptain.sdk.key";
    static constexpr const char* EngagementKeyVariable = "KESTREL_CAPPTAIN_SDK_KEY";
    static constexpr const char* DeploymentFileName = "deployment.json";

    std::string name() const override;
    // The settings of `environment` (an exact, case-sensitive name), or nil.
    // The table is built on the first call and kept for the process.
    core::Value settingsForEnvironment(std::string_view environment) override;

    // The three environments' settings, with the engagement agent's key when
    // one is given.
    static core::Dictionary makeEnvironments(const std::optional<std::string>& engagementKey);
    // The engagement agent's key from the deployment's settings; nullopt
    // (with a line in the log, which never shows the key) when there is none
    // or it is not 32 lowercase hexadecimal characters.
    static std::optional<std::string> readEngagementKey();
};
