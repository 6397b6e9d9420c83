#pragma once
// store::ManagedObjectContext: a scratch pad of managed objects over a store.
// It keeps every object it has handed out (one object per object ID), tracks
// inserted, updated and deleted objects, fetches, and saves:
//
// - a root context (one with a coordinator) writes its changes to the store
//   file in one SQLite transaction, all or nothing;
// - a child context (one with a parent context) pushes its changes into the
//   parent, in memory; the parent saves them later.
//
// Contexts are confined: a main-queue context is used on the main thread (its
// members stop the program when called from another thread), a
// private-queue context inside performBlock / performBlockAndWait, a
// confinement context on the thread that uses it. A child reaches its parent
// only through the parent's performBlockAndWait, so a child used on the merge
// queue talks to a main-queue parent on the main thread.
//
// After each save the context posts DidSaveNotification (sender: the
// context) with the saved objects under InsertedObjectsKey, UpdatedObjectsKey
// and DeletedObjectsKey (sets of objects of the saving context).
//
//   auto context = store::ManagedObjectContext::create(store::ManagedObjectContext::ConcurrencyType::MainQueue);
//   context->setPersistentStoreCoordinator(coordinator);
//   auto radio = context->insertNewObject("Radio");
//   radio->setValueForKey(core::Value(12), "identifier");
//   core::ErrorPtr error;
//   if (!context->save(&error)) CORE_LOG("save failed: %@", error);

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/threads/DispatchQueue.h"
#include "platform/core/objects/Notification.h"
#include "platform/core/objects/Object.h"
#include "platform/core/threads/ThreadChecker.h"
#include "platform/store/FetchRequest.h"
#include "platform/store/ManagedObject.h"

namespace store {

class ManagedObjectModel;
class PersistentStoreCoordinator;
struct StoreChanges;
struct RowSnapshot;

// What decides between this context's unsaved values and values coming from
// another context's save (merge) or from the store (save of a changed row).
enum class MergePolicy {
    Error,                       // a row changed in the store since it was read fails the save
    MergeByPropertyStoreTrump,   // incoming values win, key by key
    MergeByPropertyObjectTrump,  // this context's changed keys win, key by key; a row another writer
                                 // changed or deleted is read again at a save or a fetch
    Overwrite,                   // this context's objects are written whole
    Rollback,                    // this context's changes give way to the incoming ones
};

class ManagedObjectContext : public core::Object {
    CORE_OBJECT(ManagedObjectContext)

public:
    enum class ConcurrencyType { Confinement, PrivateQueue, MainQueue };

    static constexpr const char* DidSaveNotification = "ManagedObjectContextDidSaveNotification";
    static constexpr const char* InsertedObjectsKey = "inserted";
    static constexpr const char* UpdatedObjectsKey = "updated";
    static constexpr const char* DeletedObjectsKey = "deleted";

    static core::Ref<ManagedObjectContext> create(ConcurrencyType type = ConcurrencyType::Confinement);
    explicit ManagedObjectContext(ConcurrencyType type = ConcurrencyType::Confinement);
    ~ManagedObjectContext() override;

    ConcurrencyType concurrencyType() const noexcept { return type_; }
    // Runs `work` on the context's queue: at once for a confinement context or
    // when already there; waits for it with performBlockAndWait.
    void performBlock(std::function<void()> work);
    void performBlockAndWait(const std::function<void()>& work);

    // A context has either a coordinator (a root context) or a parent.
    void setPersistentStoreCoordinator(std::shared_ptr<PersistentStoreCoordinator> coordinator);
    std::shared_ptr<PersistentStoreCoordinator> persistentStoreCoordinator() const;
    void setParentContext(core::Ref<ManagedObjectContext> parent);
    const core::Ref<ManagedObjectContext>& parentContext() const noexcept { return parent_; }
    const ManagedObjectModel* model() const;

    MergePolicy mergePolicy() const noexcept { return mergePolicy_; }
    void setMergePolicy(MergePolicy policy) { mergePolicy_ = policy; }
    // Whether an object read again keeps this context's unsaved changes,
    // key by key, wherever the values come from: a fetch that finds a row
    // another writer changed, and the merge of another context's save. The
    // incoming values win under MergeByPropertyStoreTrump and Rollback.
    bool keepsLocalChanges() const noexcept {
        return mergePolicy_ != MergePolicy::MergeByPropertyStoreTrump && mergePolicy_ != MergePolicy::Rollback;
    }

