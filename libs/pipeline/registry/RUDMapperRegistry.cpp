/*
 * Builds the model-name-to-mapper table when the registry is constructed. Each plugin class that
 * conforms to the mapper protocol gives one record per model name it answers, all with that
 * class's priority. Records for the same name collapse into one, so a lookup returns the class
 * named by the single record stored for that name.
 */
#include "libs/pipeline/registry/RUDMapperRegistry.h"

#include "libs/pipeline/registry/RUDRegistrationScan.h"
#include "libs/plugins/HSPluginLoader.h"

CORE_DEFINE_CLASS(RUDMapperRegistry, core::Object, [](core::ClassBuilder<RUDMapperRegistry>& c) { c.noFactory(); })

RUDMapperRegistry::RUDMapperRegistry() { registerWorkers(); }

void RUDMapperRegistry::registerWorkers() {
    for (const core::Class* cls : HSPluginLoader::classesConformingTo(RUDMapperRegistrationProtocol)) {
        // The priority is read once per class and shared by all of that class's model names.
        std::int32_t priority = rud::registrationPriority(*cls);
        for (const auto& name : rud::registrationKeys(*cls, "supportedModelName", "supportedModelNames")) {
            RUDMapperRegistrationInfo info;
            info.workerClassName = cls->name();
            info.priority = priority;
            info.modelName = name;
            registerMapperWorker(std::move(info));
        }
    }
}

// Keeps one record per model name. A new record replaces the stored one only when its priority is
// strictly higher. For example, a stored priority of 5 loses to 6 but survives a second 5, so
// among equals the first class scanned wins.
void RUDMapperRegistry::registerMapperWorker(RUDMapperRegistrationInfo info) {
    for (auto& stored : modelNameMapping_) {
        if (stored.modelName != info.modelName) continue;
        if (stored.priority < info.priority) stored = std::move(info);
        return;
    }
    modelNameMapping_.push_back(std::move(info));
}

const core::Class* RUDMapperRegistry::workerClassForModelName(std::string_view modelName) const {
    for (const auto& record : modelNameMapping_)
        if (record.modelName == modelName) return core::Class::named(record.workerClassName);
    return nullptr;
}
