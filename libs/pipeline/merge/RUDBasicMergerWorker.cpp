#include "libs/pipeline/merge/RUDBasicMergerWorker.h"

#include "platform/core/diagnostics/Assert.h"
#include "platform/core/diagnostics/Log.h"
#include "platform/store/AttributeDescription.h"
#include "platform/store/ManagedObjectModel.h"
#include "platform/store/Predicate.h"
#include "platform/store/RelationshipDescription.h"
#include "platform/store/StoreError.h"

CORE_DEFINE_CLASS(RUDBasicMergerWorker, RUDMergerWorker)

namespace {
const core::Value kMissing;  // what a missing part reads as
}  // namespace

RUDBasicMergerWorker::Parts::Parts(const core::Value& resource)
    : entity(&kMissing), keys(&kMissing), fields(&kMissing), relations(&kMissing) {
    if (!resource.isDictionary()) return;
    bool seenEntity = false, seenKeys = false, seenFields = false, seenRelations = false;
    for (const auto& [name, value] : resource.dictionary()) {
        if (!name.isString()) continue;
        const std::string& text = name.string();
        // The first entry of a name counts, as in a lookup by name.
        if (text == "entity" && !seenEntity) {
            entity = &value;
            seenEntity = true;
        } else if (text == "keys" && !seenKeys) {
            keys = &value;
            seenKeys = true;
        } else if (text == "fields" && !seenFields) {
            fields = &value;
            seenFields = true;
        } else if (text == "relations" && !seenRelations) {
            relations = &value;
            seenRelations = true;
        }
    }
}

