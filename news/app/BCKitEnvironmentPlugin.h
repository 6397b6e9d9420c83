#pragma once
// BCKitEnvironmentPlugin: the settings of the news kit's own application in
// its three environments: the news service's host and its media host, the
// application's colours, the ad server's host and identifiers, the
// engagement agent's application identifier. Everything else reads them
// through HSEnvironment.
//
// The three hosts are read when the table is first built, from the
// environment variables KESTREL_SITE_BASE_URL, KESTREL_MEDIA_BASE_URL and
// KESTREL_ADSERVER_BASE_URL, each an http or https base URL (scheme, host
// and port, no path); an unset variable gives the development server on
// this machine, http://127.0.0.1:8642. deploymentError() tells the program
// about a variable that is set but not such a URL before anything reads the
// settings.

#include <optional>
#include <string>
#include <string_view>

#include "libs/environments/HSEnvironmentPlugin.h"
#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"

class BCKitEnvironmentPlugin : public core::Object, public HSEnvironmentPlugin {
    CORE_OBJECT(BCKitEnvironmentPlugin)

public:
    static constexpr const char* PluginName = "diz.tenvora.BCKitEnvironmentPlugin";
    static constexpr const char* DefaultBaseURL = "http://127.0.0.1:8642";
    static constexpr const char* SiteVariable = "KESTREL_SITE_BASE_URL";
    static constexpr const char* MediaVariable = "KESTREL_MEDIA_BASE_URL";
    static constexpr const char* AdServerVariable = "KESTREL_ADSERVER_BASE_URL";

    std::string name() const override;
    core::Value settingsForEnvironment(std::string_view environment) override;

    // The settings of the three environments for these hosts.
    static core::Dictionary makeEnvironments(const std::string& site, const std::string& media,
                                             const std::string& adServer);
    // Whether `text` is an http or https base URL: scheme, host, optional
    // port, nothing after.
    static bool isBaseURL(std::string_view text);
    // The base URL a variable gives (the default when unset or empty).
    static std::string baseURLFromVariable(const char* variable);
    // A message naming the first variable that is set but not a base URL;
    // nullopt when all are usable.
    static std::optional<std::string> deploymentError();
};
