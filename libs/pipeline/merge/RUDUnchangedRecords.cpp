#include "libs/pipeline/merge/RUDUnchangedRecords.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <latch>
#include <memory>

#include "libs/pipeline/merge/RUDBasicMergerWorker.h"
#include "libs/pipeline/merge/RUDManagedObjectCache.h"
#include "platform/core/threads/DispatchQueue.h"
#include "platform/core/threads/MainAwaitedWork.h"
#include "platform/store/AttributeDescription.h"
#include "platform/store/EntityDescription.h"
#include "platform/store/RelationshipDescription.h"

namespace {

// How many records are compared in one visit to the parent's queue: a few
// milliseconds of the caller's thread at a time.
constexpr std::size_t kRecordsPerBlock = 1024;
// How many of the parent's objects are entered in the index in one visit: a
// visit reads each object and its key, scattered over the heap (16,384 held
// the main thread 30 ms and more with 100,000 stored radios).
constexpr std::size_t kIndexedPerVisit = 4096;

// Keys compared here are texts and whole numbers, by kind and value: for
// those, equal keys are also equal as the run's cache keys (their
// descriptions). A key of another kind, or a text where the stored key is a
// number, finds nothing here and the record is merged.
bool comparableKey(const core::Value& value) { return value.isString() || value.isInteger(); }

bool sameKey(const core::Value& a, const core::Value& b) { return a.type() == b.type() && a.isEqual(b); }

// Key value -> the parent's object of that key, in two blocks: the entries in
// the order they were entered, and an open table of their places that grows
// by doubling while at most half full. (A node per key cost a malloc for
// each of the parent's objects at every run, and as many frees.) An entry
// whose key two objects share holds an invalid ID: neither is compared.
class KeyIndex {
public:
    void enter(const core::Value& key, const store::ManagedObjectID& id) {
        std::size_t hash = key.hash();
        if ((entries_.size() + 1) * 2 > table_.size()) grow();
        for (std::size_t i = home(hash);; i = (i + 1) & (table_.size() - 1)) {
            std::uint32_t at = table_[i];
            if (at == 0) {
                entries_.push_back({key, id, hash});
                table_[i] = static_cast<std::uint32_t>(entries_.size());
                return;
            }
            Entry& entry = entries_[at - 1];
            if (entry.hash == hash && sameKey(entry.key, key)) {
                entry.id = store::ManagedObjectID();
                return;
            }
        }
    }

    // The ID entered for `key` (invalid when two objects share it), or null.
    const store::ManagedObjectID* find(const core::Value& key) const {
        if (table_.empty()) return nullptr;
        std::size_t hash = key.hash();
        for (std::size_t i = home(hash);; i = (i + 1) & (table_.size() - 1)) {
            std::uint32_t at = table_[i];
            if (at == 0) return nullptr;
            const Entry& entry = entries_[at - 1];
            if (entry.hash == hash && sameKey(entry.key, key)) return &entry.id;
        }
    }

    // Lets go of the keys (they share their payloads with the parent's objects).
    void release() {
        std::vector<Entry>().swap(entries_);
        std::vector<std::uint32_t>().swap(table_);
    }

private:
    struct Entry {
        core::Value key;
        store::ManagedObjectID id;
        std::size_t hash;
    };
    std::vector<Entry> entries_;
    std::vector<std::uint32_t> table_;  // 1 + an entry's place; 0 for an empty slot
    unsigned shift_ = 64;

    // The high bits of a multiplicative hash: whole numbers hash to themselves.
    std::size_t home(std::size_t hash) const { return (hash * 0x9E3779B97F4A7C15ull) >> shift_; }

