#include "libs/environments/HSEnvironment.h"

#include <filesystem>

#include "libs/environments/HSEnvironmentPlugin.h"
#include "libs/plugins/HSPluginLoader.h"
#include "platform/core/files/Bundle.h"
#include "platform/core/objects/Class.h"
#include "platform/core/formats/JSON.h"
#include "platform/core/files/Paths.h"

CORE_DEFINE_CLASS(HSEnvironment, core::Object, [](core::ClassBuilder<HSEnvironment>& c) {
    c.noFactory();  // the singleton is made only by sharedEnvironment()
    c.property("currentEnvironment", &HSEnvironment::currentEnvironment, &HSEnvironment::setCurrentEnvironment);
    c.property("settings", &HSEnvironment::settings);
});

namespace {

// The settings files of the bundle; the Info dictionary ("Info.json") is
// skipped by the "Info" prefix test, as is any other file so named.
constexpr const char* kSettingsFileType = "json";
constexpr std::string_view kInfoPrefix = "Info";

// The environments while they are gathered, in the order they were first
// named.
using EnvironmentList = std::vector<std::pair<std::string, core::Dictionary>>;

// The dictionary under `name`, created empty when absent.
core::Dictionary& environmentNamed(EnvironmentList& environments, const std::string& name) {
    for (auto& [environment, settings] : environments) {
        if (environment == name) return settings;
    }
    return environments.emplace_back(name, core::Dictionary()).second;
}

void mergeInto(core::Dictionary& target, const core::Dictionary& source) {
    for (const auto& [key, value] : source) target.set(key, value);
}

core::Value readSettingsFile(const std::string& path) {
    std::optional<std::string> text = core::Paths::readFile(path);
    if (!text) return {};
    return core::JSON::parse(*text);
}

}  // namespace

std::shared_ptr<HSEnvironment> HSEnvironment::sharedEnvironment() { return sharedInstance(); }

HSEnvironment::HSEnvironment() {
    auto plugins =
        HSPluginLoader::sharedLoader()->pluginsConformingTo<HSEnvironmentPlugin>(HSEnvironmentPlugin::ProtocolName);
    data_ = loadEnvironmentData(plugins, core::Bundle::mainBundle().get());
    // A larger dictionary builds its lookup index on the first read. Build
    // it now, before the singleton is shared, so that readers on several
    // threads only ever read.
    for (const auto& [name, settings] : data_.environments) {
        if (settings.isDictionary()) settings.dictionary().find(std::string_view());
    }
}

core::Value HSEnvironment::settings() const {
    std::string current = currentEnvironment();
    return data_.environments.get(current);
}

std::string HSEnvironment::currentEnvironment() const {
    std::lock_guard lock(currentMutex_);
    return data_.currentEnvironment;
}

void HSEnvironment::setCurrentEnvironment(std::string name) {
    willChangeValueForKey("currentEnvironment");
    willChangeValueForKey("settings");
    {
        std::lock_guard lock(currentMutex_);
        data_.currentEnvironment = std::move(name);
    }
    didChangeValueForKey("settings");
    didChangeValueForKey("currentEnvironment");
}

HSEnvironment::Data HSEnvironment::loadEnvironmentData(const std::vector<std::shared_ptr<HSEnvironmentPlugin>>& plugins,
                                                       const core::Bundle* mainBundle) {
    Data data;
    EnvironmentList environments;
    static const std::vector<std::string> kDefaultNames = {ProductionEnvironment, IntegrationEnvironment,
                                                           DevelopmentEnvironment};
    for (const auto& plugin : plugins) {
        std::vector<std::string> names = plugin->supportedEnvironments().value_or(kDefaultNames);
        for (const std::string& name : names) {
            core::Value answer = plugin->settingsForEnvironment(name);
            // The environment exists from now on even when the plug-in has
            // nothing for it, so its settings read as empty rather than nil.
            core::Dictionary& settings = environmentNamed(environments, name);
            if (answer.isDictionary()) mergeInto(settings, answer.dictionary());
        }
    }

    applyEnvironmentsBundle(mainBundle, environments, data.currentEnvironment);
    for (auto& [name, settings] : environments)
        data.environments.set(core::Value(name), core::Value(std::move(settings)));
    return data;
}

void HSEnvironment::applyEnvironmentsBundle(const core::Bundle* mainBundle,
                                            std::vector<std::pair<std::string, core::Dictionary>>& environments,
                                            std::string& currentEnvironment) {
    if (!mainBundle) return;
    auto bundlePath = mainBundle->pathForResource(EnvironmentsBundleName, "bundle");
    if (!bundlePath) return;
    auto bundle = core::Bundle::bundleWithPath(*bundlePath);
    if (!bundle) return;
    if (core::Value current = bundle->objectForInfoDictionaryKey(EnvironmentInfoKey); current.isString())
        currentEnvironment = current.string();
    for (const std::string& path : bundle->pathsForResourcesOfType(kSettingsFileType)) {
        std::filesystem::path file(path);
        std::string fileName = file.filename().string();
        if (fileName.starts_with(kInfoPrefix)) continue;
        core::Value settings = readSettingsFile(path);
        if (!settings.isDictionary()) continue;
        mergeInto(environmentNamed(environments, file.stem().string()), settings.dictionary());
    }
}
