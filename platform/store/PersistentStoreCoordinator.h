#pragma once
// store::PersistentStoreCoordinator: the link between a model and one SQLite
// store file. It opens the file, creates or migrates the schema from the
// model, keeps a cache of the rows it has read (shared by every context on
// it), runs the fetches of root contexts and writes their saves, one
// transaction per save. Contexts of several threads may share a coordinator:
// every call takes its lock.
//
//   core::ErrorPtr error;
//   auto coordinator = std::make_shared<store::PersistentStoreCoordinator>(model);
//   if (!coordinator->addSQLiteStore(path, {}, &error)) {
//       // A store that cannot be opened is a cache: remove it and start anew.
//       store::PersistentStoreCoordinator::destroySQLiteStore(path, nullptr);
//       coordinator->addSQLiteStore(path, {}, &error);
//   }

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/objects/Error.h"
#include "platform/store/FetchRequest.h"
#include "platform/store/ManagedObjectID.h"
#include "platform/store/ManagedObjectModel.h"
#include "platform/store/SQLiteCheckpointer.h"
#include "platform/store/SQLiteDatabase.h"

namespace store {

// One object's stored values: attributes by slot, to-one relationships by
// slot (an invalid ID for none; to-many slots are left invalid).
struct RowSnapshot {
    ManagedObjectID id;
    std::int64_t version = 0;
    std::vector<core::Value> attributes;
    std::vector<ManagedObjectID> toOne;
    // For the row of a new object in a save: the object's own values, which
    // the save writes in place of `attributes` (left empty) instead of a
    // copy of them. The object's context owns them; they are read only while
    // the save runs, and such a row is never cached.
    const std::vector<core::Value>* borrowedAttributes = nullptr;

    const std::vector<core::Value>& storedAttributes() const {
        return borrowedAttributes ? *borrowedAttributes : attributes;
    }
};

// The rows a reader already holds, loaded: (row key, version) pairs of one
// table, sorted by key. A fetch gives such a row, when the store still has
// it at that version, as no row (null) in its place and its ID alone in
// `ids`, in the order of the rows: its columns are not read.
struct HeldRows {
    std::vector<std::pair<std::int64_t, std::int64_t>> versions;
    std::vector<ManagedObjectID> ids;
};

// One save's worth of writes.
struct StoreChanges {
    // New rows are held by value (never cached, so never shared) and may
    // borrow their objects' values.
    std::vector<RowSnapshot> inserted;
    std::vector<std::shared_ptr<RowSnapshot>> updated;  // version: the version the context read
    std::vector<ManagedObjectID> deleted;
    struct JoinRows {
        ManagedObjectID source;
        const RelationshipDescription* relationship;  // the side that owns the join table
        std::vector<ManagedObjectID> targets;
    };
    std::vector<JoinRows> joins;
    // Values written, after the rows above and inside the same transaction,
    // into every stored row of `entity` that `predicate` selects at that
    // moment. The predicate holds plain constants only (no objects): it may
    // be read on the thread that writes.
    struct BatchUpdate {
        const EntityDescription* entity = nullptr;
        PredicateRef predicate;
        std::vector<std::pair<const AttributeDescription*, core::Value>> values;
        std::vector<ManagedObjectID> updatedIDs;  // filled by a save that succeeds
    };
    std::vector<BatchUpdate> batchUpdates;
    bool failOnConflict = true;  // a row changed since it was read fails the save
    // Instead: a changed row that another writer (another context, another
    // process) changed or deleted since it was read is read again inside the
    // save's transaction. The keys this save changed (`changedKeys[i]` for
    // `updated[i]`: attributes, then relationships by slot) keep its values,
    // the others take the stored ones, and the row is written so
    // (`reread`); a row deleted meanwhile is not written again (`vanished`).
    bool rereadOnConflict = false;
    std::vector<std::vector<bool>> changedKeys;
    std::vector<ManagedObjectID> reread;    // filled by a save that succeeds
    std::vector<ManagedObjectID> vanished;  // filled by a save that succeeds
};

class PersistentStoreCoordinator {
public:
    struct Options {
        // Adds what the model has and the file lacks (entities, attributes,
        // relationships). Without it such a file is a StoreMigrationError.
        bool migrateAutomatically = true;
    };

