#include "libs/pipeline/merge/RUDMerger.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "platform/core/threads/DispatchQueue.h"
#include "libs/pipeline/core/RUDPipelineObject.h"
#include "libs/pipeline/merge/RUDBasicMergerWorker.h"
#include "libs/pipeline/merge/RUDManagedObjectCache.h"
#include "libs/pipeline/merge/RUDMergerWorker.h"
#include "libs/pipeline/merge/RUDUnchangedRecords.h"
#include "platform/core/diagnostics/Assert.h"
#include "platform/core/diagnostics/Log.h"
#include "platform/core/memory/HeapGrowth.h"
#include "platform/store/AttributeDescription.h"
#include "platform/store/EntityDescription.h"
#include "platform/store/StoreError.h"

CORE_DEFINE_CLASS(RUDMerger, RUDPipelineStage)

core::DispatchQueue& RUDMerger::queue() {
    static core::DispatchQueue* queue = new core::DispatchQueue("RUDMerger");  // lives for the process
    return *queue;
}

core::Ref<store::ManagedObjectContext> RUDMerger::managedObjectContext() const {
    std::lock_guard lock(mutex_);
    return context_;
}

void RUDMerger::setManagedObjectContext(core::Ref<store::ManagedObjectContext> context) {
    std::lock_guard lock(mutex_);
    context_ = std::move(context);
}

