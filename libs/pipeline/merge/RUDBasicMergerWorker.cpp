#include "libs/pipeline/merge/RUDBasicMergerWorker.h"

#include "platform/core/diagnostics/Assert.h"
#include "platform/store/AttributeDescription.h"
#include "platform/store/ManagedObjectModel.h"
#include "platform/store/Predicate.h"
#include "platform/store/RelationshipDescription.h"
#include "platform/store/StoreError.h"

CORE_DEFINE_CLASS(RUDBasicMergerWorker, RUDMergerWorker)

const store::EntityDescription* RUDBasicMergerWorker::entityDescription() const {
    const core::Value& entity = mappedResource()["entity"];
    if (!entity.isString()) return nullptr;
    return store::EntityDescription::entityForName(entity.string(), *managedObjectContext());
}

store::FetchRequest RUDBasicMergerWorker::fetchRequest() const {
    const core::Value& entity = mappedResource()["entity"];
    CORE_ASSERT(entityDescription(), "failed to find entity %s in %s", entity.description().c_str(),
                managedObjectContext()->description().c_str());
    store::FetchRequest request(entity.string());
    std::vector<store::PredicateRef> terms;
    if (const core::Value& keys = mappedResource()["keys"]; keys.isDictionary()) {
        // %K names the key, so a key name is never read as predicate syntax.
        for (const auto& [name, value] : keys.dictionary())
            terms.push_back(store::Predicate::withFormat("%K == %@", {name, value}));
    }
    if (!terms.empty()) request.setPredicate(terms.size() == 1 ? terms.front() : store::Predicate::andPredicate(terms));
    request.setFetchLimit(2);
    return request;
}

core::Ref<store::ManagedObject> RUDBasicMergerWorker::managedObjectCreated(bool* created, core::ErrorPtr* error) {
    const auto& context = managedObjectContext();
    std::string key = cacheKey();
    core::Ref<store::ManagedObject> object;
    if (auto id = objectCache()->managedObjectIdForCacheKey(key)) object = context->objectWithID(*id);

    bool inserted = false;
    if (!object) {
        const store::EntityDescription* entity = entityDescription();
        if (!entity) {
            const core::Value& name = mappedResource()["entity"];
            if (error) {
                *error = core::Error::make(
                    RUDMergerErrorDomain, RUDMergerErrorUnknownEntity,
                    core::Dictionary{{RUDMergerEntityNameKey, name.isNil() ? core::Value::null() : name}});
            }
            return nullptr;
        }
        // After the prefetch of this entity and key, a miss means the store
        // has no such object: the lookup fetch would find nothing.
        const core::Value& keys = mappedResource()["keys"];
        bool knownMissing =
            keys.count() == 1 &&
            objectCache()->wasPrefetched(entity->name(), keys.dictionary().entries().front().first.description());
        std::optional<std::vector<core::Ref<store::ManagedObject>>> found;
        if (!knownMissing) {
            found = context->executeFetchRequest(fetchRequest(), error);
            if (!found) return nullptr;
        }
        if (found && !found->empty()) {
            object = found->back();
        } else {
            object = context->insertNewObject(entity->name(), error);
            if (!object) return nullptr;
            inserted = true;
        }
    }
    objectCache()->setManagedObjectID(object->objectID(), key);

    if (!writeFields(*object, inserted, error) || !writeRelations(object, error)) return nullptr;
    if (created) *created = inserted;
    return object;
}

namespace {

// The validation error of a value that the property `name` cannot hold.
core::ErrorPtr wrongKindError(const store::EntityDescription& entity, const std::string& name,
                              const core::Value& value) {
    return core::Error::make(store::ErrorDomain, store::ValidationError,
                             core::Dictionary{{core::Error::LocalizedDescriptionKey,
                                               "\"" + name + "\" of " + entity.name() + " cannot hold the " +
                                                   value.typeName() + " " + value.description()},
                                              {store::ValidationKeyErrorKey, name},
                                              {store::ValidationValueErrorKey, value}});
}

}  // namespace