    explicit PersistentStoreCoordinator(std::shared_ptr<const ManagedObjectModel> model);
    ~PersistentStoreCoordinator();

    const std::shared_ptr<const ManagedObjectModel>& model() const noexcept { return model_; }
    const std::string& storePath() const noexcept { return path_; }
    bool hasStore() const noexcept { return db_.isOpen(); }

    // Opens the store file (creating it when missing) and brings its schema
    // to the model. A file that is not a store, is damaged, was written by a
    // newer format, or cannot be carried over to the model gives false with
    // *error (StoreOpenError or StoreMigrationError); the file is left as it
    // was, for the caller to remove with destroySQLiteStore and try again.
    bool addSQLiteStore(const std::string& path, const Options& options, core::ErrorPtr* error);
    // Removes a store file with its -wal and -shm files. Missing files are fine.
    static bool destroySQLiteStore(const std::string& path, core::ErrorPtr* error);

    // ---- used by root contexts ------------------------------------------------
    std::shared_ptr<const RowSnapshot> snapshot(const ManagedObjectID& id, core::ErrorPtr* error);
    // `longRead`: a read of many rows off the thread of the store's users,
    // made on the second connection whenever it is open (their saves and
    // reads do not wait for it; it sees the file as the last finished write
    // left it, and leaves the row cache as it is). `held`: rows the caller
    // holds already, given as null rows at the same version (HeldRows).
    bool fetch(const EntityDescription& entity, const Predicate* predicate, const std::vector<SortDescriptor>& sorts,
               std::size_t limit, std::size_t offset, std::vector<std::shared_ptr<const RowSnapshot>>& rows,
               core::ErrorPtr* error, bool longRead = false, HeldRows* held = nullptr);
    // The IDs of the rows a fetch would read (no column read, in no order).
    bool fetchIDs(const EntityDescription& entity, const Predicate* predicate, std::vector<ManagedObjectID>& ids,
                  core::ErrorPtr* error);
    // With a `limit`, counts no further than it (the rows past it are not read).
    bool count(const EntityDescription& entity, const Predicate* predicate, std::size_t& result, core::ErrorPtr* error,
               std::size_t limit = 0);
    bool relatedIDs(const ManagedObjectID& source, const RelationshipDescription& relationship,
                    std::vector<ManagedObjectID>& out, core::ErrorPtr* error);
    // Replaces the temporary IDs among `ids` with permanent ones, their row
    // keys taken from the file in a write transaction of their own, so that
    // no other connection to the file can take them.
    bool newPermanentIDs(std::vector<ManagedObjectID>& ids, core::ErrorPtr* error);
    // Writes the changes in one transaction. Inserted rows with temporary
    // IDs get their row keys inside it, and references to them (to-one
    // slots, join rows) follow. An inserted row whose unique attribute holds
    // a value already stored writes that stored row instead (its ID becomes
    // the stored row's). On success the inserted rows hold their permanent
    // IDs and the versions of the snapshots are the new stored ones.
    bool save(StoreChanges& changes, core::ErrorPtr* error);

    // The query plan SQLite chooses for a fetch, for checking that hot
    // fetches use indexes.
    std::string queryPlan(const EntityDescription& entity, const Predicate* predicate,
                          const std::vector<SortDescriptor>& sorts, core::ErrorPtr* error);

    PersistentStoreCoordinator(const PersistentStoreCoordinator&) = delete;
    PersistentStoreCoordinator& operator=(const PersistentStoreCoordinator&) = delete;

