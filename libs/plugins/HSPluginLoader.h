#pragma once
// HSPluginLoader: the process-wide registry of plug-ins. A library asks it
// for the plug-ins of a protocol without knowing which application classes
// supply them; the loader finds every registered class that declares the
// protocol itself (a base class's declaration does not count), creates one
// instance of each, and keeps the list for the rest of the process.
//
//   for (const auto& plugin : HSPluginLoader::sharedLoader()->pluginsConformingTo<HSEnvironmentPlugin>(
//            HSEnvironmentPlugin::ProtocolName))
//       use(plugin->settingsForEnvironment("Production"));
//
// Every lookup runs synchronously on the loader's serial queue
// "HSPluginLoader". The loader is not re-entrant: a plug-in's constructor
// must not ask the loader, or it waits on the queue it runs on.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"

#include "platform/core/threads/DispatchQueue.h"

namespace core {
class Class;
}  // namespace core

class HSPluginLoader : public core::Object {
    CORE_OBJECT(HSPluginLoader)

public:
    using PluginList = std::shared_ptr<const std::vector<core::Ref<core::Object>>>;

    HSPluginLoader();
    ~HSPluginLoader() override;

    static std::shared_ptr<HSPluginLoader> sharedLoader();

    // The registered classes that declare `protocol` themselves, in the order
    // of the class list.
    static std::vector<const core::Class*> classesConformingTo(std::string_view protocol);

    // The plug-ins of `protocol`, created at the first request for it. The
    // same list object is answered for every later request.
    PluginList pluginsConformingTo(std::string_view protocol);
    // The same list, each plug-in seen through its protocol's C++ class.
    template <class P>
    std::vector<std::shared_ptr<P>> pluginsConformingTo(std::string_view protocol) {
        std::vector<std::shared_ptr<P>> out;
        for (const auto& plugin : *pluginsConformingTo(protocol)) {
            if (auto typed = std::dynamic_pointer_cast<P>(plugin)) out.push_back(std::move(typed));
        }
        return out;
    }

    // The plug-in stored under `name` by an earlier pluginsConformingTo, or
    // null; it never scans the classes itself.
    core::Ref<core::Object> pluginNamed(std::string_view name);

    // The two tables. Read and written on the loader's queue.
    std::map<std::string, core::Ref<core::Object>, std::less<>> pluginByName();
    void setPluginByName(std::map<std::string, core::Ref<core::Object>, std::less<>> table);
    std::map<std::string, PluginList, std::less<>> pluginsByProtocol();
    void setPluginsByProtocol(std::map<std::string, PluginList, std::less<>> table);

private:
    core::DispatchQueue queue_;
    std::map<std::string, core::Ref<core::Object>, std::less<>> pluginByName_;
    std::map<std::string, PluginList, std::less<>> pluginsByProtocol_;
};