namespace {

// entity -> key name -> values; looked up by text without making a string.
// The key values are gathered as pointers into the records (which outlive
// the prefetch), not copied into a set: most runs need no list of them (no
// stored objects, or the whole entity is read), and a set of tens of
// thousands of values costs more to build than the fetch it serves.
using KeyValues = std::vector<const core::Value*>;
using KeysByEntity = std::map<std::string, std::map<std::string, KeyValues, std::less<>>, std::less<>>;

// How many different values the list holds, by their hashes (two values
// with one hash count once: an estimate, close enough to choose a fetch).
std::size_t distinctCount(const KeyValues& values) {
    std::vector<std::size_t> hashes;
    hashes.reserve(values.size());
    for (const core::Value* value : values) hashes.push_back(value->hash());
    std::sort(hashes.begin(), hashes.end());
    return static_cast<std::size_t>(std::unique(hashes.begin(), hashes.end()) - hashes.begin());
}

// Gathers the keys of a resource and of every resource nested in its
// relations, to any depth: the workers take a miss after the prefetch for
// "not stored", so every record that the run merges must be covered.
void gatherKeys(const core::Value& resource, KeysByEntity& keysByEntity, std::vector<std::string>& order) {
    if (!resource.isDictionary()) return;
    RUDBasicMergerWorker::Parts parts(resource);
    if (const core::Value& entity = *parts.entity; entity.isString()) {
        auto it = keysByEntity.find(entity.string());
        if (it == keysByEntity.end()) {
            it = keysByEntity.try_emplace(entity.string()).first;
            order.push_back(entity.string());
        }
        if (const core::Value& keys = *parts.keys; keys.isDictionary()) {
            for (const auto& [name, value] : keys.dictionary()) {
                auto& byName = it->second;
                auto values = name.isString() ? byName.find(name.string()) : byName.end();
                if (values == byName.end()) values = byName.try_emplace(name.description()).first;
                values->second.push_back(&value);
            }
        }
    }
    const core::Value& relations = *parts.relations;
    if (!relations.isDictionary()) return;
    for (const auto& [name, related] : relations.dictionary()) {
        if (related.isArray()) {
            for (const auto& item : related.array()) gatherKeys(item, keysByEntity, order);
        } else if (related.isSet()) {
            for (const auto& item : related.set().values()) gatherKeys(item, keysByEntity, order);
        } else {
            gatherKeys(related, keysByEntity, order);
        }
    }
}

// Enters every fetched object under the cache key of its value for the key.
void enterObjects(const std::vector<core::Ref<store::ManagedObject>>& objects, const std::string& entityName,
                  const std::string& keyName, const store::AttributeDescription* attribute,
                  RUDManagedObjectCache& cache) {
    std::string key;  // one buffer: only an entered key is copied
    for (const auto& object : objects) {
        if (attribute) {
            // An object without a value for the key answers no record's key.
            const core::Value& value = object->attributeValue(*attribute);
            if (value.isNilOrNull()) continue;
            RUDManagedObjectCache::singleKeyInto(key, entityName, keyName, value);
        } else {
            RUDManagedObjectCache::singleKeyInto(key, entityName, keyName, object->valueForKeyPath(keyName));
        }
        cache.setManagedObjectID(object->objectID(), key);
    }
}

// One fetch per entity whose resources, at the top level and nested, all use
// one key name fills the cache before the workers run. When the key is an
// attribute, the stored objects are counted first: with none stored there is
// nothing to fetch (the usual first download), and when the answer names at
// least half as many records as are stored, the whole entity is read, which
// is cheaper than testing each stored key against a long list; otherwise an
// "IN" fetch reads only the answer's objects. `keysByEntity` holds the keys
// of the records to merge.
void prefetch(KeysByEntity& keysByEntity, const std::vector<std::string>& order, store::ManagedObjectContext& child,
              RUDManagedObjectCache& cache) {
    for (const auto& entityName : order) {
        auto& keys = keysByEntity[entityName];
        const store::EntityDescription* entity = cache.entityNamed(entityName, child);
        if (keys.size() != 1 || !entity) continue;
        auto& [keyName, values] = *keys.begin();
        const store::AttributeDescription* attribute = entity->attributeNamed(keyName);
        store::FetchRequest request(entityName);
        core::ErrorPtr error;
        bool wholeEntity = false;
        if (attribute) {
            auto stored = child.countForFetchRequest(request, &error);
            CORE_ASSERT(stored, "failed to count the stored objects, error %s",
                        error ? error->localizedDescription().c_str() : "(null)");
            if (*stored == 0) {
                cache.markPrefetched(entityName, keyName);
                continue;
            }
            wholeEntity = *stored <= 2 * values.size() && *stored <= 2 * distinctCount(values);
        }
        if (!wholeEntity) {
            core::Set list;
            for (const core::Value* value : values) list.insert(*value);
            request.setPredicate(
                store::Predicate::withFormat("%K IN %@", {core::Value(keyName), core::Value(std::move(list))}));
        }
        auto objects = child.executeFetchRequest(request, &error);
        // The server names the entity, so it may lack the mapper's key: the
        // workers' lookup then reports that as the run's error.
        if (!objects && error && error->is(store::ErrorDomain, store::UnknownKeyError)) continue;
        CORE_ASSERT(objects, "failed to executeFetchRequest with error %s",
                    error ? error->localizedDescription().c_str() : "(null)");
        enterObjects(*objects, entityName, keyName, attribute, cache);
        cache.markPrefetched(entityName, keyName);
    }
}

// The entities that the records name by one key, and that key, from a
// sample of the records (the first ones and some spread over the rest): an
// answer's records share their shape, and a record of another shape is only
// left to the ordinary merge, so the sample need not be complete.
std::vector<RUDUnchangedRecords::KeyedEntity> sampledKeyedEntities(const core::Array& records) {
    constexpr std::size_t kSample = 64;
    KeysByEntity keysByEntity;
    std::vector<std::string> order;
    std::size_t stride = std::max<std::size_t>(1, records.size() / kSample);
    for (std::size_t i = 0; i < records.size(); i += i < kSample / 4 ? 1 : stride)
        gatherKeys(records[i], keysByEntity, order);
    std::vector<RUDUnchangedRecords::KeyedEntity> keyed;
    for (const auto& entityName : order) {
        auto found = keysByEntity.find(entityName);
        if (found != keysByEntity.end() && found->second.size() == 1)
            keyed.push_back({entityName, found->second.begin()->first});
    }
    return keyed;
}

// How many of the merged objects are looked up in one visit to the caller's thread.
constexpr std::size_t kLookedUpPerVisit = 16384;

// Appends the caller's objects of ids[from, to) to `objects`.
void lookUp(store::ManagedObjectContext& parent, const std::vector<store::ManagedObjectID>& ids, std::size_t from,
            std::size_t to, core::Array& objects) {
    for (std::size_t i = from; i < to; ++i) {
        core::ErrorPtr error;
        auto object = parent.existingObjectWithID(ids[i], &error);
        if (!object) object = parent.objectRegisteredForID(ids[i]);
        CORE_ASSERT(object, "unable to find object %s", error ? error->description().c_str() : "(null)");
        objects.push_back(core::Value(object));
    }
}

}  // namespace

