#pragma once
// RUDMergerWorker: merges one mapped resource into a context: finds the
// object that its "entity" and "keys" name (through the run's cache, then a
// fetch), or inserts one, and writes its "fields" and "relations". Nested
// resources get workers of their own, sharing the context and the cache.

#include <mutex>
#include <optional>
#include <string>

#include "libs/pipeline/merge/RUDManagedObjectCache.h"
#include "platform/core/objects/Error.h"
#include "platform/core/objects/Object.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/ManagedObjectContext.h"

inline constexpr const char* RUDMergerErrorDomain = "rez.azivizivuvuzav.RUDMergerErrorDomain";
inline constexpr long RUDMergerErrorUnknownEntity = 1;
inline constexpr const char* RUDMergerEntityNameKey = "rez.azivizivuvuzav.EntityName";

class RUDMergerWorker : public core::Object {
    CORE_OBJECT(RUDMergerWorker)
public:
    // A new RUDBasicMergerWorker for the resource; there is no registry of merge workers.
    static core::Ref<RUDMergerWorker> workerForMappedResource(const core::Value& mappedResource);

    // The merged object, or null with *error. *created tells whether it was inserted.
    virtual core::Ref<store::ManagedObject> managedObjectCreated(bool* created, core::ErrorPtr* error);

    // Whether a worker's error is one of the answer itself, which ends the
    // whole run: a value of the wrong kind (the store's validation error) or
    // keys that the entity does not have (its unknown-key error). Other
    // failures leave the resource out.
    static bool failsTheRun(const core::ErrorPtr& error);

    const core::Value& mappedResource() const noexcept { return mappedResource_; }
    void setMappedResource(core::Value resource) { mappedResource_ = std::move(resource); }
    const core::Ref<store::ManagedObjectContext>& managedObjectContext() const noexcept { return context_; }
    void setManagedObjectContext(core::Ref<store::ManagedObjectContext> context) { context_ = std::move(context); }
    RUDManagedObjectCache* objectCache() const noexcept { return cache_; }
    void setObjectCache(RUDManagedObjectCache* cache) { cache_ = cache; }

    // Computed from the resource on first read; may be set from outside.
    std::string cacheKey();
    void setCacheKey(std::string key);

private:
    core::Value mappedResource_;
    core::Ref<store::ManagedObjectContext> context_;
    RUDManagedObjectCache* cache_ = nullptr;  // owned by the merge run, which outlives its workers
    std::mutex cacheKeyMutex_;
    std::optional<std::string> cacheKey_;
};
