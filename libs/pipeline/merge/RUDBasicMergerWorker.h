#pragma once
// RUDBasicMergerWorker: the merge worker: find or insert, then fields and
// relations. Values are written only when they differ from the current ones,
// so a run in which nothing changed leaves nothing to save. A value of the
// wrong kind for its attribute ends the merge with a validation error
// instead of reaching the store.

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

private:
    // `inserted`: the object was just made, so no field can already hold the
    // server's value and none is compared.
    bool writeFields(store::ManagedObject& object, bool inserted, core::ErrorPtr* error);
    bool writeRelations(const core::Ref<store::ManagedObject>& object, core::ErrorPtr* error);
    core::Ref<store::ManagedObject> mergeRelated(const core::Value& resource, const store::EntityDescription* expected,
                                                 core::ErrorPtr* error);
};