    // A count that moves with every change to the context's objects (a value
    // set, an object inserted, deleted, refreshed or turned into a fault):
    // work spread over several turns that reads the objects compares it
    // between turns to know that what it read still holds.
    std::uint64_t mutationCount() const noexcept { return mutations_; }

    // ---- objects ---------------------------------------------------------------
    // A new object of the entity, registered as inserted, with the model's
    // default values and a temporary ID. Null with *error for an unknown or
    // abstract entity.
    core::Ref<ManagedObject> insertNewObject(std::string_view entityName, core::ErrorPtr* error = nullptr);
    // The same for an entity already looked up (one of this context's model).
    core::Ref<ManagedObject> insertNewObject(const EntityDescription& entity, core::ErrorPtr* error = nullptr);
    // Marks the object deleted and applies the delete rules of its relationships.
    void deleteObject(const core::Ref<ManagedObject>& object);
    // The object for the ID: the registered one, else a fault that loads its
    // values when first read.
    core::Ref<ManagedObject> objectWithID(const ManagedObjectID& id);
    // The object for the ID with its values loaded; null with *error
    // (ObjectNotFoundError) when the store has no such object.
    core::Ref<ManagedObject> existingObjectWithID(const ManagedObjectID& id, core::ErrorPtr* error);
    core::Ref<ManagedObject> objectRegisteredForID(const ManagedObjectID& id) const;

    std::vector<core::Ref<ManagedObject>> registeredObjects() const;
    // Calls `visit` with each registered object, in no particular order,
    // without gathering them first (a context may hold tens of thousands).
    // `visit` must not register or forget objects.
    void forEachRegisteredObject(const std::function<void(const ManagedObject&)>& visit) const;
    // The same, a share at a time over several calls: from `cursor` (0 for
    // the first call) until at least `count` objects are visited or none
    // remain; `cursor` then says where the next call goes on. Answers
    // whether objects remain. An object registered or forgotten between
    // two calls may be visited once, twice or not at all.
    bool forSomeRegisteredObjects(std::size_t& cursor, std::size_t count,
                                  const std::function<void(const ManagedObject&)>& visit) const;
    std::vector<core::Ref<ManagedObject>> insertedObjects() const;
    std::vector<core::Ref<ManagedObject>> updatedObjects() const;
    std::vector<core::Ref<ManagedObject>> deletedObjects() const;
    bool hasChanges() const;

    // Gives the objects their permanent IDs now instead of at the root save.
    bool obtainPermanentIDsForObjects(const std::vector<core::Ref<ManagedObject>>& objects, core::ErrorPtr* error);

    // Validates, then pushes into the parent or writes to the store. On
    // failure nothing was written and the context keeps its changes.
    bool save(core::ErrorPtr* error);
    // A value written into the stored rows of an entity that a predicate
    // selects, inside a background save's transaction (see below).
    struct BatchUpdate {
        std::string entityName;
        PredicateRef predicate;   // plain constants only (no objects): it is read off the context's thread
        core::Dictionary values;  // attribute name -> value
    };
    using SaveCompletion = std::function<void(bool saved, core::ErrorPtr error)>;
    // Writes the changes of a root context to its store in one transaction
    // on the store's save queue, so that the context's thread does not wait
    // for the file; then runs `updates` inside the same transaction, and
    // calls `completion` on the context's thread (the main thread for a
    // main-queue context) once the objects are saved (or, on failure, hold
    // their changes again). Validation and the copy of the rows happen on
    // the calling thread: at once, or for a main-queue context with many
    // changed objects over several turns of the main loop (the objects read
    // as unsaved until then; if one changes meanwhile, the save is prepared
    // again, whole, at the next turn). While the write runs, the objects read
    // as saved (no changes, nothing for save() to do) and every fetch of the
    // context, or of its children, still sees their values; an object
    // changed meanwhile keeps that change for the next save. Objects that an
    // update changed are reloaded in this context and listed as updated in
    // the did-save notification. save() while a write runs waits for it
    // first. For main-queue and confinement contexts (the completion comes
    // through the main queue).
    void saveInBackground(std::vector<BatchUpdate> updates, SaveCompletion completion);
    bool isSavingInBackground() const noexcept { return backgroundSave_ != nullptr || preparation_ != nullptr; }
    // Waits for a background save of this context and applies its outcome
    // (what its completion would find) now; its completion still runs later.
    void finishBackgroundSave();

