#include "libs/pipeline/merge/RUDUnchangedRecords.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <latch>
#include <memory>
#include <unordered_map>

#include "libs/pipeline/merge/RUDBasicMergerWorker.h"
#include "libs/pipeline/merge/RUDManagedObjectCache.h"
#include "platform/core/threads/DispatchQueue.h"
#include "platform/store/AttributeDescription.h"
#include "platform/store/EntityDescription.h"
#include "platform/store/RelationshipDescription.h"

namespace {

// How many records are compared in one visit to the parent's queue: a few
// milliseconds of the caller's thread at a time.
constexpr std::size_t kRecordsPerBlock = 1024;
// How many of the parent's objects are entered in the index in one visit.
constexpr std::size_t kIndexedPerVisit = 16384;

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

// The index is built on the parent's queue during the first visits and read
// during the later ones, by the main thread and the merge's thread while the
// main thread is inside a visit. It holds IDs, not objects: the parent may
// drop or reload its objects between visits, so each is looked up again by
// ID. Nothing here writes the parent.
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

    const Indexed* indexedNamed(const std::string& entity) const {
        for (const Indexed& candidate : indexed)
            if (candidate.names->entity == entity) return &candidate;
        return nullptr;
    }

    // The index is built over several visits, kIndexedPerVisit objects at a
    // time, so that a large store never holds the parent's thread for long.
    // The first visit takes the registered objects' IDs; an object that
    // changes or is dropped meanwhile is only looked at as it is at its own
    // visit, and the comparison checks each object again anyway.
    std::vector<store::ManagedObjectID> toIndex;
    std::size_t nextToIndex = 0;
    bool anyIndexed = false;
    // Most objects are of the entity the last one was: its key attribute for
    // each indexed entity is looked up by name once.
    const store::EntityDescription* lastEntity = nullptr;
    std::vector<const store::AttributeDescription*> keyAttributes;

    void takeObjectsToIndex() {
        parent.forEachRegisteredObject([&](const store::ManagedObject& object) {
            if (!object.isFault() && !object.hasChanges() && !object.objectID().isTemporaryID())
                toIndex.push_back(object.objectID());
        });
        keyAttributes.assign(indexed.size(), nullptr);
    }

    bool indexComplete() const { return nextToIndex == toIndex.size(); }

