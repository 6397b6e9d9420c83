/*
 * Provides the settings dictionary for each environment name. The three host URLs come from
 * environment variables, and each one falls back to the default base URL when it is unset, empty
 * or fails isBaseURL. deploymentError() reports a variable that is set but invalid, while
 * baseURLFromVariable() replaces such a value with the default without reporting it.
 */
#include "news/app/BCKitEnvironmentPlugin.h"

#include <cstdlib>
#include <regex>

#include "libs/plugins/HSPluginEntryPoint.h"

CORE_DEFINE_CLASS(BCKitEnvironmentPlugin, core::Object, [](core::ClassBuilder<BCKitEnvironmentPlugin>& c) {
    c.protocols({HSEnvironmentPlugin::ProtocolName, HSPluginEntryPoint::ProtocolName});
});

namespace {

// One page id fills the interstitial, home banner and article banner page ids. One banner format
// id fills both banner format entries.
core::Dictionary settingsWith(const std::string& site, const std::string& media, const std::string& adServer,
                              long siteID, long interstitialFormatId, const char* pageId, long bannerFormatId) {
    return core::Dictionary{
        {"app.color", "#8AB824"},
        {"article.cell.title.color", "#333333"},
        {"brivo.hostname", site},
        {"brivo.media.hostname", media},
        {"smartadserver.hostname", adServer},
        {"smartadserver.siteID", siteID},
        {"smartadserver.interstitialFormatId", interstitialFormatId},
        {"smartadserver.interstitialPageId", pageId},
        {"smartadserver.bannerFormatId", bannerFormatId},
        {"smartadserver.bannerHomePageId", pageId},
        {"smartadserver.bannerArticleFormatId", bannerFormatId},
        {"smartadserver.bannerArticlePageId", pageId},
        {"capptain.appID", "kes000001"},
    };
}

}  // namespace

std::string BCKitEnvironmentPlugin::name() const { return PluginName; }

core::Value BCKitEnvironmentPlugin::settingsForEnvironment(std::string_view environment) {
    // The table is built on the first call only, so the environment variables are read once and
    // later changes are not seen.
    static const core::Dictionary table = makeEnvironments(
        baseURLFromVariable(SiteVariable), baseURLFromVariable(MediaVariable), baseURLFromVariable(AdServerVariable));
    // An environment name that is not in the table gets whatever Dictionary::get returns for a
    // missing key.
    return table.get(environment);
}

core::Dictionary BCKitEnvironmentPlugin::makeEnvironments(const std::string& site, const std::string& media,
                                                          const std::string& adServer) {
    // Development and Integration share one settings value, and only Production gets its own
    // identifiers.
    core::Value test(settingsWith(site, media, adServer, 123456, 12345, "98765", 12345));
    return core::Dictionary{
        {"Development", test},
        {"Integration", test},
        {"Production", settingsWith(site, media, adServer, 60507, 17561, "476645", 26092)},
    };
}

bool BCKitEnvironmentPlugin::isBaseURL(std::string_view text) {
    static const std::regex pattern(R"(^https?://[A-Za-z0-9.\-]+(:[0-9]{1,5})?$)");
    return std::regex_match(text.begin(), text.end(), pattern);
}

std::string BCKitEnvironmentPlugin::baseURLFromVariable(const char* variable) {
    const char* value = std::getenv(variable);
    if (!value || !*value || !isBaseURL(value)) return DefaultBaseURL;
    return value;
}

std::optional<std::string> BCKitEnvironmentPlugin::deploymentError() {
    for (const char* variable : {SiteVariable, MediaVariable, AdServerVariable}) {
        const char* value = std::getenv(variable);
        // An unset or empty variable is not an error here, because baseURLFromVariable() falls
        // back to the default for it.
        if (value && *value && !isBaseURL(value))
            return std::string(variable) +
                   " must be an http or https base URL (scheme, host and port, no path), not \"" + value + "\"";
    }
    return std::nullopt;
}
