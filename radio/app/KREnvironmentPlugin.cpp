/*
 * Builds and hands out the radio application's settings table, one settings dictionary per
 * environment name. The engagement key is looked up once, from the environment variable and then
 * from the deployment file. It is checked for its shape and then put into the settings of every
 * environment, or left out of all of them. Each base URL can be overridden the same way, but only
 * by an environment variable. Every fallback to the build's values is logged.
 */
#include "radio/app/KREnvironmentPlugin.h"

#include <cstdlib>

#include "libs/plugins/HSPluginEntryPoint.h"
#include "platform/core/objects/Class.h"
#include "platform/core/formats/JSON.h"
#include "platform/core/diagnostics/Log.h"
#include "platform/core/files/Paths.h"

CORE_DEFINE_CLASS(KREnvironmentPlugin, core::Object, [](core::ClassBuilder<KREnvironmentPlugin>& c) {
    c.protocols({HSEnvironmentPlugin::ProtocolName, HSPluginEntryPoint::ProtocolName});
});

namespace {

// The expected length of the engagement agent's key: isEngagementKey accepts only keys of exactly
// this many characters.
constexpr std::size_t kEngagementKeyLength = 32;

// Any uppercase hexadecimal digit, or any character outside 0-9 and a-f, rejects the whole key. A
// 31- or 33-character key is rejected by the size test alone.
bool isEngagementKey(std::string_view key) {
    if (key.size() != kEngagementKeyLength) return false;
    for (char c : key) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

// What the deployment gives: the environment variable wins over the file.
std::optional<std::string> deploymentEngagementKey() {
    // A variable that is set but empty counts as unset, so the lookup moves on to the deployment
    // file.
    if (const char* variable = std::getenv(KREnvironmentPlugin::EngagementKeyVariable); variable && *variable)
        return std::string(variable);
    std::string directory = core::Paths::configDirectory(false);
    // An empty configuration directory, a missing file, or a member that is absent, not a string
    // or empty each give nullopt. readEngagementKey logs all of these cases with the same line.
    if (directory.empty()) return std::nullopt;
    std::optional<std::string> text = core::Paths::readFile(directory + "/" + KREnvironmentPlugin::DeploymentFileName);
    if (!text) return std::nullopt;
    core::Value settings = core::JSON::parse(*text);
    const core::Value& key = settings[KREnvironmentPlugin::EngagementKeySetting];
    if (key.isString() && !key.string().empty()) return key.string();
    return std::nullopt;
}

// A base URL of the deployment: the environment variable of the same name
// when it holds an http or https base URL (scheme and host, no path), else
// the build's value. A development run points the application at its own
// server this way.
std::string baseURLSetting(const char* variable, const char* buildValue) {
    const char* text = std::getenv(variable);
    if (!text || !*text) return buildValue;
    std::string value = text;
    bool valid = value.starts_with("http://") || value.starts_with("https://");
    std::string rest = valid ? value.substr(value.find("://") + 3) : std::string();
    valid = valid && !rest.empty() && rest.find_first_of("/\"? #@") == std::string::npos;
    if (!valid) {
        // The log line names only the variable and the build's value, never the rejected text.
        CORE_LOG("%s is not an http or https base URL (scheme and host); the build's %s stays", variable, buildValue);
        return buildValue;
    }
    return value;
}

// Each call reads the three base-URL variables again. makeEnvironments calls this twice, so an
// invalid variable is logged twice.
core::Dictionary settingsWith(long siteID, long interstitialFormatId, const char* pageId, long bannerFormatId,
                              const std::optional<std::string>& engagementKey) {
    std::string site = baseURLSetting("KESTREL_SITE_BASE_URL", KESTREL_SITE_BASE_URL);
    std::string media = baseURLSetting("KESTREL_MEDIA_BASE_URL", KESTREL_MEDIA_BASE_URL);
    std::string adServer = baseURLSetting("KESTREL_ADSERVER_BASE_URL", KESTREL_ADSERVER_BASE_URL);
    core::Dictionary settings{
        {"app.color", "#D30F26"},
        {"article.cell.title.color", "#27327e"},
        {"brivo.hostname", site},
        {"brivo.media.hostname", media},
        {"kestrelradio.hostname", site},
        {"kestrelradio.media.hostname", media},
        {"smartadserver.hostname", adServer},
        {"smartadserver.siteID", siteID},
        {"smartadserver.interstitialFormatId", interstitialFormatId},
        {"smartadserver.interstitialPageId", pageId},
        {"smartadserver.bannerFormatId", bannerFormatId},
        {"smartadserver.bannerHomePageId", pageId},
        {"smartadserver.bannerArticlePageId", pageId},
        {"smartadserver.bannerPageId", pageId},
        {"smartadserver.bannerRGPageId", pageId},
        {"capptain.appID", "kes000000"},
    };
    // With no key, the "capptain.sdk.key" entry is absent rather than empty, so readers can tell
    // an unset key from a blank one.
    if (engagementKey)
        settings.set(core::Value(KREnvironmentPlugin::EngagementKeySetting), core::Value(*engagementKey));
    return settings;
}

}  // namespace

std::string KREnvironmentPlugin::name() const { return PluginName; }

core::Value KREnvironmentPlugin::settingsForEnvironment(std::string_view environment) {
    // Shared by every instance and built once; the deployment's key is read
    // then, at the start of the program.
    static const core::Dictionary table = makeEnvironments(readEngagementKey());
    return table.get(environment);
}

core::Dictionary KREnvironmentPlugin::makeEnvironments(const std::optional<std::string>& engagementKey) {
    // One dictionary value serves both Development and Integration, so these two environments
    // always carry identical settings.
    core::Value test = settingsWith(123456, 12345, "98765", 12345, engagementKey);
    return core::Dictionary{
        {"Development", test},
        {"Integration", test},
        {"Production", settingsWith(60507, 17561, "476645", 26092, engagementKey)},
    };
}

std::optional<std::string> KREnvironmentPlugin::readEngagementKey() {
    std::optional<std::string> key = deploymentEngagementKey();
    if (!key) {
        CORE_LOG("no engagement agent key in the deployment settings (%s or \"%s\" in %s); the key stays unset",
                 EngagementKeyVariable, EngagementKeySetting, DeploymentFileName);
        return std::nullopt;
    }
    // A key that is present but malformed is dropped as a whole; it is never trimmed or
    // lowercased.
    if (!isEngagementKey(*key)) {
        CORE_LOG(
            "the engagement agent key of the deployment settings is not 32 lowercase hexadecimal characters; "
            "the key stays unset");
        return std::nullopt;
    }
    return key;
}