    void grow() {
        std::size_t capacity = table_.empty() ? 1024 : table_.size() * 2;
        table_.assign(capacity, 0);
        shift_ = static_cast<unsigned>(64 - std::countr_zero(capacity));
        entries_.reserve(capacity / 2);
        for (std::size_t at = 0; at < entries_.size(); ++at) {
            std::size_t i = home(entries_[at].hash);
            while (table_[i] != 0) i = (i + 1) & (capacity - 1);
            table_[i] = static_cast<std::uint32_t>(at + 1);
        }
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
        // Key value -> the parent's object of that key. The key values are
        // the objects' own (shared, not copied).
        KeyIndex objects;
        // The key attribute of the entity of the object indexed last (null
        // when that entity is not this one or a kind of it).
        const store::EntityDescription* lastEntity = nullptr;
        const store::AttributeDescription* lastAttribute = nullptr;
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
    // time, so that a large store never holds the parent's thread for long:
    // each visit indexes the next share of the registered objects as they
    // are then. An object registered or dropped between visits may be
    // missed (its record is merged) or met twice (its key then counts as
    // shared, and its record is merged); the comparison checks each object
    // again anyway.
    std::size_t cursor = 0;
    bool indexDone = false;
    bool anyIndexed = false;

    bool indexComplete() const { return indexDone; }

    void indexSome(std::size_t count) {
        if (indexed.empty()) {
            indexDone = true;
            return;
        }
        indexDone = !parent.forSomeRegisteredObjects(cursor, count, [&](const store::ManagedObject& object) {
            if (object.isFault() || object.hasChanges() || object.objectID().isTemporaryID()) return;
            for (Indexed& candidate : indexed) {
                // The key attribute is looked up by name only when the
                // entity differs from the previous object's: most objects
                // of an answer are of one entity.
                if (&object.entity() != candidate.lastEntity) {
                    candidate.lastEntity = &object.entity();
                    candidate.lastAttribute = object.entity().isKindOfEntity(*candidate.entity)
                                                  ? object.entity().attributeNamed(candidate.names->keyName)
                                                  : nullptr;
                }
                const store::AttributeDescription* attribute = candidate.lastAttribute;
                if (!attribute) continue;
                const core::Value& value = object.attributeValue(*attribute);
                if (!comparableKey(value)) continue;
                candidate.objects.enter(value, object.objectID());
                anyIndexed = true;
            }
        });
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
        const store::ManagedObjectID* found = entry->objects.find(keyValue);
        if (!found || !found->isValid()) return nullptr;
        core::Ref<store::ManagedObject> object = parent.objectRegisteredForID(*found);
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

namespace {

// The record and the records nested in its relations, to any depth.
std::size_t recordsIn(const core::Value& resource) {
    if (!resource.isDictionary()) return 1;
    std::size_t count = 1;
    const core::Value& relations = *RUDBasicMergerWorker::Parts(resource).relations;
    if (relations.isDictionary())
        for (const auto& [name, related] : relations.dictionary()) count += recordsIn(related);
    return count;
}

}  // namespace

void RUDUnchangedRecords::find(const core::Array& records, const std::vector<KeyedEntity>& entities,
                               store::ManagedObjectContext& parent, RUDManagedObjectCache& cache) {
    spans_.clear();
    touched_.clear();
    unchangedCount_ = 0;
    if (entities.empty() || records.empty()) return;

    Comparer comparer{parent, cache, {}, 0, false, false};
    parent.performBlockAndWait([&] {
        for (const KeyedEntity& names : entities) {
            const store::EntityDescription* entity = cache.entityNamed(names.entity, parent);
            if (entity && entity->attributeNamed(names.keyName))
                comparer.indexed.push_back({&names, entity, true, {}, nullptr, nullptr});
        }
        comparer.indexSome(kIndexedPerVisit);
    });
    while (!comparer.indexComplete()) parent.performBlockAndWait([&] { comparer.indexSome(kIndexedPerVisit); });
    // No object of the parent answers a key (the usual first download):
    // every record is merged, and the parent is not visited again.
    if (!comparer.anyIndexed) return;

    spans_.resize(records.size());
    // Room for the objects of every record shaped as the first one (its own
    // and its nested records'), so that the list is not moved as it grows.
    touched_.reserve(records.size() * recordsIn(records.front()));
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
    // The helper's half of a block, reused from block to block.
    std::vector<store::ManagedObjectID> helperTouched;
    std::vector<Span> helperSpans;
    if (helping) helperTouched.reserve(touched_.capacity() / records.size() * (kRecordsPerBlock / 2 + 1));
    for (std::size_t first = 0; first < records.size(); first += kRecordsPerBlock) {
        std::size_t end = std::min(records.size(), first + kRecordsPerBlock);
        bool last = end == records.size();
        // The index's key values share their texts with the parent's
        // objects: they are let go on the parent's queue too.
        auto releaseIndex = [&] {
            if (last)
                for (auto& entry : comparer.indexed) entry.objects.release();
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
        // The parent's queue is the main queue; its half is awaited work,
        // which the program's end runs too (this thread waits for it).
        core::postMainAwaitedWork([&, meeting] {
            comparer.deactivateChangedEntities();
            meeting->entered.count_down();
            mainUnchanged = compareRange(first, middle, touched_, spans_, 0, ownProperties);
            meeting->helped.wait();
            releaseIndex();
            meeting->left.count_down();
        });
        meeting->entered.wait();
        helperTouched.clear();
        helperSpans.assign(end - middle, Span{});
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