    struct Table;
    struct EntityStorage;

private:
    std::shared_ptr<RowSnapshot> readRow(const SQLiteStatement& s, int firstColumn);
    // The SQL of a fetch (or a count, with `countOnly`). Rows come in the
    // order of `sorts`, then by row key; when that order is the row key alone
    // and nothing is limited, the SQL leaves the order out and
    // *sortByKeyAfter becomes true: the caller sorts what it read.
    bool buildQuery(const EntityDescription& entity, const Predicate* predicate,
                    const std::vector<SortDescriptor>& sorts, std::size_t limit, std::size_t offset, bool countOnly,
                    bool* sortByKeyAfter, std::string& sql, std::vector<core::Value>& bindings, core::ErrorPtr* error);
    SQLiteStatement* prepare(SQLiteDatabase& db, const std::string& sql, const std::vector<core::Value>& bindings,
                             core::ErrorPtr* error);
    // Inside a write transaction: the writes of a save, in order (keys of
    // new rows, inserts, updates, deletes, join rows).
    // `rewritten`: the stored rows that new objects wrote over.
    bool writeChanges(StoreChanges& changes, std::vector<ManagedObjectID>& rewritten, core::ErrorPtr* error);
    bool writeBatchUpdate(StoreChanges::BatchUpdate& update, std::vector<std::shared_ptr<RowSnapshot>>& rows,
                          core::ErrorPtr* error);
    // Inside a write transaction, after the new rows took their keys: a new
    // row whose unique value is already stored (or held by an earlier new
    // row of the save) takes that row's ID and becomes an update of it
    // (`stored[i]`); references to it follow.
    bool findStoredUniqueRows(StoreChanges& changes, std::vector<bool>& stored, std::vector<ManagedObjectID>& rewritten,
                              core::ErrorPtr* error);
    // Inserts or updates one row; the row's version becomes the stored one.
    // With `conflicted`, a row changed since it was read sets it (nothing
    // written) instead of failing.
    bool writeRow(RowSnapshot& row, bool insert, bool failOnConflict, core::ErrorPtr* error,
                  bool* conflicted = nullptr);
    // Writes changes.updated[i], reading it again when another writer changed
    // or deleted it (StoreChanges::rereadOnConflict).
    bool writeUpdatedRow(StoreChanges& changes, std::size_t i, core::ErrorPtr* error);
    bool deleteRow(const ManagedObjectID& id, core::ErrorPtr* error);
    // Replaces the join rows of one source object.
    bool writeJoinRows(const StoreChanges::JoinRows& join, core::ErrorPtr* error);
    // Inside a write transaction: takes `count` keys of `table`, the first
    // in `first`.
    bool reserveKeys(const Table& table, std::int64_t count, std::int64_t& first, core::ErrorPtr* error);
    bool assignKeys(std::vector<ManagedObjectID>& ids, core::ErrorPtr* error);
    bool assignPermanentIDs(StoreChanges& changes, core::ErrorPtr* error);
    void prepareStorage();

    std::shared_ptr<const ManagedObjectModel> model_;
    std::string path_;
    SQLiteDatabase db_;
    // Runs db_'s checkpoints away from the saving thread; made when the store
    // opens, destroyed before db_ closes (declared after it).
    std::unique_ptr<SQLiteCheckpointer> checkpointer_;
    std::recursive_mutex mutex_;
    // A second connection to the file, for reads made while another thread
    // writes (ReadAccess); guarded by readMutex_. The writer's structures
    // below (tables_, storage_, entitiesByCode_) change only while both
    // mutex_ and readMutex_ are held.
    SQLiteDatabase reader_;
    std::mutex readMutex_;
    class ReadAccess;
    std::vector<std::unique_ptr<Table>> tables_;
    std::vector<std::unique_ptr<EntityStorage>> storage_;  // by entity index
    std::unordered_map<std::int64_t, const EntityDescription*> entitiesByCode_;
    // The rows read or saved most recently, shared by every context on the
    // coordinator: a fault fires and a fetch finds an unchanged row without
    // reading its columns again. The cache holds at most MaximumCachedRows
    // and starts anew when full, so that a fetch of a whole large table does
    // not stay in memory after its objects are gone.
    static constexpr std::size_t MaximumCachedRows = 10000;
    void cacheRow(std::shared_ptr<const RowSnapshot> row);
    std::unordered_map<ManagedObjectID, std::shared_ptr<const RowSnapshot>> rowCache_;
    std::mutex cacheMutex_;  // guards rowCache_: reads on reader_ look into it while a save changes it
    std::shared_ptr<const RowSnapshot> cachedRow(const ManagedObjectID& id);
};

}  // namespace store
