#include "libs/pipeline/merge/RUDUnchangedRecords.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

#include "libs/pipeline/merge/RUDBasicMergerWorker.h"
#include "libs/pipeline/merge/RUDManagedObjectCache.h"
#include "platform/store/AttributeDescription.h"
#include "platform/store/EntityDescription.h"
#include "platform/store/RelationshipDescription.h"

namespace {

// How many records are compared in one visit to the parent's queue: a few
// milliseconds of the caller's thread at a time.
constexpr std::size_t kRecordsPerBlock = 1024;

// Keys compared here are texts and whole numbers, by kind and value: for
// those, equal keys are also equal as the run's cache keys (their
// descriptions). A key of another kind, or a text where the stored key is a
// number, finds nothing here and the record is merged.
bool comparableKey(const core::Value& value) { return value.isString() || value.isInteger(); }

struct KeyHash {
    std::size_t operator()(const core::Value& key) const noexcept { return key.hash(); }
};
struct SameKey {
    bool operator()(const core::Value& a, const core::Value& b) const noexcept {
        return a.type() == b.type() && a.isEqual(b);
    }
};

}  // namespace

// Lives on the parent's queue only, for one visit; the index of keys is
// rebuilt on the first visit and kept as IDs between visits (the parent may
// drop or reload its objects meanwhile: they are looked up again by ID).
struct RUDUnchangedRecords::Comparer {
    struct Indexed {
        const KeyedEntity* names;
        const store::EntityDescription* entity;
        bool active;  // false once the parent has unsaved changes of the entity
        // Key value -> the parent's object of that key; an invalid ID where
        // two objects share a key (neither is compared then). The key values
        // are the objects' own (shared, not copied).
        std::unordered_map<core::Value, store::ManagedObjectID, KeyHash, SameKey> objects;
    };

    store::ManagedObjectContext& parent;
    RUDManagedObjectCache& cache;
    std::vector<Indexed> indexed;

    const Indexed* indexedFor(const store::EntityDescription* entity) const {
        for (const Indexed& candidate : indexed)
            if (candidate.entity == entity) return &candidate;
        return nullptr;
    }

    // Returns whether any object was entered.
    bool buildIndex() {
        bool any = false;
        parent.forEachRegisteredObject([&](const store::ManagedObject& object) {
            if (object.isFault() || object.hasChanges() || object.objectID().isTemporaryID()) return;
            for (Indexed& candidate : indexed) {
                if (!object.entity().isKindOfEntity(*candidate.entity)) continue;
                const store::AttributeDescription* attribute =
                    object.entity().attributeNamed(candidate.names->keyName);
                if (!attribute) continue;
                const core::Value& value = object.attributeValue(*attribute);
                if (!comparableKey(value)) continue;
                auto [at, added] = candidate.objects.try_emplace(value, object.objectID());
                if (!added) at->second = store::ManagedObjectID();
                any = true;
            }
        });
        return any;
    }

    // An entity with unsaved changes in the parent is no longer compared:
    // which object a key names then depends on those changes.
    void deactivateChangedEntities() {
        auto deactivate = [&](const std::vector<core::Ref<store::ManagedObject>>& objects) {
            for (const auto& object : objects)
                for (Indexed& candidate : indexed)
                    if (object->entity().isKindOfEntity(*candidate.entity)) candidate.active = false;
        };
        deactivate(parent.insertedObjects());
        deactivate(parent.updatedObjects());
        deactivate(parent.deletedObjects());
    }

    // Whether every field of the record holds the object's value, as the
    // merge's writes compare them: nothing would be written.
    static bool fieldsEqual(const core::Value& fields, const store::ManagedObject& object) {
        if (!fields.isDictionary()) return true;
        const store::EntityDescription& entity = object.entity();
        for (const auto& [nameValue, given] : fields.dictionary()) {
            if (!nameValue.isString()) continue;
            const store::AttributeDescription* attribute = entity.attributeNamed(nameValue.string());
            if (!attribute) {
                if (entity.relationshipNamed(nameValue.string())) return false;  // left to the merge
                continue;
            }
            const core::Value& current = object.attributeValue(*attribute);
            if (given.isNull()) {
                if (!current.isNil()) return false;
                continue;
            }
            if (given.isDecimal() ? !current.isEqual(core::Value(given.doubleValue())) : !current.isEqual(given))
                return false;
        }
        return true;
    }

    // The parent's object of `resource` when the record and its nested
    // records change nothing, their IDs appended to `touched` (the record's
    // own first); else null, `touched` as it was.
    const store::ManagedObject* compare(const core::Value& resource, std::vector<store::ManagedObjectID>& touched) {
        std::size_t mark = touched.size();
        const store::ManagedObject* object = compareTree(resource, touched);
        if (!object) touched.resize(mark);
        return object;
    }