    // Saves a child context into its parent, as save() does, for a child
    // that is dropped right after: its inserted objects themselves (values,
    // class, identity) become the parent's instead of being copied, and this
    // context no longer knows them. Its fetched and updated objects are
    // copied as save() copies them. Observers of a handed-over object stay
    // registered with it, and this context's did-save notification lists the
    // handed-over objects, which are the parent's (to be used on its queue).
    bool saveHandingObjectsToParent(core::ErrorPtr* error);

    // Turns the object into a fault (mergeChanges false: its unsaved changes
    // are dropped) or reloads its unchanged keys (mergeChanges true).
    void refreshObject(const core::Ref<ManagedObject>& object, bool mergeChanges);
    // Forgets every registered object and every unsaved change.
    void reset();

    // Brings this context up to date with another context's save.
    void mergeChangesFromContextDidSaveNotification(const core::Notification& notification);

    // ---- fetching ---------------------------------------------------------------
    // The objects matching the request, the context's unsaved changes
    // included; nullopt with *error for an unknown entity or key, a predicate
    // that cannot be applied, or a store failure.
    std::optional<std::vector<core::Ref<ManagedObject>>> executeFetchRequest(const FetchRequest& request,
                                                                             core::ErrorPtr* error);
    std::optional<std::size_t> countForFetchRequest(const FetchRequest& request, core::ErrorPtr* error);

    // ---- fetching over several turns ----------------------------------------------
    // How many objects a fetch over turns makes (or finds) per turn.
    static constexpr std::size_t ObjectsFetchedPerTurn = 4096;
    // The objects as values (what array controllers hold).
    using FetchCompletion = std::function<void(std::optional<core::Array> objects, core::ErrorPtr error)>;
    struct FetchOverTurns;  // a fetch under way (ManagedObjectContextFetchOverTurns.cpp)
    using PendingFetch = std::shared_ptr<FetchOverTurns>;
    // executeFetchRequest without holding the main thread for the whole
    // answer, for a root context used on the main thread: the rows are read
    // on the queue "store.fetch" (on the store's second connection, so that
    // the context's own saves and reads do not wait for it), then the
    // objects are made from them, or found when the context holds them,
    // ObjectsFetchedPerTurn per turn of the main loop, and `completion` gets
    // them on the main thread, ordered as executeFetchRequest orders them
    // and with the context's unsaved changes as they are then. A save of the
    // context to its store before the last share reads the rows again, and
    // a save of these objects being prepared or written in the background
    // is waited for (then the rows are read again). The
    // same objects asked for while a fetch of them is under way (same
    // entity, predicate, sort descriptors) join it: one read for them all,
    // each caller answered in a turn of its own. A
    // request with a limit or an offset, a predicate holding objects, or a
    // child context is answered by executeFetchRequest at once (the
    // completion still comes on a later turn).
    PendingFetch executeFetchRequestOverTurns(const FetchRequest& request, FetchCompletion completion);
    // Stops a fetch over turns: its completion never runs. Nothing for null.
    static void cancelFetch(const PendingFetch& fetch);
    // Whether a fetch over turns of this context is under way.
    bool isFetchingOverTurns() const noexcept { return !fetchWorks_.empty(); }

private:
    friend class ManagedObject;