    void indexSome(std::size_t count) {
        std::size_t end = std::min(toIndex.size(), nextToIndex + count);
        for (; nextToIndex < end; ++nextToIndex) {
            core::Ref<store::ManagedObject> found = parent.objectRegisteredForID(toIndex[nextToIndex]);
            if (!found) continue;
            const store::ManagedObject& object = *found;
            if (object.isFault() || object.hasChanges() || object.objectID().isTemporaryID()) continue;
            if (&object.entity() != lastEntity) {
                lastEntity = &object.entity();
                for (std::size_t i = 0; i < indexed.size(); ++i)
                    keyAttributes[i] = lastEntity->isKindOfEntity(*indexed[i].entity)
                                           ? lastEntity->attributeNamed(indexed[i].names->keyName)
                                           : nullptr;
            }
            for (std::size_t i = 0; i < indexed.size(); ++i) {
                const store::AttributeDescription* attribute = keyAttributes[i];
                if (!attribute) continue;
                const core::Value& value = object.attributeValue(*attribute);
                if (!comparableKey(value)) continue;
                auto [at, added] = indexed[i].objects.try_emplace(value, object.objectID());
                if (!added) at->second = store::ManagedObjectID();
                anyIndexed = true;
            }
        }
        if (indexComplete()) {
            toIndex = {};
            nextToIndex = 0;
        }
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
    // The property a field name stands for in an entity, remembered by the
    // name text's address: the records of one answer share their key texts
    // (the parser makes each distinct key once), so most fields are found
    // without hashing the name. Every record stays alive while the records
    // are compared, so an address is never reused by another name meanwhile.
    struct Property {
        const std::string* name = nullptr;
        const store::EntityDescription* entity = nullptr;
        const store::AttributeDescription* attribute = nullptr;
        bool relationship = false;
    };
    // One per thread that compares: it is written as it is read.
    struct Properties {
        std::array<Property, 256> slots{};
    };

    static const Property& propertyNamed(Properties& properties, const store::EntityDescription& entity,
                                         const std::string& name) {
        auto slot = (reinterpret_cast<std::uintptr_t>(&name) >> 4 ^ reinterpret_cast<std::uintptr_t>(&entity) >> 6) %
                    properties.slots.size();
        Property& property = properties.slots[slot];
        if (property.name != &name || property.entity != &entity) {
            const store::AttributeDescription* attribute = entity.attributeNamed(name);
            property = {&name, &entity, attribute, !attribute && entity.relationshipNamed(name)};
        }
        return property;
    }

    // Whether every field of the record holds the object's value, as the
    // merge's writes compare them: nothing would be written.
    static bool fieldsEqual(const core::Value& fields, const store::ManagedObject& object, Properties& properties) {
        if (!fields.isDictionary()) return true;
        const store::EntityDescription& entity = object.entity();
        for (const auto& [nameValue, given] : fields.dictionary()) {
            if (!nameValue.isString()) continue;
            const Property& property = propertyNamed(properties, entity, nameValue.string());
            if (!property.attribute) {
                if (property.relationship) return false;  // left to the merge
                continue;
            }
            const core::Value& current = object.attributeValue(*property.attribute);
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
    // It only reads the parent and the index, so two threads may compare at
    // once, each with its own `touched` and `properties`.
    const store::ManagedObject* compare(const core::Value& resource, std::vector<store::ManagedObjectID>& touched,
                                        Properties& properties) const {
        std::size_t mark = touched.size();
        const store::ManagedObject* object = compareTree(resource, touched, properties);
        if (!object) touched.resize(mark);
        return object;
    }

    const store::ManagedObject* compareTree(const core::Value& resource, std::vector<store::ManagedObjectID>& touched,
                                            Properties& properties) const {
        if (!resource.isDictionary()) return nullptr;
        RUDBasicMergerWorker::Parts parts(resource);
        const core::Value& entityName = *parts.entity;
        const core::Value& keys = *parts.keys;
        if (!entityName.isString() || !keys.isDictionary() || keys.count() != 1) return nullptr;
        const Indexed* entry = indexedNamed(entityName.string());
        if (!entry || !entry->active) return nullptr;
        const auto& [keyName, keyValue] = keys.dictionary().entries().front();
        if (!keyName.isString() || keyName.string() != entry->names->keyName || !comparableKey(keyValue))
            return nullptr;
        auto found = entry->objects.find(keyValue);
        if (found == entry->objects.end() || !found->second.isValid()) return nullptr;
        core::Ref<store::ManagedObject> object = parent.objectRegisteredForID(found->second);
        if (!object || object->isFault() || object->hasChanges()) return nullptr;
        if (!fieldsEqual(*parts.fields, *object, properties)) return nullptr;
        touched.push_back(object->objectID());

        const core::Value& relations = *parts.relations;
        if (!relations.isDictionary()) return object.get();  // the merge ignores such relations too
        for (const auto& [nameValue, related] : relations.dictionary()) {
            // Only a single nested record linked through a to-one is
            // compared; the merge writes any other relation.
            if (!nameValue.isString() || !related.isDictionary()) return nullptr;
            const store::RelationshipDescription* relationship = object->entity().relationshipNamed(nameValue.string());
            const store::RelationshipDescription* inverse =
                relationship ? relationship->inverseRelationship() : nullptr;
            if (!inverse) return nullptr;
            const store::ManagedObject* target = compareTree(related, touched, properties);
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

    Comparer comparer{parent, cache, {}, {}, 0, false, nullptr, {}};
    parent.performBlockAndWait([&] {
        for (const KeyedEntity& names : entities) {
            const store::EntityDescription* entity = cache.entityNamed(names.entity, parent);
            if (entity && entity->attributeNamed(names.keyName)) comparer.indexed.push_back({&names, entity, true, {}});
        }
        if (!comparer.indexed.empty()) comparer.takeObjectsToIndex();
        comparer.indexSome(kIndexedPerVisit);
    });
    while (!comparer.indexComplete()) parent.performBlockAndWait([&] { comparer.indexSome(kIndexedPerVisit); });
    // No object of the parent answers a key (the usual first download):
    // every record is merged, and the parent is not visited again.
    if (!comparer.anyIndexed) return;

    spans_.resize(records.size());
    // With the caller's context on the main thread, this thread compares
    // half of each block while the main thread, inside the block, compares
    // the other half: both only read the parent's objects, and the main
    // thread leaves the block only once this thread is done reading.
    bool helping = parent.concurrencyType() == store::ManagedObjectContext::ConcurrencyType::MainQueue &&
                   !core::DispatchQueue::main().isCurrent();
    Comparer::Properties ownProperties, helperProperties;
    auto compareRange = [&](std::size_t from, std::size_t to, std::vector<store::ManagedObjectID>& touched,
                            std::vector<Span>& spans, std::size_t spanBase, Comparer::Properties& properties) {
        std::size_t unchanged = 0;
        for (std::size_t i = from; i < to; ++i) {
            std::size_t mark = touched.size();
            if (!comparer.compare(records[i], touched, properties)) continue;
            spans[i - spanBase] = {static_cast<std::uint32_t>(mark), static_cast<std::uint32_t>(touched.size() - mark)};
            ++unchanged;
        }
        return unchanged;
    };
    for (std::size_t first = 0; first < records.size(); first += kRecordsPerBlock) {
        std::size_t end = std::min(records.size(), first + kRecordsPerBlock);
        bool last = end == records.size();
        // The index's key values share their texts with the parent's
        // objects: they are let go on the parent's queue too.
        auto releaseIndex = [&] {
            if (last)
                for (auto& entry : comparer.indexed) entry.objects = {};
        };
        if (!helping) {
            parent.performBlockAndWait([&] {
                comparer.deactivateChangedEntities();
                unchangedCount_ += compareRange(first, end, touched_, spans_, 0, ownProperties);
                releaseIndex();
            });
            continue;
        }
        std::size_t middle = first + (end - first) / 2;
        // Kept alive by the block too, so that the main thread's last
        // count_down never outlives what it counts.
        struct Meeting {
            std::latch entered{1}, helped{1}, left{1};
        };
        auto meeting = std::make_shared<Meeting>();
        std::size_t mainUnchanged = 0;
        parent.performBlock([&, meeting] {
            comparer.deactivateChangedEntities();
            meeting->entered.count_down();
            mainUnchanged = compareRange(first, middle, touched_, spans_, 0, ownProperties);
            meeting->helped.wait();
            releaseIndex();
            meeting->left.count_down();
        });
        meeting->entered.wait();
        std::vector<store::ManagedObjectID> helperTouched;
        std::vector<Span> helperSpans(end - middle);
        std::size_t helperUnchanged = compareRange(middle, end, helperTouched, helperSpans, middle, helperProperties);
        meeting->helped.count_down();
        meeting->left.wait();
        // The second half's objects follow the first half's.
        auto base = static_cast<std::uint32_t>(touched_.size());
        touched_.insert(touched_.end(), helperTouched.begin(), helperTouched.end());
        for (std::size_t i = middle; i < end; ++i)
            if (helperSpans[i - middle].count)
                spans_[i] = {helperSpans[i - middle].first + base, helperSpans[i - middle].count};
        unchangedCount_ += mainUnchanged + helperUnchanged;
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