bool RUDMerger::processInput(const core::Ref<RUDPipelineObject>& run, core::ErrorPtr*) {
    // The stage takes the records from the run, so that it can let each one
    // go once it is merged, before the save copies the objects into the
    // caller's context.
    core::Value input = run->takeCurrentInput();
    CORE_ASSERT(input.isArray(), "the merger's input must be an array, not %s", input.typeName());
    core::Ref<store::ManagedObjectContext> parent = managedObjectContext();
    store::MergePolicy policy = parent->mergePolicy();

    queue().async([run, input = std::move(input), parent, policy]() mutable {
        auto child = store::ManagedObjectContext::create(store::ManagedObjectContext::ConcurrencyType::Confinement);
        child->setParentContext(parent);
        child->setMergePolicy(policy);
        RUDManagedObjectCache cache;
        cache.reserve(input.count());
        // The records that would change nothing are neither fetched nor
        // merged (the usual refresh of an unchanged answer); only the others'
        // objects are read from the store.
        RUDUnchangedRecords unchanged;
        unchanged.find(input.array(), sampledKeyedEntities(input.array()), *parent, cache);
        KeysByEntity keysByEntity;
        std::vector<std::string> order;
        for (std::size_t i = 0; i < input.count(); ++i)
            if (!unchanged.isUnchanged(i)) gatherKeys(input.array()[i], keysByEntity, order);
        prefetch(keysByEntity, order, *child, cache);

        // Each record goes once merged, so the objects reuse its memory. It
        // is freed here, on the merge's own thread: the process has one
        // malloc arena, and freeing records on another thread while this one
        // allocates objects made the two wait for each other's lock (that
        // cost the loop half its time).
        core::Array& resources = input.mutableArray();  // the stage's alone: not copied
        // The objects' IDs in the order of the records; a merged object's ID
        // is read once it is permanent (`merged` says where it goes).
        std::vector<store::ManagedObjectID> ids;
        ids.reserve(resources.size());
        std::vector<std::pair<std::size_t, core::Ref<store::ManagedObject>>> merged;
        merged.reserve(resources.size() - unchanged.count());
        core::ErrorPtr failure;
        // Only a merged record changes the child: until one is, every
        // unchanged record stays so without looking up its objects.
        bool anyMerged = false;
        // The objects grow the heap past what the records gave back: its new
        // pages are put in place a stretch at a time.
        core::HeapGrowth heapGrowth;
        for (std::size_t i = 0; i < resources.size(); ++i) {
            if (core::DispatchQueue::stopping()) return;  // the application ends: nothing reaches the caller
            heapGrowth.populate();
            core::Value& resource = resources[i];
            if (unchanged.isUnchanged(i)) {
                // Kept: it made nothing whose memory it could give back
                // (see the end of the run).
                if (!anyMerged || unchanged.stillUnchanged(i, *child)) {
                    ids.push_back(unchanged.objectID(i));
                    continue;
                }
                // An earlier record changed one of its objects in this run:
                // it is merged, so that its values are the ones that stay.
                unchanged.enterObjects(i, resource, cache);
            }
            // What a worker would do, without making one per record.
            bool created = false;
            core::ErrorPtr error;
            anyMerged = true;
            auto object = RUDBasicMergerWorker::mergeResource(resource, *child, cache, nullptr, &created, &error);
            resource = core::Value();
            if (object) {
                merged.emplace_back(ids.size(), std::move(object));
                ids.emplace_back();
            } else if (RUDMergerWorker::failsTheRun(error)) {
                // A bad answer: nothing of it may reach the caller's context.
                failure = error;
                break;
            }
        }

        if (!failure) {
            auto inserted = child->insertedObjects();
            if (!inserted.empty()) {
                core::ErrorPtr error;
                CORE_ASSERT(child->obtainPermanentIDsForObjects(inserted, &error),
                            "failed to get permanent IDs, error is %s",
                            error ? error->description().c_str() : "(null)");
            }
            // The IDs are read before the save: it makes the new objects the
            // caller's, which only the caller's thread touches from then on.
            for (const auto& [at, object] : merged) ids[at] = object->objectID();
            // Saving pushes the changes into the parent; when nothing changed,
            // nothing is saved. The child is dropped after it, so its new
            // objects move into the parent instead of being copied there.
            if (child->hasChanges()) {
                core::ErrorPtr error;
                if (!child->saveHandingObjectsToParent(&error)) {
                    CORE_LOG("save error:\n%@", error);
                    failure = error;
                }
            }
        }

        if (failure) ids.clear();
        merged.clear();
        child.reset();  // dropped: on failure the parent never saw its changes

        // The caller's objects for the IDs, looked up a share at a time in
        // short visits to the caller's thread (a lookup per object, for
        // 100,000 objects, is tens of milliseconds); they reach the caller
        // together, in the last visit.
        core::Array objects;
        objects.reserve(ids.size());
        for (std::size_t next = 0; !failure && ids.size() - next > kLookedUpPerVisit;) {
            if (core::DispatchQueue::stopping()) return;
            std::size_t end = next + kLookedUpPerVisit;
            core::DispatchQueue::main().sync([&] { lookUp(*parent, ids, next, end, objects); });
            next = end;
        }

        // The hand-over: the merge queue waits while the caller's completion
        // runs on the main thread, so merges never overlap their callers.
        core::DispatchQueue::main().sync([&] {
            if (failure) {
                run->continueWithInput(core::Value(), failure);
                return;
            }
            lookUp(*parent, ids, objects.size(), ids.size(), objects);
            run->continueWithInput(core::Value(std::move(objects)), nullptr);
        });
        // The records that changed nothing are freed only now, once the
        // caller has its objects: tens of thousands of small blocks that
        // nothing reuses, and freeing them took as long as comparing them.
        // The merge's thread frees them while the caller goes on.
        input = core::Value();
    });
    return true;
}