    PersistentStoreCoordinator* storeCoordinator() const;
    core::Ref<ManagedObject> makeObject(const EntityDescription& entity, const ManagedObjectID& id);
    void registerObject(const core::Ref<ManagedObject>& object);
    void noteChanged(ManagedObject& object);
    void fulfillFault(ManagedObject& object);
    // `takeValues`: the snapshot is held by the caller alone, its values
    // may be moved out of it.
    void fillFromSnapshot(ManagedObject& object, const RowSnapshot& snapshot, bool takeValues = false);
    void loadRelationship(ManagedObject& object, const RelationshipDescription& relationship);
    // What a child asks of its parent (run on the parent's queue).
    std::shared_ptr<const RowSnapshot> snapshotForID(const ManagedObjectID& id, core::ErrorPtr* error);
    bool relatedIDs(const ManagedObjectID& id, const RelationshipDescription& relationship,
                    std::vector<ManagedObjectID>& out, core::ErrorPtr* error);
    bool matchingIDs(const FetchRequest& request, const EntityDescription& entity, const Predicate* predicate,
                     std::vector<ManagedObjectID>& out, core::ErrorPtr* error);
    // Lays the changes of this context and of its ancestors (the root
    // first, each on its own queue) over `ids`, the stored IDs read when the
    // root had made `rootWrites` saves to its store.
    void overlayAncestors(const EntityDescription& entity, const Predicate* predicate,
                          std::vector<ManagedObjectID>& ids, std::uint64_t rootWrites, bool& ok, core::ErrorPtr* error);
    bool hasPendingChangesFor(const EntityDescription& entity) const;
    // This context's changes to the objects of `entity` that `predicate`
    // selects: the IDs of the objects that now match (`in`) and of those that
    // do not or are deleted (`out`). Read on the context's own thread.
    struct ChangeOverlay {
        std::vector<ManagedObjectID> in, out;
    };
    ChangeOverlay gatherChanges(const EntityDescription& entity, const Predicate* predicate) const;
    // Lays changes over stored IDs (any thread): the changed ones leave,
    // those that match come back at the end, each once.
    static void applyOverlay(const ChangeOverlay& overlay, std::vector<ManagedObjectID>& ids);
    bool validateChanges(core::ErrorPtr* error);
    // `handOver`: see saveHandingObjectsToParent.
    bool saveToParent(core::ErrorPtr* error, bool handOver);
    bool saveToStore(core::ErrorPtr* error);
    // Applies a child's object to this context; `created` is this context's new copy of an inserted one.
    void pushChange(ManagedObject& source, const core::Ref<ManagedObject>& created);
    // Makes a child's inserted object this context's own (see
    // saveHandingObjectsToParent); relinkAdoptedObject then mends its links
    // once every object of the save has been adopted.
    // (Its entry in the registered objects is moved over by the caller.)
    void adoptInsertedObject(ManagedObject& object);
    void relinkAdoptedObject(ManagedObject& object);
    // Marks the changed objects saved; with `keepDeleted`, deleted objects
    // being written in the background stay registered until the write ends.
    void finishSave(bool toStore, bool keepDeleted = false);
    void postDidSave(const std::vector<core::Ref<ManagedObject>>& inserted,
                     const std::vector<core::Ref<ManagedObject>>& updated,
                     const std::vector<core::Ref<ManagedObject>>& deleted);
    // A child that pushed an object here under its temporary ID may still name
    // it so: the root's save remembers the old ID. IDs obtained ahead of time
    // were never seen elsewhere.
    void assignPermanentID(ManagedObject& object, const ManagedObjectID& id, bool rememberTemporaryID);
    void forgetObject(ManagedObject& object);
    void dropReferencesTo(const std::vector<ManagedObject*>& gone);
    void refreshFromSource(ManagedObject& object, bool keepLocalChanges);
    void refreshFromSnapshot(ManagedObject& object, const RowSnapshot& snapshot, bool keepLocalChanges);
    // A fetched row that another writer changed since the registered object
    // read it: the object takes its values, keeping its own changes as
    // keepsLocalChanges() says (root contexts whose policy merges, not under
    // MergePolicy::Error).
    void rereadIfStale(ManagedObject& object, const RowSnapshot& row);
    // After a save that read rows again (StoreChanges::reread, vanished).
    void takeRereadRows(const StoreChanges& changes, std::vector<core::Ref<ManagedObject>>& updated,
                        std::vector<core::Ref<ManagedObject>>& deleted);

