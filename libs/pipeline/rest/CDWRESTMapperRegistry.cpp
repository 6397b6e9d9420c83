/*
 * Builds two tables keyed by entity name and then by REST operation: one of path templates and one
 * of value transformer class names. The constructor fills them by asking every class that declares
 * the registration protocol itself for its class functions. registerAllURLs feeds registerURLPath
 * and registerValueTransformerClass, and the two lookups read the same tables. One mutex guards
 * both tables in each register and lookup call; registerAllURLs takes no lock itself, only the
 * calls it makes do.
 */
#include "libs/pipeline/rest/CDWRESTMapperRegistry.h"

#include "libs/plugins/HSPluginLoader.h"

CORE_DEFINE_CLASS(CDWRESTMapperRegistry, core::Object,
                  [](core::ClassBuilder<CDWRESTMapperRegistry>& c) { c.noFactory(); })

CDWRESTMapperRegistry::CDWRESTMapperRegistry() { registerAllURLs(); }

void CDWRESTMapperRegistry::registerAllURLs() {
    // Each entry pairs a class function name with the operation its answer is filed under; each
    // operation has its own slot, so the order of entries decides nothing.
    static constexpr std::pair<const char*, CDWRESTOperation> kPaths[] = {
        {"urlPathForRESTReadOperation", CDWRESTOperationRead},
        {"urlPathForRESTCreateOperation", CDWRESTOperationCreate},
        {"urlPathForRESTUpdateOperation", CDWRESTOperationUpdate},
        {"urlPathForRESTDeleteOperation", CDWRESTOperationDelete},
        {"urlPathForRESTListOperation", CDWRESTOperationList},
    };
    // Only update and create take a transformer; the other operations never get one here.
    static constexpr std::pair<const char*, CDWRESTOperation> kTransformers[] = {
        {"valueTransformerClassForRESTUpdateOperation", CDWRESTOperationUpdate},
        {"valueTransformerClassForRESTCreateOperation", CDWRESTOperationCreate},
    };
    // Classes come in the class list's order, so a later class with the same entity overwrites
    // only the operations it answers itself; operations that only an earlier class supplied stay.
    for (const core::Class* cls : HSPluginLoader::classesConformingTo(CDWRESTMapperRegistrationProtocol)) {
        // A class without a string entityName is skipped whole, even when it answers path or
        // transformer functions.
        if (!cls->answersClassFunction("entityName")) continue;
        core::Value entity = cls->callClassFunction("entityName");
        if (!entity.isString()) continue;
        for (const auto& [function, operation] : kPaths) {
            if (!cls->answersClassFunction(function)) continue;
            core::Value path = cls->callClassFunction(function);
            // A non-string answer is ignored, which leaves any template an earlier class stored
            // for that operation in place.
            if (path.isString()) registerURLPath(path.string(), entity.string(), operation);
        }
        for (const auto& [function, operation] : kTransformers) {
            if (!cls->answersClassFunction(function)) continue;
            core::Value name = cls->callClassFunction(function);
            // The answer is a class name, resolved here so that a name with no registered class is
            // dropped instead of stored.
            const core::Class* transformer = name.isString() ? core::Class::named(name.string()) : nullptr;
            if (transformer) registerValueTransformerClass(*transformer, entity.string(), operation);
        }
    }
}

std::optional<std::string> CDWRESTMapperRegistry::urlPathForEntityNamed(std::string_view entityName,
                                                                        CDWRESTOperation operation) const {
    std::lock_guard lock(mutex_);
    // The std::less<> comparator lets the string_view key be found without building a std::string.
    auto entity = registeredURLs_.find(entityName);
    if (entity == registeredURLs_.end()) return std::nullopt;
    auto path = entity->second.find(operation);
    if (path == entity->second.end()) return std::nullopt;
    // Answers a copy of the template, so the caller keeps it after the lock is released and across
    // later registrations.
    return path->second;
}

void CDWRESTMapperRegistry::registerURLPath(std::string path, std::string entityName, CDWRESTOperation operation) {
    std::lock_guard lock(mutex_);
    // operator[] creates the entity's inner map at its first registration and replaces any earlier
    // template for the same operation.
    registeredURLs_[std::move(entityName)][operation] = std::move(path);
}

const core::Class* CDWRESTMapperRegistry::valueTransformClassForEntityNamed(std::string_view entityName,
                                                                            CDWRESTOperation operation) const {
    std::lock_guard lock(mutex_);
    auto entity = registeredValueTransformers_.find(entityName);
    if (entity == registeredValueTransformers_.end()) return nullptr;
    auto name = entity->second.find(operation);
    if (name == entity->second.end()) return nullptr;
    // Only the name is stored, so the class is resolved again on every call, and a name that no
    // longer resolves gives null.
    return core::Class::named(name->second);
}

void CDWRESTMapperRegistry::registerValueTransformerClass(const core::Class& cls, std::string entityName,
                                                          CDWRESTOperation operation) {
    std::lock_guard lock(mutex_);
    // Stores cls.name() rather than the class pointer; the lookup above turns it back into a
    // class.
    registeredValueTransformers_[std::move(entityName)][operation] = cls.name();
}