namespace {

store::FetchRequest lookupRequest(const std::string& entityName, const core::Value& keys) {
    store::FetchRequest request(entityName);
    std::vector<store::PredicateRef> terms;
    if (keys.isDictionary()) {
        // %K names the key, so a key name is never read as predicate syntax.
        for (const auto& [name, value] : keys.dictionary())
            terms.push_back(store::Predicate::withFormat("%K == %@", {name, value}));
    }
    if (!terms.empty()) request.setPredicate(terms.size() == 1 ? terms.front() : store::Predicate::andPredicate(terms));
    request.setFetchLimit(2);
    return request;
}

// The validation error of a value that the property `name` cannot hold.
core::ErrorPtr wrongKindError(const store::EntityDescription& entity, const std::string& name,
                              const core::Value& value) {
    return core::Error::make(
        store::ErrorDomain, store::ValidationError,
        core::Dictionary{
            {core::Error::LocalizedDescriptionKey, "La réponse du serveur contient une valeur inattendue."},
            {core::Error::DebugDescriptionKey, "\"" + name + "\" of " + entity.name() + " cannot hold the " +
                                                   value.typeName() + " " + value.description()},
            {store::ValidationKeyErrorKey, name},
            {store::ValidationValueErrorKey, value}});
}

// `inserted`: the object was just made, so no field can already hold the
// server's value and none is compared.
bool writeFields(const core::Value& fields, store::ManagedObject& object, bool inserted, core::ErrorPtr* error) {
    if (!fields.isDictionary()) return true;
    const store::EntityDescription& entity = object.entity();
    for (const auto& [nameValue, given] : fields.dictionary()) {
        if (!nameValue.isString()) continue;
        const std::string& name = nameValue.string();
        // Attributes are found by name once; the object is then written
        // through the description, without a second lookup.
        const store::AttributeDescription* attribute = entity.attributeNamed(name);
        if (!attribute && !entity.relationshipNamed(name)) continue;
        if (given.isNull()) {
            if (attribute)
                object.setAttributeValue(*attribute, core::Value());
            else
                object.setValueForKey(core::Value(), name);
            continue;
        }
        // Fields hold plain values, never objects of the merge's context, so
        // a relationship can only be cleared through them (with the null
        // marker); its links come through "relations".
        if (!attribute) {
            if (!given.isNil()) {
                if (error) *error = wrongKindError(entity, name, given);
                return false;
            }
            object.setValueForKey(given, name);
            continue;
        }
        core::Value decimal;
        if (given.isDecimal()) decimal = core::Value(given.doubleValue());
        const core::Value& value = given.isDecimal() ? decimal : given;
        if (!inserted && object.attributeValue(*attribute).isEqual(value)) continue;
        // A value the server sent in the wrong kind never reaches the store.
        if (!attribute->acceptsValue(value)) {
            if (error) *error = wrongKindError(entity, name, value);
            return false;
        }
        object.setAttributeValue(*attribute, value);
    }
    return true;
}

// A nested resource's object, or nullptr. The server chooses the nested
// items, so one whose entity the model does not know, whose entity is not the
// relationship's, or that cannot be merged is skipped with one log line
// (nullptr, `error` untouched), as a top-level item of an unknown entity is;
// only a bad answer (a failure of the whole run) sets `error`.
core::Ref<store::ManagedObject> mergeRelated(const core::Value& resource, const store::EntityDescription* expected,
                                             const std::string& relationship, store::ManagedObjectContext& context,
                                             RUDManagedObjectCache& cache, core::ErrorPtr* error) {
    // The entity is checked before anything is merged, so that a skipped
    // item leaves no object of its own behind.
    const core::Value& name = *RUDBasicMergerWorker::Parts(resource).entity;
    const store::EntityDescription* entity = name.isString() ? cache.entityNamed(name.string(), context) : nullptr;
    if (!entity || (expected && !entity->isKindOfEntity(*expected))) {
        CORE_LOG("skipping a nested %@ item of \"%s\": %s", name, relationship.c_str(),
                 entity ? ("its entity is not " + expected->name()).c_str() : "no such entity");
        return nullptr;
    }
    // A reference to an object of another list ("existing") links to the
    // object the store or the run holds, and never makes one: a list does
    // not invent what another list names.
    const core::Value& existing = resource["existing"];
    bool linksOnly = existing.isBool() && existing.boolValue();
    core::ErrorPtr nestedError;
    auto related = RUDBasicMergerWorker::mergeResource(resource, context, cache, nullptr, nullptr, &nestedError,
                                                       /*insertsMissing=*/!linksOnly);
    if (!related && !nestedError && linksOnly) {
        CORE_LOG("leaving \"%s\" as it is: the %@ of keys %@ is not stored", relationship.c_str(), name,
                 *RUDBasicMergerWorker::Parts(resource).keys);
        return nullptr;
    }
    if (!related && RUDMergerWorker::failsTheRun(nestedError)) {
        // A bad answer inside a nested resource ends the run like one at the top.
        if (error) *error = nestedError;
        return nullptr;
    }
    if (!related) CORE_LOG("skipping a nested %@ item of \"%s\": %@", name, relationship.c_str(), nestedError);
    return related;
}

bool writeRelations(const core::Value& relations, const core::Ref<store::ManagedObject>& object,
                    store::ManagedObjectContext& context, RUDManagedObjectCache& cache, core::ErrorPtr* error) {
    if (!relations.isDictionary()) return true;
    for (const auto& [nameValue, value] : relations.dictionary()) {
        std::string described;
        const std::string& name = nameValue.isString() ? nameValue.string() : (described = nameValue.description());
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
            members.reserve(items.size());
            for (const auto& item : items) {
                core::ErrorPtr failure;
                auto related = mergeRelated(item, expected, name, context, cache, &failure);
                if (failure) {
                    if (error) *error = failure;
                    return false;
                }
                if (related) members.push_back(core::Value(related));
            }
            object->setValueForKey(core::Value(std::move(members)), name);
        } else {
            core::ErrorPtr failure;
            auto related = mergeRelated(value, expected, name, context, cache, &failure);
            if (failure) {
                if (error) *error = failure;
                return false;
            }
            if (!related) continue;  // skipped: the relationship stays as it was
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

}  // namespace

const store::EntityDescription* RUDBasicMergerWorker::entityDescription() const {
    const core::Value& entity = mappedResource()["entity"];
    if (!entity.isString()) return nullptr;
    return store::EntityDescription::entityForName(entity.string(), *managedObjectContext());
}

store::FetchRequest RUDBasicMergerWorker::fetchRequest() const {
    const core::Value& entity = mappedResource()["entity"];
    CORE_ASSERT(entityDescription(), "failed to find entity %s in %s", entity.description().c_str(),
                managedObjectContext()->description().c_str());
    return lookupRequest(entity.string(), mappedResource()["keys"]);
}

core::Ref<store::ManagedObject> RUDBasicMergerWorker::managedObjectCreated(bool* created, core::ErrorPtr* error) {
    std::string key = cacheKey();
    return mergeResource(mappedResource(), *managedObjectContext(), *objectCache(), &key, created, error);
}

core::Ref<store::ManagedObject> RUDBasicMergerWorker::mergeResource(const core::Value& resource,
                                                                    store::ManagedObjectContext& context,
                                                                    RUDManagedObjectCache& cache,
                                                                    const std::string* cacheKey, bool* created,
                                                                    core::ErrorPtr* error, bool insertsMissing) {
    Parts parts(resource);
    // One buffer per thread for the keys that are only looked up: most
    // lookups find an object or mean a new one, and need no string that outlives them.
    thread_local std::string buffer;
    std::string_view key;
    if (cacheKey) {
        key = *cacheKey;
    } else {
        RUDManagedObjectCache::cacheKeyInto(buffer, *parts.entity, *parts.keys);
        key = buffer;
    }
    core::Ref<store::ManagedObject> object;
    std::optional<store::ManagedObjectID> cached = cache.managedObjectIdForCacheKey(key);
    if (cached) object = context.objectWithID(*cached);

    bool inserted = false;
    if (!object) {
        const core::Value& name = *parts.entity;
        const store::EntityDescription* entity = name.isString() ? cache.entityNamed(name.string(), context) : nullptr;
        if (!entity) {
            if (error) {
                *error = core::Error::make(
                    RUDMergerErrorDomain, RUDMergerErrorUnknownEntity,
                    core::Dictionary{{RUDMergerEntityNameKey, name.isNil() ? core::Value::null() : name}});
            }
            return nullptr;
        }
        // After the prefetch of this entity and key, a miss means the store
        // has no such object: the lookup fetch would find nothing.
        const core::Value& keys = *parts.keys;
        const core::Value* keyName = keys.count() == 1 ? &keys.dictionary().entries().front().first : nullptr;
        bool knownMissing =
            keyName && (keyName->isString() ? cache.wasPrefetched(entity->name(), keyName->string())
                                            : cache.wasPrefetched(entity->name(), keyName->description()));
        std::optional<std::vector<core::Ref<store::ManagedObject>>> found;
        if (!knownMissing) {
            found = context.executeFetchRequest(lookupRequest(entity->name(), keys), error);
            if (!found) return nullptr;
        }
        if (found && !found->empty()) {
            object = found->back();
        } else if (!insertsMissing) {
            if (created) *created = false;
            return nullptr;
        } else {
            object = context.insertNewObject(*entity, error);
            if (!object) return nullptr;
            inserted = true;
        }
    }
    // A fetch or the nested merges below may reuse the buffer: the key is
    // entered before either runs.
    if (!cached || *cached != object->objectID()) cache.setManagedObjectID(object->objectID(), key);

    if (!writeFields(*parts.fields, *object, inserted, error) ||
        !writeRelations(*parts.relations, object, context, cache, error))
        return nullptr;
    if (created) *created = inserted;
    return object;
}
