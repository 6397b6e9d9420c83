#pragma once
// RUDBasicMergerWorker: the merge worker: find or insert, then fields and
// relations. Values are written only when they differ from the current ones,
// so a run in which nothing changed leaves nothing to save. A value of the
// wrong kind for its attribute ends the merge with a validation error
// instead of reaching the store.
//
// The merge stage and nested resources call mergeResource, which does a
// worker's work without making one: a run merges tens of thousands of
// records, and a worker object per record (and per nested record) cost as
// much as the merge itself.

#include <string>

#include "libs/pipeline/merge/RUDMergerWorker.h"
#include "platform/store/EntityDescription.h"
#include "platform/store/FetchRequest.h"

class RUDBasicMergerWorker : public RUDMergerWorker {
    CORE_OBJECT(RUDBasicMergerWorker)
public:
    // The entity of the resource's "entity" in the context's model, or null.
    const store::EntityDescription* entityDescription() const;
    // The lookup of the resource's object: its entity, its keys, at most 2 objects.
    store::FetchRequest fetchRequest() const;

    core::Ref<store::ManagedObject> managedObjectCreated(bool* created, core::ErrorPtr* error) override;

    // The four parts of a mapped resource, read in one pass over its entries
    // (a lookup by name walks them each time). They point into the
    // resource, which must outlive them; a missing part reads as nil.
    struct Parts {
        explicit Parts(const core::Value& resource);
        const core::Value* entity;
        const core::Value* keys;
        const core::Value* fields;
        const core::Value* relations;
    };

    // Finds or inserts the object of `resource` in `context` and writes its
    // fields and relations, as managedObjectCreated does. `cacheKey` is the
    // resource's key when it is known already, else null. Without
    // `insertsMissing`, an object that neither the run nor the store holds
    // is not made: null, without an error.
    static core::Ref<store::ManagedObject> mergeResource(const core::Value& resource,
                                                         store::ManagedObjectContext& context,
                                                         RUDManagedObjectCache& cache, const std::string* cacheKey,
                                                         bool* created, core::ErrorPtr* error,
                                                         bool insertsMissing = true);
};