    ConcurrencyType type_;
    // Checked by the public members of a main-queue context only: the other
    // kinds are confined by their queue or by their user.
    core::ThreadChecker mainThreadChecker_{core::ThreadChecker::mainThread};
    std::optional<core::DispatchQueue> queue_;
    std::shared_ptr<PersistentStoreCoordinator> coordinator_;
    core::Ref<ManagedObjectContext> parent_;
    MergePolicy mergePolicy_ = MergePolicy::Error;
    // The registered objects, found by their own IDs: the table holds each
    // object once, without a copy of its ID beside it (an import registers
    // tens of thousands). An object's ID changes only while it is out of the
    // table (assignPermanentID).
    struct RegisteredHash {
        using is_transparent = void;
        std::size_t operator()(const ManagedObjectID& id) const noexcept { return id.hash(); }
        std::size_t operator()(const core::Ref<ManagedObject>& object) const noexcept {
            return object->objectID().hash();
        }
    };
    struct RegisteredEqual {
        using is_transparent = void;
        static const ManagedObjectID& idOf(const ManagedObjectID& id) noexcept { return id; }
        static const ManagedObjectID& idOf(const core::Ref<ManagedObject>& object) noexcept {
            return object->objectID();
        }
        template <class A, class B>
        bool operator()(const A& a, const B& b) const noexcept {
            return idOf(a) == idOf(b);
        }
    };
    std::unordered_set<core::Ref<ManagedObject>, RegisteredHash, RegisteredEqual> registered_;
    // Temporary IDs that became permanent, so that a child still naming an
    // object by its temporary ID finds it.
    std::unordered_map<ManagedObjectID, ManagedObjectID> permanentIDs_;
    std::vector<ManagedObject*> changed_;  // objects inserted, updated or deleted, in order of first change
    // The background save in flight, if any (ManagedObjectContextWork.h).
    struct BackgroundSave;
    std::shared_ptr<BackgroundSave> backgroundSave_;
    void applyBackgroundSave(const std::shared_ptr<BackgroundSave>& save);
    // A large background save of a main-queue context is validated and
    // copied over several turns of the main loop; it is written only if no
    // object of the context changed meanwhile (`mutations_` counts every
    // change to the objects), else it is prepared again at once.
    struct Preparation;
    std::unique_ptr<Preparation> preparation_;
    std::uint64_t mutations_ = 0;
    // Counts the context's saves to its store (and resets): a fetch over
    // turns whose rows were read before one reads them again.
    // Read by a child's fetch on its own thread (matchingIDs), hence atomic.
    std::atomic<std::uint64_t> storeWrites_{0};
    struct FetchWork;
    std::vector<std::shared_ptr<FetchWork>> fetchWorks_;  // the fetches over turns under way
    void readForFetch(const std::shared_ptr<FetchWork>& work);
    // The row keys and versions of the loaded stored objects of `entity` (and
    // its sub-entities) that this context holds.
    std::vector<std::pair<std::int64_t, std::int64_t>> heldRows(const EntityDescription& entity) const;
    void makeFetchedObjects(const std::shared_ptr<FetchWork>& work);
    void finishFetch(const std::shared_ptr<FetchWork>& work);
    void dropFetchWork(const std::shared_ptr<FetchWork>& work);
    void applyPendingChanges(const EntityDescription& entity, const Predicate* predicate,
                             const std::vector<SortDescriptor>& sorts, core::Array& results);
    void prepareSome(std::size_t count);
    void finishPreparation();
    void schedulePreparation();
    void prepareAndWrite(const std::shared_ptr<BackgroundSave>& save);
    void writeInBackground(const std::shared_ptr<BackgroundSave>& save);
    void failBackgroundSave(const std::shared_ptr<BackgroundSave>& save, core::ErrorPtr error);
    // Validates a changed object as its change asks (insert, update or
    // delete); a failure adds its error to `errors`.
    static void validateChange(ManagedObject& object, std::vector<core::ErrorPtr>& errors);
    friend void waitForBackgroundSavesAndReads();
    void collectRow(StoreChanges& changes, const core::Ref<ManagedObject>& object, bool isNew, bool borrow) const;
};

}  // namespace store
