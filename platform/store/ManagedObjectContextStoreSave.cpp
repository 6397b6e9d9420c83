// ManagedObjectContext: a root context's saves to its store, at once or in
// the background (rows written on a queue), and what follows a save.
#include <malloc.h>

#include <algorithm>
#include <mutex>
#include <unordered_set>

#include "platform/core/diagnostics/Assert.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/core/threads/ProgramEnd.h"
#include "platform/store/ManagedObjectContext.h"
#include "platform/store/ManagedObjectContextWork.h"
#include "platform/store/ManagedObjectModel.h"
#include "platform/store/StoreError.h"

namespace store {

// ---- saving in the background ----------------------------------------------------------

core::DispatchQueue& saveQueue() {
    static auto* queue = new core::DispatchQueue("store.save");  // lives for the process
    return *queue;
}

void registerBackgroundWorkWaitAtTheProgramsEnd() {
    static std::once_flag once;
    std::call_once(once, [] { core::ProgramEnd::add(waitForBackgroundSavesAndReads); });
}

namespace {

// A save of at least this many rows gives the heap's free pages back once
// its rows are freed.
constexpr std::size_t kLargeSave = 10000;
// How many changed objects a large background save validates and copies in
// one turn of the main loop.
constexpr std::size_t kObjectsPreparedPerTurn = 5000;
// A save of up to this many changed objects is prepared at once.
constexpr std::size_t kObjectsPreparedAtOnce = 10000;

// The contexts whose background save is being prepared, for
// waitForBackgroundSavesAndReads (a context drops out when it is gone).
std::mutex gPreparingMutex;
std::vector<std::weak_ptr<ManagedObjectContext>> gPreparing;

}  // namespace

void ManagedObjectContext::saveInBackground(std::vector<BatchUpdate> updates, SaveCompletion completion) {
    if (type_ == ConcurrencyType::MainQueue) CORE_CHECK_THREAD(mainThreadChecker_);
    CORE_ASSERT(!parent_ && type_ != ConcurrencyType::PrivateQueue,
                "a background save writes a root main-queue or confinement context");
    // A save still being prepared over turns, when the main loop no longer
    // turns, is written all the same.
    registerBackgroundWorkWaitAtTheProgramsEnd();
    auto save = std::make_shared<BackgroundSave>();
    save->completions.push_back(std::move(completion));
    if (!coordinator_ || !coordinator_->hasStore()) {
        failBackgroundSave(save, makeError(NoStoreError, "the context has no store"));
        return;
    }
    // Rows are written in the order of the saves: an earlier one goes first.
    finishPreparation();
    if (backgroundSave_) finishBackgroundSave();
    if (!hasChanges() && updates.empty()) {
        finishSave(false);
        auto completions = std::move(save->completions);
        for (auto& done : completions)
            if (done) core::DispatchQueue::main().async([done] { done(true, nullptr); });
        return;
    }
    StoreChanges& changes = save->write->changes;
    changes.failOnConflict = mergePolicy_ == MergePolicy::Error;
    changes.rereadOnConflict = mergePolicy_ == MergePolicy::MergeByPropertyObjectTrump;
    for (BatchUpdate& update : updates) {
        const EntityDescription* entity = model() ? model()->entityNamed(update.entityName) : nullptr;
        if (!entity) {
            failBackgroundSave(save, makeError(UnknownKeyError, "no entity named " + update.entityName));
            return;
        }
        StoreChanges::BatchUpdate batch{entity, std::move(update.predicate), {}, {}};
        for (const auto& [key, value] : update.values) {
            const AttributeDescription* attribute = entity->attributeNamed(key.string());
            if (!attribute) {
                failBackgroundSave(
                    save, makeError(UnknownKeyError, "no attribute " + key.string() + " in " + update.entityName));
                return;
            }
            batch.values.emplace_back(attribute, value);
        }
        changes.batchUpdates.push_back(std::move(batch));
        save->entities.insert(entity);
    }
    if (type_ != ConcurrencyType::MainQueue || changed_.size() <= kObjectsPreparedAtOnce) {
        prepareAndWrite(save);
        return;
    }
    preparation_ = std::make_unique<Preparation>();
    preparation_->save = save;
    preparation_->objects.reserve(changed_.size());
    std::size_t inserted = 0;
    for (ManagedObject* o : changed_) {
        preparation_->objects.push_back(std::static_pointer_cast<ManagedObject>(o->shared_from_this()));
        if (o->isInserted()) ++inserted;
    }
    // The new rows' room at once: grown share by share, one turn would move
    // every row copied so far (50,000 of a 100,000-radio listing).
    save->write->changes.inserted.reserve(inserted);
    preparation_->inserted.reserve(inserted);
    preparation_->shares.restart(preparation_->objects.size());
    preparation_->mutations = mutations_;
    {
        std::lock_guard lock(gPreparingMutex);
        std::erase_if(gPreparing, [](const std::weak_ptr<ManagedObjectContext>& weak) {
            auto context = weak.lock();
            return !context || !context->preparation_;
        });
        gPreparing.push_back(std::static_pointer_cast<ManagedObjectContext>(shared_from_this()));
    }
    schedulePreparation();
}

void ManagedObjectContext::schedulePreparation() {
    preparation_->shares.postShare(weak_from_this(), [this] { prepareSome(kObjectsPreparedPerTurn); });
}

void ManagedObjectContext::finishPreparation() {
    if (preparation_) prepareSome(core::WorkOverTurns::AllLeft);
}

void ManagedObjectContext::prepareSome(std::size_t count) {
    if (!preparation_) return;
    Preparation& p = *preparation_;
    auto restart = [this] {
        // An object changed since the save began: the rows copied so far may
        // be stale, so the save is prepared again, whole, now.
        auto save = preparation_->save;
        preparation_.reset();
        save->write->changes.inserted.clear();
        save->write->changes.updated.clear();
        save->write->changes.changedKeys.clear();
        save->write->changes.deleted.clear();
        save->write->changes.joins.clear();
        prepareAndWrite(save);
    };
    if (mutations_ != p.mutations) return restart();
    StoreChanges& changes = p.save->write->changes;
    auto [begin, end] = p.shares.take(count);
    for (std::size_t i = begin; i < end; ++i) {
        const core::Ref<ManagedObject>& o = p.objects[i];
        validateChange(*o, p.errors);
        if (!p.errors.empty()) continue;
        if (o->isInserted()) {
            collectRow(changes, o, true, false);
            p.inserted.push_back(o);
        } else if (o->isUpdated() && !o->inserted_) {
            collectRow(changes, o, false, false);
            p.updated.push_back(o);
        } else if (o->deleted_ && !o->inserted_) {
            if (!o->id_.isTemporaryID()) changes.deleted.push_back(o->id_);
            p.deleted.push_back(o);
        }
    }
    if (mutations_ != p.mutations) return restart();  // validation changed an object
    if (!p.shares.finished()) {
        schedulePreparation();
        return;
    }
    auto save = p.save;
    std::vector<core::ErrorPtr> errors = std::move(p.errors);
    save->insertedCount = p.inserted.size();
    save->updatedCount = p.updated.size();
    save->objects.reserve(p.inserted.size() + p.updated.size() + p.deleted.size());
    for (auto* list : {&p.inserted, &p.updated, &p.deleted})
        for (auto& o : *list) {
            save->entities.insert(o->entity_);
            save->wasInserted.push_back(o->inserted_);
            save->objects.push_back(std::move(o));
        }
    preparation_.reset();
    if (!errors.empty()) {
        failBackgroundSave(save, combineErrors(errors));
        return;
    }
    writeInBackground(save);
}

void ManagedObjectContext::prepareAndWrite(const std::shared_ptr<BackgroundSave>& save) {
    core::ErrorPtr error;
    if (!validateChanges(&error)) {
        failBackgroundSave(save, error);
        return;
    }
    StoreChanges& changes = save->write->changes;
    auto inserted = insertedObjects();
    auto updated = updatedObjects();
    auto deleted = deletedObjects();
    // The rows are copies (the write runs on another thread while these
    // objects may change); new objects' values are shared, not duplicated.
    changes.inserted.reserve(inserted.size());
    for (const auto& o : inserted) collectRow(changes, o, true, false);
    for (const auto& o : updated) collectRow(changes, o, false, false);
    for (const auto& o : deleted)
        if (!o->id_.isTemporaryID()) changes.deleted.push_back(o->id_);
    save->insertedCount = inserted.size();
    save->updatedCount = updated.size();
    save->objects.reserve(inserted.size() + updated.size() + deleted.size());
    for (auto* list : {&inserted, &updated, &deleted})
        for (auto& o : *list) {
            save->entities.insert(o->entity_);
            save->wasInserted.push_back(o->inserted_);
            save->objects.push_back(std::move(o));
        }
    writeInBackground(save);
}

void ManagedObjectContext::failBackgroundSave(const std::shared_ptr<BackgroundSave>& save, core::ErrorPtr error) {
    auto completions = std::move(save->completions);
    for (auto& done : completions)
        if (done) core::DispatchQueue::main().async([done, error] { done(false, error); });
}

void ManagedObjectContext::writeInBackground(const std::shared_ptr<BackgroundSave>& save) {
    // The objects read as saved from now on; fetches still see them through
    // the background save until the store holds them.
    for (const auto& o : save->objects) o->writing_ = true;
    finishSave(true, /*keepDeleted=*/true);
    backgroundSave_ = save;

    auto coordinator = coordinator_;
    auto weakSelf =
        std::weak_ptr<ManagedObjectContext>(std::static_pointer_cast<ManagedObjectContext>(shared_from_this()));
    // Only the changes and the coordinator cross to the save queue: the
    // objects stay on this thread.
    // The save queue holds the objects' save only to hand it back: it is
    // moved into the main queue's block, so that the objects are let go on
    // this thread, never on the queue's.
    saveQueue().async([coordinator, write = save->write, save, weakSelf]() mutable {
        write->saved = coordinator->save(write->changes, &write->error);
        core::DispatchQueue::main().async([weakSelf, pending = std::move(save)] {
            if (auto self = weakSelf.lock(); self && self->backgroundSave_ == pending)
                self->applyBackgroundSave(pending);
            auto completions = std::move(pending->completions);
            for (auto& done : completions)
                if (done) done(pending->write->saved, pending->write->error);
            // The rows written (100,000 for a large listing) are freed on
            // the save queue, not in a turn of the main loop.
            saveQueue().async([write = std::move(pending->write)]() mutable {
                // A large save's memory (its rows, and what the objects' own
                // making left free around them) goes back to the system
                // once the rows are freed, not kept by the heap for later.
                bool large = write->changes.inserted.size() + write->changes.updated.size() >= kLargeSave;
                write.reset();
                if (large) malloc_trim(0);
            });
        });
    });
}

void waitForBackgroundSavesAndReads() {
    // Saves still being prepared (on the main thread) are prepared now and
    // their writes begun.
    std::vector<std::weak_ptr<ManagedObjectContext>> preparing;
    if (core::DispatchQueue::main().isCurrent()) {
        std::lock_guard lock(gPreparingMutex);
        preparing.swap(gPreparing);
    }
    for (const auto& weak : preparing)
        if (auto context = weak.lock()) context->finishPreparation();
    saveQueue().sync([] {});
    // Reads of fetches over turns end too: nothing reads the file at exit.
    fetchQueue().sync([] {});
}

void ManagedObjectContext::finishBackgroundSave() {
    if (type_ == ConcurrencyType::MainQueue) CORE_CHECK_THREAD(mainThreadChecker_);
    finishPreparation();
    auto save = backgroundSave_;
    if (!save) return;
    // The queue's earlier work, this save's write among it, ends first.
    saveQueue().sync([] {});
    applyBackgroundSave(save);
}

void ManagedObjectContext::applyBackgroundSave(const std::shared_ptr<BackgroundSave>& save) {
    if (backgroundSave_ == save) backgroundSave_.reset();
    if (save->applied) return;
    save->applied = true;
    auto& objects = save->objects;
    for (const auto& o : objects) o->writing_ = false;
    if (!save->write->saved) {
        // Nothing was written: the objects hold their changes again, with
        // any made while the write ran.
        for (std::size_t i = 0; i < objects.size(); ++i) {
            ManagedObject& o = *objects[i];
            if (o.context_ != this) continue;
            if (save->wasInserted[i]) {
                o.inserted_ = true;
                o.updated_ = false;
            } else if (!o.deleted_) {
                o.updated_ = true;
            }
            // Every key counts as changed: the next save writes the whole row.
            o.changed_.setFirst(o.changed_.size());
            noteChanged(o);
        }
        return;
    }
    ++storeWrites_;
    StoreChanges& changes = save->write->changes;
    std::vector<core::Ref<ManagedObject>> inserted(objects.begin(), objects.begin() + save->insertedCount);
    std::vector<core::Ref<ManagedObject>> updated(objects.begin() + save->insertedCount,
                                                  objects.begin() + save->insertedCount + save->updatedCount);
    std::vector<core::Ref<ManagedObject>> deleted(objects.begin() + save->insertedCount + save->updatedCount,
                                                  objects.end());
    for (std::size_t i = 0; i < inserted.size(); ++i) {
        if (inserted[i]->context_ != this) continue;
        if (inserted[i]->id_ != changes.inserted[i].id) assignPermanentID(*inserted[i], changes.inserted[i].id, true);
        inserted[i]->version_ = changes.inserted[i].version;
    }
    for (std::size_t i = 0; i < updated.size(); ++i) updated[i]->version_ = changes.updated[i]->version;
    std::vector<ManagedObject*> gone;
    for (const auto& o : deleted)
        if (o->context_ == this && o->deleted_) gone.push_back(o.get());
    for (ManagedObject* o : gone) forgetObject(*o);
    if (!gone.empty()) dropReferencesTo(gone);
    // Rows that the updates changed: the registered objects take their new
    // values (keeping changes made meanwhile).
    for (const auto& batch : changes.batchUpdates)
        for (const ManagedObjectID& id : batch.updatedIDs)
            if (auto object = objectRegisteredForID(id); object && !object->deleted_) {
                refreshFromSource(*object, true);
                updated.push_back(std::move(object));
            }
    takeRereadRows(changes, updated, deleted);
    postDidSave(inserted, updated, deleted);
}

void ManagedObjectContext::takeRereadRows(const StoreChanges& changes, std::vector<core::Ref<ManagedObject>>& updated,
                                          std::vector<core::Ref<ManagedObject>>& deleted) {
    // Rows read again in the save: the objects take the stored values of the
    // keys they had not changed (kept changes made since the save began).
    for (const ManagedObjectID& id : changes.reread)
        if (auto object = objectRegisteredForID(id); object && !object->deleted_) refreshFromSource(*object, true);
    if (changes.vanished.empty()) return;
    // Rows another writer deleted: the objects are gone, as if this context
    // had merged that deletion.
    std::vector<ManagedObject*> gone;
    for (const ManagedObjectID& id : changes.vanished) {
        auto object = objectRegisteredForID(id);
        if (!object || object->deleted_) continue;
        if (object->listedAsChanged_) {
            changed_.erase(std::remove(changed_.begin(), changed_.end(), object.get()), changed_.end());
            object->listedAsChanged_ = false;
        }
        std::erase(updated, object);
        deleted.push_back(object);
        gone.push_back(object.get());
    }
    for (ManagedObject* o : gone) forgetObject(*o);
    if (!gone.empty()) dropReferencesTo(gone);
}

void ManagedObjectContext::collectRow(StoreChanges& changes, const core::Ref<ManagedObject>& o, bool isNew,
                                      bool borrow) const {
    RowSnapshot& row =
        isNew ? changes.inserted.emplace_back() : *changes.updated.emplace_back(std::make_shared<RowSnapshot>());
    row.id = o->id_;
    row.version = o->version_;
    // The keys this save changes: the others are read again when another
    // writer changed the row meanwhile.
    if (!isNew && changes.rereadOnConflict) {
        std::vector<bool>& keys = changes.changedKeys.emplace_back(o->changed_.size());
        for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = o->changed_[i];
    }
    // A new object's row is written from the object's own values when the
    // save runs on this thread: no other context has read it, so the store
    // keeps no copy to hand out.
    if (isNew && borrow)
        row.borrowedAttributes = &o->values_;
    else
        row.attributes = o->values_;
    row.toOne.resize(o->relations_.size());
    for (std::size_t i = 0; i < o->relations_.size(); ++i)
        if (const auto& target = o->relations_[i].object; target && !target->deleted_) row.toOne[i] = target->id_;
    std::size_t attributes = o->entity_->attributes().size();
    for (const RelationshipDescription* r : o->entity_->relationships()) {
        if (r->storage() != RelationshipStorage::JoinTable || !r->ownsJoinTable()) continue;
        const auto& rel = o->relations_[r->slot()];
        if (!rel.loaded || (!isNew && !o->changed_[attributes + r->slot()]) || (isNew && rel.members.empty())) continue;
        StoreChanges::JoinRows join{o->id_, r, {}};
        for (const auto& m : rel.members)
            if (!m->deleted_) join.targets.push_back(m->id_);
        changes.joins.push_back(std::move(join));
    }
}

bool ManagedObjectContext::saveToStore(core::ErrorPtr* error) {
    if (!coordinator_ || !coordinator_->hasStore())
        return fail(error, makeError(NoStoreError, "the context has no store"));
    auto inserted = insertedObjects();
    auto updated = updatedObjects();
    auto deleted = deletedObjects();
    StoreChanges changes;
    changes.failOnConflict = mergePolicy_ == MergePolicy::Error;
    changes.rereadOnConflict = mergePolicy_ == MergePolicy::MergeByPropertyObjectTrump;
    changes.inserted.reserve(inserted.size());
    for (const auto& o : inserted) collectRow(changes, o, true, true);
    for (const auto& o : updated) collectRow(changes, o, false, true);
    for (const auto& o : deleted)
        if (!o->id_.isTemporaryID()) changes.deleted.push_back(o->id_);
    // The coordinator gives new objects their row keys inside the save's
    // transaction; they keep their temporary IDs when it fails.
    if (!coordinator_->save(changes, error)) return false;
    for (std::size_t i = 0; i < inserted.size(); ++i) {
        // A new object takes its row key, or the ID of the stored object
        // with its unique value, which it wrote over.
        if (inserted[i]->id_ != changes.inserted[i].id) assignPermanentID(*inserted[i], changes.inserted[i].id, true);
        inserted[i]->version_ = changes.inserted[i].version;
    }
    for (std::size_t i = 0; i < updated.size(); ++i) updated[i]->version_ = changes.updated[i]->version;
    ++storeWrites_;
    finishSave(true);
    takeRereadRows(changes, updated, deleted);
    postDidSave(inserted, updated, deleted);
    return true;
}

void ManagedObjectContext::finishSave(bool, bool keepDeleted) {
    std::vector<ManagedObject*> list;
    list.swap(changed_);
    std::vector<ManagedObject*> gone;
    std::vector<core::Ref<ManagedObject>> keep;
    for (ManagedObject* o : list) {
        o->listedAsChanged_ = false;
        if (o->deleted_ && keepDeleted && o->writing_) continue;
        if (o->deleted_) {
            keep.push_back(std::static_pointer_cast<ManagedObject>(o->shared_from_this()));
            gone.push_back(o);
            continue;
        }
        o->inserted_ = false;
        o->updated_ = false;
        o->changed_.clearAll();
    }
    if (gone.empty()) return;
    for (ManagedObject* o : gone) forgetObject(*o);
    dropReferencesTo(gone);
}

void ManagedObjectContext::forgetObject(ManagedObject& object) {
    ++mutations_;
    auto keep = std::static_pointer_cast<ManagedObject>(object.shared_from_this());
    object.willTurnIntoFault();
    object.clearData();
    object.fault_ = true;
    object.didTurnIntoFault();
    if (auto found = registered_.find(object.id_); found != registered_.end() && found->get() == &object)
        registered_.erase(found);
    object.context_ = nullptr;
}

void ManagedObjectContext::dropReferencesTo(const std::vector<ManagedObject*>& gone) {
    ++mutations_;
    std::unordered_set<const ManagedObject*> set(gone.begin(), gone.end());
    for (const auto& object : registered_) {
        if (object->fault_) continue;
        for (const RelationshipDescription* r : object->entity_->relationships()) {
            auto& rel = object->relations_[r->slot()];
            if (!r->isToMany()) {
                if (rel.object && set.count(rel.object.get())) {
                    object->willChangeValueForKey(r->name());
                    rel.object = nullptr;
                    object->didChangeValueForKey(r->name());
                }
            } else if (rel.loaded) {
                for (const ManagedObject* g : gone) {
                    if (!rel.contains(g)) continue;
                    object->willChangeForKey(r->name(), core::ChangeKind::Removal);
                    rel.remove(g);
                    object->didChangeForKey(r->name(), core::ChangeKind::Removal);
                }
            }
        }
    }
}

void ManagedObjectContext::postDidSave(const std::vector<core::Ref<ManagedObject>>& inserted,
                                       const std::vector<core::Ref<ManagedObject>>& updated,
                                       const std::vector<core::Ref<ManagedObject>>& deleted) {
    // The sets of a large save cost more than the save itself: only built
    // when someone listens.
    if (!core::NotificationCenter::defaultCenter().hasObservers(DidSaveNotification, this)) return;
    auto setOf = [](const std::vector<core::Ref<ManagedObject>>& objects) {
        core::Set set;
        for (const auto& o : objects) set.insert(core::Value(o));
        return core::Value(std::move(set));
    };
    core::Dictionary info;
    info.set(core::Value(InsertedObjectsKey), setOf(inserted));
    info.set(core::Value(UpdatedObjectsKey), setOf(updated));
    info.set(core::Value(DeletedObjectsKey), setOf(deleted));
    core::NotificationCenter::defaultCenter().post(DidSaveNotification, this, std::move(info));
}

}  // namespace store