bool RUDBasicMergerWorker::writeFields(store::ManagedObject& object, bool inserted, core::ErrorPtr* error) {
    const core::Value& fields = mappedResource()["fields"];
    if (!fields.isDictionary()) return true;
    const store::EntityDescription& entity = object.entity();
    for (const auto& [nameValue, given] : fields.dictionary()) {
        if (!nameValue.isString()) continue;
        const std::string& name = nameValue.string();
        if (!entity.hasProperty(name)) continue;
        if (given.isNull()) {
            object.setValueForKey(core::Value(), name);
            continue;
        }
        core::Value value = given.isDecimal() ? core::Value(given.doubleValue()) : given;
        const store::AttributeDescription* attribute = entity.attributeNamed(name);
        // A value the server sent in the wrong kind never reaches the store.
        // Fields hold plain values, never objects of the merge's context, so
        // a relationship can only be cleared through them (with the null
        // marker); its links come through "relations".
        if (!attribute && !value.isNil()) {
            if (error) *error = wrongKindError(entity, name, value);
            return false;
        }
        if (!inserted && object.valueForKey(name).isEqual(value)) continue;
        if (attribute && !attribute->acceptsValue(value)) {
            if (error) *error = wrongKindError(entity, name, value);
            return false;
        }
        object.setValueForKey(value, name);
    }
    return true;
}

core::Ref<store::ManagedObject> RUDBasicMergerWorker::mergeRelated(const core::Value& resource,
                                                                   const store::EntityDescription* expected,
                                                                   core::ErrorPtr* error) {
    auto worker = workerForMappedResource(resource);
    worker->setManagedObjectContext(managedObjectContext());
    worker->setObjectCache(objectCache());
    core::ErrorPtr nestedError;
    auto related = worker->managedObjectCreated(nullptr, &nestedError);
    if (!related && failsTheRun(nestedError)) {
        // A bad answer inside a nested resource ends the run like one at the top.
        if (error) *error = nestedError;
        return nullptr;
    }
    CORE_ASSERT(related, "failed to create relateManagedObject from resource %s, error is %s",
                resource.description().c_str(), nestedError ? nestedError->description().c_str() : "(null)");
    CORE_ASSERT(expected && related->entity().isKindOfEntity(*expected), "expected entity %s, got %s",
                expected ? expected->name().c_str() : "(null)", related->entity().name().c_str());
    return related;
}

bool RUDBasicMergerWorker::writeRelations(const core::Ref<store::ManagedObject>& object, core::ErrorPtr* error) {
    const core::Value& relations = mappedResource()["relations"];
    if (!relations.isDictionary()) return true;
    for (const auto& [nameValue, value] : relations.dictionary()) {
        std::string name = nameValue.description();
        const store::RelationshipDescription* relationship = object->entity().relationshipNamed(name);
        CORE_ASSERT(relationship, "unable to find relationship named %s in entity %s", name.c_str(),
                    object->entity().name().c_str());
        const store::RelationshipDescription* inverse = relationship->inverseRelationship();
        const store::EntityDescription* expected = inverse ? &inverse->entity() : nullptr;

        if (value.isNull()) {
            object->setValueForKey(core::Value(), name);
        } else if (value.isArray() || value.isSet()) {
            const std::vector<core::Value>& items = value.isArray() ? value.array() : value.set().values();
            core::Array members;
            for (const auto& item : items) {
                auto related = mergeRelated(item, expected, error);
                if (!related) return false;
                members.push_back(core::Value(related));
            }
            object->setValueForKey(core::Value(std::move(members)), name);
        } else {
            auto related = mergeRelated(value, expected, error);
            if (!related) return false;
            if (inverse->isToMany()) {
                object->setValueForKey(core::Value(related), name);
            } else {
                // Setting the to-one side adds the object to a to-many
                // relationship and keeps its other members.
                related->setValueForKey(core::Value(object), inverse->name());
            }
        }
    }
    return true;
}
