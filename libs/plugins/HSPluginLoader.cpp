/*
 * Finds registered classes by protocol, creates one instance of each plug-in class at the first
 * request for a protocol, and caches the resulting list by protocol and each plug-in by name.
 * Every read and write of the two tables runs inside queue_.sync, so the maps are only touched on
 * the loader's serial queue. classesConformingTo is static and touches neither table. pluginNamed
 * sees only the plug-ins that an earlier pluginsConformingTo created.
 */
#include "libs/plugins/HSPluginLoader.h"

#include <mutex>

#include "libs/plugins/HSPluginEntryPoint.h"
#include "platform/core/objects/Class.h"
#include "platform/core/diagnostics/Log.h"

CORE_DEFINE_CLASS(HSPluginLoader, core::Object)

namespace {
constexpr const char* kQueueLabel = "HSPluginLoader";
}  // namespace

HSPluginLoader::HSPluginLoader() : queue_(kQueueLabel) {}

HSPluginLoader::~HSPluginLoader() = default;

// call_once makes the first caller, on any thread, create the loader, and every later caller gets
// the same shared pointer.
std::shared_ptr<HSPluginLoader> HSPluginLoader::sharedLoader() {
    static std::once_flag once;
    static std::shared_ptr<HSPluginLoader> loader;
    std::call_once(once, [] { loader = std::make_shared<HSPluginLoader>(); });
    return loader;
}

// Scans the whole class list on every call, with no cache and no lock.
std::vector<const core::Class*> HSPluginLoader::classesConformingTo(std::string_view protocol) {
    std::vector<const core::Class*> classes;
    for (const core::Class* cls : core::Class::allClasses()) {
        if (cls->declaresProtocol(protocol)) classes.push_back(cls);
    }
    return classes;
}

HSPluginLoader::PluginList HSPluginLoader::pluginsConformingTo(std::string_view protocol) {
    PluginList result;
    // The check and the creation run in one sync block, so two threads asking for the same
    // protocol at once create its plug-ins only once.
    queue_.sync([&] {
        if (auto cached = pluginsByProtocol_.find(protocol); cached != pluginsByProtocol_.end()) {
            result = cached->second;
            return;
        }
        auto plugins = std::make_shared<std::vector<core::Ref<core::Object>>>();
        for (const core::Class* cls : classesConformingTo(protocol)) {
            // Every plug-in protocol incorporates the entry point, so this
            // only drops a class that declares a protocol which is no plug-in
            // protocol, or one that cannot be created by name.
            if (!cls->declaresProtocol(HSPluginEntryPoint::ProtocolName) || !cls->canInstantiate()) continue;
            core::Ref<core::Object> plugin = cls->instantiate();
            // A class that declares the entry point protocol but does not derive from
            // HSPluginEntryPoint in C++ is still instantiated, then dropped here.
            auto* entryPoint = dynamic_cast<HSPluginEntryPoint*>(plugin.get());
            if (!entryPoint) continue;
            plugins->push_back(plugin);
            // A later plug-in of the same name replaces the earlier one here,
            // never in a protocol's list.
            pluginByName_[entryPoint->name()] = plugin;
        }
        // The list is a shared const vector, so every later caller gets this same object and none
        // can change it.
        result = plugins;
        // Even an empty list is cached, so a protocol with no plug-ins is not scanned again.
        pluginsByProtocol_.emplace(std::string(protocol), result);
        CORE_LOG("did load %u plugins conforming to %@", static_cast<unsigned>(result->size()), protocol);
    });
    return result;
}

core::Ref<core::Object> HSPluginLoader::pluginNamed(std::string_view name) {
    core::Ref<core::Object> plugin;
    queue_.sync([&] {
        if (auto it = pluginByName_.find(name); it != pluginByName_.end()) plugin = it->second;
    });
    return plugin;
}

std::map<std::string, core::Ref<core::Object>, std::less<>> HSPluginLoader::pluginByName() {
    std::map<std::string, core::Ref<core::Object>, std::less<>> table;
    // Answers a copy of the map taken on the queue; later changes to the loader do not reach it.
    queue_.sync([&] { table = pluginByName_; });
    return table;
}

void HSPluginLoader::setPluginByName(std::map<std::string, core::Ref<core::Object>, std::less<>> table) {
    // Replaces the name table wholesale; the protocol lists are left as they are and may still
    // hold plug-ins the new table lacks.
    queue_.sync([&] { pluginByName_ = std::move(table); });
}

std::map<std::string, HSPluginLoader::PluginList, std::less<>> HSPluginLoader::pluginsByProtocol() {
    std::map<std::string, PluginList, std::less<>> table;
    queue_.sync([&] { table = pluginsByProtocol_; });
    return table;
}

void HSPluginLoader::setPluginsByProtocol(std::map<std::string, PluginList, std::less<>> table) {
    queue_.sync([&] { pluginsByProtocol_ = std::move(table); });
}