    const store::ManagedObject* compareTree(const core::Value& resource,
                                            std::vector<store::ManagedObjectID>& touched) {
        if (!resource.isDictionary()) return nullptr;
        RUDBasicMergerWorker::Parts parts(resource);
        const core::Value& entityName = *parts.entity;
        const core::Value& keys = *parts.keys;
        if (!entityName.isString() || !keys.isDictionary() || keys.count() != 1) return nullptr;
        const Indexed* entry = indexedFor(cache.entityNamed(entityName.string(), parent));
        if (!entry || !entry->active) return nullptr;
        const auto& [keyName, keyValue] = keys.dictionary().entries().front();
        if (!keyName.isString() || keyName.string() != entry->names->keyName || !comparableKey(keyValue))
            return nullptr;
        auto found = entry->objects.find(keyValue);
        if (found == entry->objects.end() || !found->second.isValid()) return nullptr;
        core::Ref<store::ManagedObject> object = parent.objectRegisteredForID(found->second);
        if (!object || object->isFault() || object->hasChanges()) return nullptr;
        if (!fieldsEqual(*parts.fields, *object)) return nullptr;
        touched.push_back(object->objectID());

        const core::Value& relations = *parts.relations;
        if (!relations.isDictionary()) return object.get();  // the merge ignores such relations too
        for (const auto& [nameValue, related] : relations.dictionary()) {
            // Only a single nested record linked through a to-one is
            // compared; the merge writes any other relation.
            if (!nameValue.isString() || !related.isDictionary()) return nullptr;
            const store::RelationshipDescription* relationship =
                object->entity().relationshipNamed(nameValue.string());
            const store::RelationshipDescription* inverse =
                relationship ? relationship->inverseRelationship() : nullptr;
            if (!inverse) return nullptr;
            const store::ManagedObject* target = compareTree(related, touched);
            if (!target || !target->entity().isKindOfEntity(inverse->entity())) return nullptr;
            if (inverse->isToMany()) {
                // The merge sets the relationship of the record itself.
                if (relationship->isToMany() || object->toOneObject(*relationship) != target) return nullptr;
            } else if (target->toOneObject(*inverse) != object.get()) {
                // The merge sets the to-one inverse of the nested object.
                return nullptr;
            }
        }
        return object.get();
    }
};

void RUDUnchangedRecords::find(const core::Array& records, const std::vector<KeyedEntity>& entities,
                               store::ManagedObjectContext& parent, RUDManagedObjectCache& cache) {
    spans_.clear();
    touched_.clear();
    unchangedCount_ = 0;
    if (entities.empty() || records.empty()) return;

    Comparer comparer{parent, cache, {}};
    bool anyIndexed = false;
    parent.performBlockAndWait([&] {
        for (const KeyedEntity& names : entities) {
            const store::EntityDescription* entity = cache.entityNamed(names.entity, parent);
            if (entity && entity->attributeNamed(names.keyName))
                comparer.indexed.push_back({&names, entity, true, {}});
        }
        comparer.deactivateChangedEntities();
        anyIndexed = comparer.buildIndex();
    });
    // No object of the parent answers a key (the usual first download):
    // every record is merged, and the parent is not visited again.
    if (!anyIndexed) return;

    spans_.resize(records.size());
    for (std::size_t first = 0; first < records.size(); first += kRecordsPerBlock) {
        std::size_t end = std::min(records.size(), first + kRecordsPerBlock);
        parent.performBlockAndWait([&] {
            comparer.deactivateChangedEntities();
            for (std::size_t i = first; i < end; ++i) {
                std::size_t mark = touched_.size();
                if (!comparer.compare(records[i], touched_)) continue;
                spans_[i] = {static_cast<std::uint32_t>(mark), static_cast<std::uint32_t>(touched_.size() - mark)};
                ++unchangedCount_;
            }
            // The index's key values share their texts with the parent's
            // objects: they are let go on the parent's queue too.
            if (end == records.size())
                for (auto& entry : comparer.indexed) entry.objects = {};
        });
    }

}

bool RUDUnchangedRecords::stillUnchanged(std::size_t record, const store::ManagedObjectContext& child) const {
    const Span& span = spans_[record];
    for (std::uint32_t i = span.first; i < span.first + span.count; ++i) {
        auto object = child.objectRegisteredForID(touched_[i]);
        if (object && object->hasChanges()) return false;
    }
    return true;
}

std::size_t RUDUnchangedRecords::enterTree(const core::Value& resource, std::size_t at, RUDManagedObjectCache& cache,
                                           std::string& key) const {
    // The same walk as the comparison's: the record, then its nested records in order.
    RUDBasicMergerWorker::Parts parts(resource);
    RUDManagedObjectCache::cacheKeyInto(key, *parts.entity, *parts.keys);
    cache.setManagedObjectID(touched_[at++], key);
    if (parts.relations->isDictionary())
        for (const auto& [name, related] : parts.relations->dictionary()) at = enterTree(related, at, cache, key);
    return at;
}

void RUDUnchangedRecords::enterObjects(std::size_t record, const core::Value& resource,
                                       RUDManagedObjectCache& cache) const {
    std::string key;
    enterTree(resource, spans_[record].first, cache, key);
}
