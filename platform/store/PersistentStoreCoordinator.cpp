/*
 * Keeps one SQLite file per store behind a model's entities, and reads and writes the rows that
 * hold their objects. addSQLiteStore opens the file, and prepareStorage builds one Table per root
 * entity, which every entity of its tree shares, and one EntityStorage per entity holding that
 * entity's column positions and INSERT/UPDATE text. Reads (snapshot, fetch, fetchIDs, count,
 * relatedIDs) pick the writer connection db_ or the reader connection reader_ through ReadAccess,
 * decode rows with readRow and share a version-checked row cache under cacheMutex_. save holds
 * mutex_ for one transaction that assigns row keys, matches unique values, writes the rows,
 * deletes and join rows, and runs batch updates; the cache is updated only after the commit.
 */
#include "platform/store/PersistentStoreCoordinator.h"

#include "platform/core/diagnostics/Log.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "platform/core/diagnostics/Assert.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/QueryWriter.h"
#include "platform/store/SQLiteTransaction.h"
#include "platform/store/StoreError.h"
#include "platform/store/StoreSchema.h"

namespace store {

namespace {

// Takes ?1 row keys of the table of the root entity ?2; answers the next
// free key after them.
constexpr const char* ReserveKeysSQL =
    "UPDATE \"_primarykeys\" SET \"next\" = \"next\" + ? WHERE \"root\" = ? RETURNING \"next\"";

// What one parameter of an entity's INSERT or UPDATE carries.
struct Parameter {
    // Attribute binds the row's stored attribute at `slot`; RelationKey binds the primary key of
    // the to-one target at relationship `slot`, and RelationEntity binds that target's entity
    // code. A relationship with an entity column therefore contributes two parameters with the
    // same slot.
    enum Kind { Attribute, RelationKey, RelationEntity } kind;
    std::size_t slot;
};

// Runs a statement that returns no rows to its end; false with the
// connection's error, `what` in front, when it fails.
bool run(SQLiteDatabase& db, SQLiteStatement& s, std::string_view what, core::ErrorPtr* error) {
    // The statement is reset on success and on failure alike, so the cached statement can be
    // stepped again by its next user.
    s.step();
    bool ok = s.succeeded();
    s.reset();
    return ok || fail(error, db.lastError(what, StoreIOError));
}

}  // namespace

// One per root entity; every entity of that root's tree reads and writes this table, and the
// "_entity" column tells their rows apart.
struct PersistentStoreCoordinator::Table {
    const EntityDescription* root = nullptr;
    std::string quoted;
    std::string selectList;  // t0."_pk", t0."_entity", t0."_version", then every data column
    // Column name to its position in selectList; data columns start at 3 because "_pk", "_entity"
    // and "_version" take positions 0 to 2.
    std::map<std::string, int> columnIndex;
    std::string selectByKeySQL;
    std::string deleteSQL;
};

// One per model entity, stored at the entity's index in storage_; `code` is the value written to
// "_entity" for rows of exactly this entity, taken from the codes StoreSchema::prepare reports.
struct PersistentStoreCoordinator::EntityStorage {
    const EntityDescription* entity = nullptr;
    std::int64_t code = 0;
    Table* table = nullptr;
    // Indexed like entity->attributes(), so readRow can pair attributes()[i] with
    // attributeColumn[i].
    std::vector<int> attributeColumn;       // by attribute slot: select-list index, -1 when not stored
    std::vector<int> relationColumn;        // by relationship slot, -1 when not a key column
    std::vector<int> relationEntityColumn;  // by relationship slot, -1 when none
    // These parameters follow "_pk" and "_entity" in insertSQL, and come before the "_pk" (and
    // version) of the WHERE clause in the update statements.
    std::vector<Parameter> parameters;      // of insertSQL and updateSQL, in order
    std::string insertSQL;
    // No row comes back when the stored version differs from the bound one or the row is gone;
    // writeRow reads that as a conflict.
    std::string updateSQL;     // checks the version read
    std::string overwriteSQL;  // does not
    // A root entity keeps the empty filter, so a fetch of it reads every row of its table,
    // whatever the sub-entity.
    std::string familyFilter;  // "" when the entity is its whole tree
    // The slot of the entity's unique attribute (-1 for none) and the query
    // that finds the stored row holding a value of it.
    int uniqueSlot = -1;
    // Filters on the exact entity code, not its descendants; ORDER BY "_pk" makes the lowest key
    // win when several rows hold the value.
    std::string selectByUniqueSQL;
    // Used by findStoredUniqueRows to skip per-row lookups when the entity has no rows yet.
    std::string anyStoredSQL;  // whether the file holds a row of the entity
    // Prepared once per store, reused for every row of every save.
    std::unique_ptr<SQLiteStatement> insert, update, overwrite;
};

// Nothing is opened here: until addSQLiteStore succeeds, every read and save fails with
// NoStoreError.
PersistentStoreCoordinator::PersistentStoreCoordinator(std::shared_ptr<const ManagedObjectModel> model)
    : model_(std::move(model)) {}

PersistentStoreCoordinator::~PersistentStoreCoordinator() {
    // The checkpointer's connection closes first, so that db_ is the last
    // connection to the file and folds the rest of the log in as it closes.
    checkpointer_.reset();
}

// std::filesystem::remove with an error_code reports a missing file as false without setting ec,
// so only files that exist and cannot be removed fail; files removed before a failure stay
// removed.
bool PersistentStoreCoordinator::destroySQLiteStore(const std::string& path, core::ErrorPtr* error) {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        std::filesystem::remove(path + suffix, ec);
        if (ec) return fail(error, makeError(StoreIOError, "cannot remove " + path + suffix + ": " + ec.message()));
    }
    return true;
}

// Holds both mutex_ and readMutex_, so no read or write on either connection runs while the
// connections and the prepared storage are replaced.
bool PersistentStoreCoordinator::addSQLiteStore(const std::string& path, const Options& options,
                                                core::ErrorPtr* error) {
    std::lock_guard lock(mutex_);
    std::lock_guard readLock(readMutex_);
    reader_.close();
    core::ErrorPtr e;
    checkpointer_.reset();  // it belongs to the connection open until now
    // Closes what was opened and rewraps the cause under StorePathErrorKey, keeping its domain and
    // code; with no cause the error is ErrorDomain/StoreOpenError.
    auto failed = [&](core::ErrorPtr why) {
        checkpointer_.reset();
        db_.close();
        core::Dictionary info = why ? why->userInfo() : core::Dictionary();
        info.set(StorePathErrorKey, core::Value(path));
        return fail(error,
                    core::Error::make(why ? why->domain() : ErrorDomain, why ? why->code() : StoreOpenError, info));
    };
    if (!db_.open(path, &e)) return failed(e);
    std::vector<std::int64_t> codes;
    // `codes` comes back indexed by entity index and holds each entity's "_entity" value in this
    // file.
    if (!StoreSchema::configure(db_, &e) ||
        !StoreSchema::prepare(db_, *model_, options.migrateAutomatically, codes, &e))
        return failed(e);
    // Made only after the schema is ready; failed() resets it again if a later step fails.
    checkpointer_ = std::make_unique<SQLiteCheckpointer>(db_, path);
    path_ = path;
    tables_.clear();
    storage_.clear();  // its statements belonged to the previous connection
    entitiesByCode_.clear();
    {
        std::lock_guard cacheLock(cacheMutex_);
        rowCache_.clear();
    }
    // Lets readRow, fetch and relatedIDs turn a row's "_entity" value back into an entity; a value
    // not in this map makes those readers skip the row.
    for (const EntityDescription* entity : model_->entities()) entitiesByCode_[codes[entity->index()]] = entity;
    // prepareStorage builds fresh EntityStorage records whose codes are 0, so the codes are filled
    // in right after.
    prepareStorage();
    for (auto& s : storage_) s->code = codes[s->entity->index()];
    // A fetch of a sub-entity reads its own rows of the tree's shared table;
    // a fetch of the root entity reads them all.
    for (auto& s : storage_) {
        // Example: an entity with code 4 and one descendant with code 7 gets the filter
        // t0."_entity" IN (4, 7).
        if (s->entity->superentity() == nullptr) continue;
        std::string codesText;
        for (const EntityDescription* member : s->entity->selfAndDescendants())
            codesText += (codesText.empty() ? "" : ", ") + std::to_string(codes[member->index()]);
        s->familyFilter = "t0.\"_entity\" IN (" + codesText + ")";
    }
    // The reader's connection; without it (a file that cannot be opened
    // twice) reads wait for writes as before.
    core::ErrorPtr readerError;
    // A reader that cannot be opened does not fail the store: addSQLiteStore still returns true
    // with the writer alone open.
    if (!reader_.open(path, &readerError, false) || !StoreSchema::configure(reader_, &readerError)) {
        CORE_LOG("the store's reads wait for its writes: %@", readerError);
        reader_.close();
    }
    return true;
}

// A read takes the writer's connection when no other thread is writing (or
// when this thread is), and the reader's connection otherwise: a read never
// waits behind a write, which may itself wait for another connection's lock.
// On the reader's connection a read sees the file as it was before the write
// under way began, and leaves the row cache as it is: the write updates it
// when it commits.
//
// A long read made off the thread of the store's users (`preferReader`)
// takes the reader's connection whenever it is open, so that their saves
// and reads keep the writer's connection meanwhile.
class PersistentStoreCoordinator::ReadAccess {
public:
    // The constructor never blocks on mutex_ while it holds readMutex_, the reverse of
    // addSQLiteStore's order of taking them. The locks are released when the ReadAccess goes out
    // of scope.
    explicit ReadAccess(PersistentStoreCoordinator& coordinator, bool preferReader = false) {
        if (preferReader && coordinator.reader_.isOpen()) {
            // Blocks only on other reads made on the reader connection; writers on db_ keep going
            // meanwhile.
            reader_ = std::unique_lock(coordinator.readMutex_);
            db = &coordinator.reader_;
            cachesRows = false;
            return;
        }
        // mutex_ is recursive, so a thread already inside save or addSQLiteStore takes it here at
        // once and reads through db_, inside its own transaction.
        writer_ = std::unique_lock(coordinator.mutex_, std::try_to_lock);
        if (writer_.owns_lock()) {
            db = &coordinator.db_;
            return;
        }
        // Only one read at a time runs on the reader connection; the others wait here, not behind
        // the writer.
        reader_ = std::unique_lock(coordinator.readMutex_);
        if (coordinator.reader_.isOpen()) {
            db = &coordinator.reader_;
            cachesRows = false;
            return;
        }
        // No reader connection: readMutex_ is let go before blocking on the writer, so this read
        // waits for the write under way.
        reader_.unlock();
        writer_.lock();
        db = &coordinator.db_;
    }
    SQLiteDatabase* db = nullptr;
    // False on the reader connection, whose view can be older than the cache; caching its rows
    // could put back versions a commit has already replaced.
    bool cachesRows = true;

private:
    std::unique_lock<std::recursive_mutex> writer_;
    std::unique_lock<std::mutex> reader_;
};

// The pointer is copied under the lock, so the caller keeps the snapshot even if the cache is
// cleared or the entry replaced afterwards.
std::shared_ptr<const RowSnapshot> PersistentStoreCoordinator::cachedRow(const ManagedObjectID& id) {
    std::lock_guard lock(cacheMutex_);
    auto found = rowCache_.find(id);
    return found != rowCache_.end() ? found->second : nullptr;
}

// First pass: one Table per root, listing each column once under the entity that declares it
// (a->entity() == e), so inherited attributes do not repeat. Example: a root with stored
// attributes a and b and a foreign-key relationship r that has an entity column gets a at 3, b at
// 4, r's key at 5 and r's entity at 6. Second pass: the per-entity statements built from those
// positions.
void PersistentStoreCoordinator::prepareStorage() {
    std::map<const EntityDescription*, Table*> tableOfRoot;
    for (const EntityDescription* root : model_->entities()) {
        if (root->superentity()) continue;
        auto table = std::make_unique<Table>();
        table->root = root;
        table->quoted = StoreSchema::quote(root->name());
        table->selectList = "t0.\"_pk\", t0.\"_entity\", t0.\"_version\"";
        int index = 3;
        for (const EntityDescription* e : root->selfAndDescendants()) {
            for (const AttributeDescription* a : e->attributes())
                if (&a->entity() == e && a->isStored()) {
                    table->selectList += ", t0." + StoreSchema::quote(a->columnName());
                    table->columnIndex[a->columnName()] = index++;
                }
            for (const RelationshipDescription* r : e->relationships())
                if (&r->entity() == e && r->storage() == RelationshipStorage::ForeignKey) {
                    table->selectList += ", t0." + StoreSchema::quote(r->columnName());
                    table->columnIndex[r->columnName()] = index++;
                    if (!r->entityColumnName().empty()) {
                        table->selectList += ", t0." + StoreSchema::quote(r->entityColumnName());
                        table->columnIndex[r->entityColumnName()] = index++;
                    }
                }
        }
        table->selectByKeySQL =
            "SELECT " + table->selectList + " FROM " + table->quoted + " AS t0 WHERE t0.\"_pk\" = ?";
        table->deleteSQL = "DELETE FROM " + table->quoted + " WHERE \"_pk\" = ?";
        tableOfRoot[root] = table.get();
        tables_.push_back(std::move(table));
    }
    // Filled by entity index, so storage_[e->index()] is valid for every entity of the model.
    storage_.resize(model_->entities().size());
    for (const EntityDescription* e : model_->entities()) {
        auto s = std::make_unique<EntityStorage>();
        s->entity = e;
        // rootEntity() is always a root, and each root got its Table in the first pass.
        s->table = tableOfRoot[&e->rootEntity()];
        std::string columns = "\"_pk\", \"_entity\", \"_version\"";
        // New rows start at version 1 and each update or overwrite adds 1, which lets updateSQL
        // tell whether the row changed since it was read.
        std::string values = "?, ?, 1";
        std::string sets = "\"_version\" = \"_version\" + 1";
        for (const AttributeDescription* a : e->attributes()) {
            if (!a->isStored()) {
                s->attributeColumn.push_back(-1);
                continue;
            }
            s->attributeColumn.push_back(s->table->columnIndex[a->columnName()]);
            // Attribute and relationship parameters are appended in the order their "?"
            // placeholders are added to columns/values and to sets, which is the order writeRow
            // binds them.
            s->parameters.push_back({Parameter::Attribute, a->slot()});
            columns += ", " + StoreSchema::quote(a->columnName());
            values += ", ?";
            sets += ", " + StoreSchema::quote(a->columnName()) + " = ?";
        }
        for (const RelationshipDescription* r : e->relationships()) {
            // Inverse-key and join-table relationships have no column in this table; relatedIDs
            // reads them from the other side.
            if (r->storage() != RelationshipStorage::ForeignKey) {
                s->relationColumn.push_back(-1);
                s->relationEntityColumn.push_back(-1);
                continue;
            }
            s->relationColumn.push_back(s->table->columnIndex[r->columnName()]);
            s->parameters.push_back({Parameter::RelationKey, r->slot()});
            columns += ", " + StoreSchema::quote(r->columnName());
            values += ", ?";
            sets += ", " + StoreSchema::quote(r->columnName()) + " = ?";
            if (r->entityColumnName().empty()) {
                s->relationEntityColumn.push_back(-1);
            } else {
                s->relationEntityColumn.push_back(s->table->columnIndex[r->entityColumnName()]);
                s->parameters.push_back({Parameter::RelationEntity, r->slot()});
                columns += ", " + StoreSchema::quote(r->entityColumnName());
                values += ", ?";
                sets += ", " + StoreSchema::quote(r->entityColumnName()) + " = ?";
            }
        }
        // Only the first stored unique attribute is taken (the loop breaks); any later unique
        // attributes get no lookup.
        for (const AttributeDescription* a : e->attributes()) {
            if (!a->isUnique() || !a->isStored()) continue;
            s->uniqueSlot = static_cast<int>(a->slot());
            s->selectByUniqueSQL = "SELECT \"_pk\" FROM " + s->table->quoted + " WHERE \"_entity\" = ? AND " +
                                   StoreSchema::quote(a->columnName()) + " = ? ORDER BY \"_pk\" LIMIT 1";
            s->anyStoredSQL = "SELECT EXISTS (SELECT 1 FROM " + s->table->quoted + " WHERE \"_entity\" = ?)";
            break;
        }
        // Example: stored attributes name and count plus one key-only relationship give INSERT ...
        // ("_pk", "_entity", "_version", name, count, rel) VALUES (?, ?, 1, ?, ?, ?): five
        // bindings, with "_pk" and "_entity" first. The UPDATE forms bind the same three values,
        // then "_pk", then (updateSQL only) the version.
        s->insertSQL = "INSERT INTO " + s->table->quoted + " (" + columns + ") VALUES (" + values + ")";
        s->overwriteSQL = "UPDATE " + s->table->quoted + " SET " + sets + " WHERE \"_pk\" = ? RETURNING \"_version\"";
        s->updateSQL = "UPDATE " + s->table->quoted + " SET " + sets +
                       " WHERE \"_pk\" = ? AND \"_version\" = ? RETURNING \"_version\"";
        storage_[e->index()] = std::move(s);
    }
}

// Reads one row laid out as Table::selectList, starting at column `first`. Null when the "_entity"
// value names no entity of the model; each caller skips such rows.
std::shared_ptr<RowSnapshot> PersistentStoreCoordinator::readRow(const SQLiteStatement& s, int first) {
    auto found = entitiesByCode_.find(s.columnInteger(first + 1));
    if (found == entitiesByCode_.end()) return nullptr;
    const EntityDescription* entity = found->second;
    const EntityStorage& storage = *storage_[entity->index()];
    auto row = std::make_shared<RowSnapshot>();
    // The ID is built from the row's own entity code, so it can name a sub-entity of the entity
    // that was asked for.
    row->id = ManagedObjectID::permanent(*entity, s.columnInteger(first));
    row->version = s.columnInteger(first + 2);
    const auto& attributes = entity->attributes();
    row->attributes.resize(attributes.size());
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        int column = storage.attributeColumn[i];
        // A missing column or SQL NULL leaves the default core::Value in that slot.
        if (column < 0 || s.columnIsNull(first + column)) continue;
        column += first;
        switch (attributes[i]->attributeType()) {
            case AttributeType::Integer16:
            case AttributeType::Integer32:
            case AttributeType::Integer64:
                row->attributes[i] = core::Value(s.columnInteger(column));
                break;
            case AttributeType::Boolean:
                row->attributes[i] = core::Value(s.columnInteger(column) != 0);
                break;
            case AttributeType::Double:
            case AttributeType::Float:
                row->attributes[i] = core::Value(s.columnDouble(column));
                break;
            case AttributeType::Decimal:
                // Decimals are read through a double column, so only what a double holds comes
                // back.
                row->attributes[i] = core::Value(core::Decimal::fromDouble(s.columnDouble(column)));
                break;
            case AttributeType::Date:
                row->attributes[i] = core::Value(core::Date{s.columnDouble(column)});
                break;
            case AttributeType::String:
                row->attributes[i] = core::Value(s.columnTextView(column));
                break;
            case AttributeType::BinaryData:
                row->attributes[i] = core::Value(s.columnBlob(column));
                break;
            // Types not listed here are left as the default value.
            default:
                break;
        }
    }
    const auto& relationships = entity->relationships();
    row->toOne.resize(relationships.size());
    for (std::size_t i = 0; i < relationships.size(); ++i) {
        int column = storage.relationColumn[i];
        if (column < 0 || s.columnIsNull(first + column)) continue;
        const EntityDescription* destination = &relationships[i]->destinationEntity();
        // The stored entity code narrows the declared destination only when it is known and is a
        // kind of that destination; otherwise the declared destination names the ID.
        if (int entityColumn = storage.relationEntityColumn[i]; entityColumn >= 0) {
            auto e = entitiesByCode_.find(s.columnInteger(first + entityColumn));
            if (e != entitiesByCode_.end() && e->second->isKindOfEntity(*destination)) destination = e->second;
        }
        row->toOne[i] = ManagedObjectID::permanent(*destination, s.columnInteger(first + column));
    }
    return row;
}

// An entry for the same ID is replaced in place; a new entry on a full cache clears every entry
// first rather than dropping one.
void PersistentStoreCoordinator::cacheRow(std::shared_ptr<const RowSnapshot> row) {
    std::lock_guard lock(cacheMutex_);
    auto found = rowCache_.find(row->id);
    if (found != rowCache_.end()) {
        found->second = std::move(row);
        return;
    }
    if (rowCache_.size() >= MaximumCachedRows) rowCache_.clear();
    rowCache_.emplace(row->id, std::move(row));
}

// Returns the cached snapshot when there is one, from any connection, and otherwise reads the row
// by key from its tree's table.
std::shared_ptr<const RowSnapshot> PersistentStoreCoordinator::snapshot(const ManagedObjectID& id,
                                                                        core::ErrorPtr* error) {
    ReadAccess access(*this);
    SQLiteDatabase& db = *access.db;
    if (!db.isOpen()) {
        fail(error, makeError(NoStoreError, "the coordinator has no store"));
        return nullptr;
    }
    if (auto found = cachedRow(id)) return found;
    // Temporary and invalid IDs never have a row in the file, so they fail without a query.
    if (id.isTemporaryID() || !id.isValid()) {
        fail(error, makeError(ObjectNotFoundError, "no stored object " + id.URIRepresentation()));
        return nullptr;
    }
    // The table comes from the ID's entity, but readRow names the row by its stored code, which
    // may be a different entity of the same tree.
    const Table& table = *storage_[id.entity().index()]->table;
    SQLiteStatement* s = db.statement(table.selectByKeySQL, error);
    if (!s) return nullptr;
    s->bindInteger(1, id.primaryKey());
    std::shared_ptr<RowSnapshot> row;
    if (s->step()) row = readRow(*s, 0);
    bool ok = s->succeeded();
    s->reset();
    if (!ok) {
        fail(error, db.lastError("cannot read an object", StoreIOError));
        return nullptr;
    }
    // No row for the key, or a row whose code is unknown, ends as ObjectNotFoundError.
    if (!row) {
        fail(error, makeError(ObjectNotFoundError, "no stored object " + id.URIRepresentation()));
        return nullptr;
    }
    if (access.cachesRows) cacheRow(row);
    return row;
}

// Writes the SELECT for a fetch or count of `entity`: the family filter and the predicate joined
// with AND, the QueryWriter's joins after FROM, and `bindings` filled in placeholder order.
// countOnly selects count(*) with no ORDER BY and no LIMIT; otherwise each sort key becomes a
// column with "t0."_pk" ASC" as the last tiebreak.
bool PersistentStoreCoordinator::buildQuery(const EntityDescription& entity, const Predicate* predicate,
                                            const std::vector<SortDescriptor>& sorts, std::size_t limit,
                                            std::size_t offset, bool countOnly, bool* sortByKeyAfter, std::string& sql,
                                            std::vector<core::Value>& bindings, core::ErrorPtr* error) {
    const EntityStorage& storage = *storage_[entity.index()];
    QueryWriter writer(bindings);
    std::string where = storage.familyFilter;
    if (predicate && predicate->kind() != Predicate::Kind::True) {
        std::string condition;
        if (!writer.predicate(entity, *predicate, condition, error)) return false;
        where += (where.empty() ? "" : " AND ") + condition;
    }
    std::string order;
    if (!countOnly) {
        for (const SortDescriptor& sort : sorts) {
            std::string column;
            ValueKind kind;
            if (!writer.column(entity, sort.key(), column, kind, error)) return false;
            // Object-valued keys (relationships) have no single column to order by.
            if (kind == ValueKind::Object)
                return fail(error, makeError(InvalidPredicateError, "cannot sort by the relationship " + sort.key()));
            order += column + (sort.ascending() ? " ASC, " : " DESC, ");
        }
        order += "t0.\"_pk\" ASC";
    }
    sql = std::string("SELECT ") + (countOnly ? "count(*)" : storage.table->selectList) + " FROM " +
          storage.table->quoted + " AS t0" + writer.joins;
    if (!where.empty()) sql += " WHERE " + where;
    // Ordered by row key alone, a fetch that reads rows through an index
    // (an "IN" list of keys, a to-one) would have SQLite copy every row it
    // reads into a sorter before handing out the first; sorting the read rows
    // by key afterwards gives the same order without that copy.
    bool keyOrderOnly = !countOnly && sorts.empty() && !limit && !offset && sortByKeyAfter;
    if (sortByKeyAfter) *sortByKeyAfter = keyOrderOnly;
    if (!countOnly && !keyOrderOnly) sql += " ORDER BY " + order;
    if (!countOnly && (limit || offset)) {
        sql += " LIMIT ? OFFSET ?";
        // SQLite reads a negative LIMIT as no limit: limit 0 with offset 20 binds -1 and 20,
        // skipping 20 rows and returning the rest.
        bindings.push_back(core::Value(limit ? static_cast<std::int64_t>(limit) : std::int64_t(-1)));
        bindings.push_back(core::Value(static_cast<std::int64_t>(offset)));
    }
    return true;
}

// Binds `bindings` to positions 1, 2, ... in order; the statement comes from the connection's own
// statement cache.
SQLiteStatement* PersistentStoreCoordinator::prepare(SQLiteDatabase& db, const std::string& sql,
                                                     const std::vector<core::Value>& bindings, core::ErrorPtr* error) {
    SQLiteStatement* s = db.statement(sql, error);
    if (!s) return nullptr;
    for (std::size_t i = 0; i < bindings.size(); ++i) s->bind(static_cast<int>(i + 1), bindings[i]);
    return s;
}

// Appends to `rows` without clearing it; `firstRow` marks where this fetch's rows begin. With
// `held`, a row whose (key, version) pair is found in held->versions is pushed as null and its ID
// added to held->ids, so held->versions must be sorted ascending for lower_bound.
bool PersistentStoreCoordinator::fetch(const EntityDescription& entity, const Predicate* predicate,
                                       const std::vector<SortDescriptor>& sorts, std::size_t limit, std::size_t offset,
                                       std::vector<std::shared_ptr<const RowSnapshot>>& rows, core::ErrorPtr* error,
                                       bool longRead, HeldRows* held) {
    ReadAccess access(*this, longRead);
    SQLiteDatabase& db = *access.db;
    if (!db.isOpen()) return fail(error, makeError(NoStoreError, "the coordinator has no store"));
    std::string sql;
    std::vector<core::Value> bindings;
    bool sortByKey = false;
    if (!buildQuery(entity, predicate, sorts, limit, offset, false, &sortByKey, sql, bindings, error)) return false;
    SQLiteStatement* s = prepare(db, sql, bindings, error);
    if (!s) return false;
    std::size_t firstRow = rows.size();
    // Rows sorted here by their keys would leave the held rows' IDs out of
    // order: such a fetch reads every row.
    if (sortByKey) held = nullptr;
    while (s->step()) {
        // A row cached at the same version is the same row: skip reading its
        // columns. The cache is locked for the lookup alone, so that a long
        // read never holds the other threads' lookups.
        auto code = entitiesByCode_.find(s->columnInteger(1));
        // Rows with unknown entity codes are left out of the result.
        if (code == entitiesByCode_.end()) continue;
        ManagedObjectID id = ManagedObjectID::permanent(*code->second, s->columnInteger(0));
        if (held) {
            std::pair<std::int64_t, std::int64_t> key{s->columnInteger(0), s->columnInteger(2)};
            auto at = std::lower_bound(held->versions.begin(), held->versions.end(), key);
            if (at != held->versions.end() && *at == key) {
                rows.push_back(nullptr);
                held->ids.push_back(id);
                continue;
            }
        }
        std::shared_ptr<const RowSnapshot> cached;
        {
            std::lock_guard cacheLock(cacheMutex_);
            auto found = rowCache_.find(id);
            // A cached row at a different version is stale, so the row is read from the statement
            // instead.
            if (found != rowCache_.end() && found->second->version == s->columnInteger(2)) cached = found->second;
        }
        if (cached) {
            rows.push_back(std::move(cached));
        } else if (auto row = readRow(*s, 0)) {
            if (access.cachesRows) cacheRow(row);
            rows.push_back(std::move(row));
        }
    }
    bool ok = s->succeeded();
    s->reset();
    if (!ok) return fail(error, db.lastError("fetch failed", StoreIOError));
    // The rows of one fetch come from one table: their keys differ.
    if (sortByKey)
        std::sort(rows.begin() + static_cast<std::ptrdiff_t>(firstRow), rows.end(),
                  [](const auto& a, const auto& b) { return a->id.primaryKey() < b->id.primaryKey(); });
    return true;
}

// Appends to `ids` the keys of every row that matches, with no sorting and no cache.
bool PersistentStoreCoordinator::fetchIDs(const EntityDescription& entity, const Predicate* predicate,
                                          std::vector<ManagedObjectID>& ids, core::ErrorPtr* error) {
    ReadAccess access(*this);
    SQLiteDatabase& db = *access.db;
    if (!db.isOpen()) return fail(error, makeError(NoStoreError, "the coordinator has no store"));
    std::string sql;
    std::vector<core::Value> bindings;
    if (!buildQuery(entity, predicate, {}, 0, 0, true, nullptr, sql, bindings, error)) return false;
    // The fetch's query, its rows' keys and entities only, in no order.
    sql = "SELECT t0.\"_pk\", t0.\"_entity\"" + sql.substr(std::string_view("SELECT count(*)").size());
    SQLiteStatement* s = prepare(db, sql, bindings, error);
    if (!s) return false;
    while (s->step()) {
        auto code = entitiesByCode_.find(s->columnInteger(1));
        if (code != entitiesByCode_.end())
            ids.push_back(ManagedObjectID::permanent(*code->second, s->columnInteger(0)));
    }
    bool ok = s->succeeded();
    s->reset();
    if (!ok) return fail(error, db.lastError("fetch failed", StoreIOError));
    return true;
}

// `result` is set only when the count succeeds; a limit of 0 counts every matching row.
bool PersistentStoreCoordinator::count(const EntityDescription& entity, const Predicate* predicate, std::size_t& result,
                                       core::ErrorPtr* error, std::size_t limit) {
    ReadAccess access(*this);
    SQLiteDatabase& db = *access.db;
    if (!db.isOpen()) return fail(error, makeError(NoStoreError, "the coordinator has no store"));
    std::string sql;
    std::vector<core::Value> bindings;
    if (!buildQuery(entity, predicate, {}, 0, 0, true, nullptr, sql, bindings, error)) return false;
    if (limit) {
        // Counted up to the limit: SQLite stops reading rows there.
        sql = "SELECT count(*) FROM (SELECT 1" + sql.substr(std::string_view("SELECT count(*)").size()) + " LIMIT ?)";
        bindings.push_back(core::Value(static_cast<std::int64_t>(limit)));
    }
    SQLiteStatement* s = prepare(db, sql, bindings, error);
    if (!s) return false;
    bool row = s->step();
    // A count statement that gives no row yields 0.
    result = row ? static_cast<std::size_t>(s->columnInteger(0)) : 0;
    bool ok = s->succeeded();
    s->reset();
    if (!ok) return fail(error, db.lastError("count failed", StoreIOError));
    return true;
}

// Runs on the writer connection under mutex_, with no limit or offset, so the plan shown is that
// of an unlimited fetch with the same predicate and sorts. Returns "" on any failure.
std::string PersistentStoreCoordinator::queryPlan(const EntityDescription& entity, const Predicate* predicate,
                                                  const std::vector<SortDescriptor>& sorts, core::ErrorPtr* error) {
    std::lock_guard lock(mutex_);
    std::string sql;
    std::vector<core::Value> bindings;
    bool sortByKey = false;
    if (!buildQuery(entity, predicate, sorts, 0, 0, false, &sortByKey, sql, bindings, error)) return "";
    SQLiteStatement* s = prepare(db_, "EXPLAIN QUERY PLAN " + sql, bindings, error);
    if (!s) return "";
    std::string plan;
    while (s->step()) plan += s->columnText(3) + "\n";
    bool ok = s->succeeded();
    s->reset();
    if (!ok) {
        fail(error, db_.lastError("cannot read a query plan", StoreIOError));
        return "";
    }
    return plan;
}

// Reads the members of a to-many relationship and appends their IDs to `out`. Inverse-key
// relationships come ordered by destination key, join-table ones by stored position and then key;
// any other storage adds nothing and succeeds, since to-ones come from the row itself.
bool PersistentStoreCoordinator::relatedIDs(const ManagedObjectID& source, const RelationshipDescription& relationship,
                                            std::vector<ManagedObjectID>& out, core::ErrorPtr* error) {
    ReadAccess access(*this);
    SQLiteDatabase& db = *access.db;
    if (!db.isOpen()) return fail(error, makeError(NoStoreError, "the coordinator has no store"));
    // A temporary source has no rows in the file to be referred to, so it has no stored members.
    if (source.isTemporaryID()) return true;
    const EntityDescription& destination = relationship.destinationEntity();
    std::string destinationTable = StoreSchema::quote(destination.rootEntity().name());
    std::string sql;
    if (relationship.storage() == RelationshipStorage::InverseForeignKey) {
        sql = "SELECT d.\"_pk\", d.\"_entity\" FROM " + destinationTable + " AS d WHERE d." +
              StoreSchema::quote(relationship.inverseRelationship()->columnName()) + " = ? ORDER BY d.\"_pk\"";
    } else if (relationship.storage() == RelationshipStorage::JoinTable) {
        // isJoinSource tells which join-table column holds this side's key and which holds the
        // members'.
        const char* mine = relationship.isJoinSource() ? "source" : "target";
        const char* theirs = relationship.isJoinSource() ? "target" : "source";
        sql = std::string("SELECT d.\"_pk\", d.\"_entity\" FROM ") + StoreSchema::quote(relationship.joinTableName()) +
              " AS j JOIN " + destinationTable + " AS d ON d.\"_pk\" = j.\"" + theirs + "\" WHERE j.\"" + mine +
              "\" = ? ORDER BY j.\"position\", d.\"_pk\"";
    } else {
        return true;
    }
    SQLiteStatement* s = db.statement(sql, error);
    if (!s) return false;
    s->bindInteger(1, source.primaryKey());
    while (s->step()) {
        auto found = entitiesByCode_.find(s->columnInteger(1));
        if (found == entitiesByCode_.end()) continue;
        out.push_back(ManagedObjectID::permanent(*found->second, s->columnInteger(0)));
    }
    bool ok = s->succeeded();
    s->reset();
    if (!ok) return fail(error, db.lastError("cannot read a relationship", StoreIOError));
    return true;
}

// Takes `count` consecutive keys for the table's tree from "_primarykeys" and sets `first` to the
// lowest. Example: "next" at 100 and count 3 stores 103, gets 103 back, and sets first to 100,
// giving keys 100, 101 and 102.
bool PersistentStoreCoordinator::reserveKeys(const Table& table, std::int64_t count, std::int64_t& first,
                                             core::ErrorPtr* error) {
    SQLiteStatement* s = db_.statement(ReserveKeysSQL, error);
    if (!s) return false;
    s->bindInteger(1, count);
    s->bindText(2, table.root->name());
    bool returned = s->step();
    std::int64_t next = returned ? s->columnInteger(0) : 0;
    // A second step finishes a statement that has returned its one row.
    if (returned) s->step();  // runs the statement to its end
    bool ok = s->succeeded();
    s->reset();
    if (!ok) return fail(error, db_.lastError("cannot take row keys", StoreIOError));
    // The update found no "_primarykeys" row for this root, so no keys were taken.
    if (!returned) return fail(error, makeError(StoreIOError, "the store keeps no row keys for " + table.root->name()));
    first = next - count;
    return true;
}

// Gives each temporary ID a permanent key, making one reservation per table for all entities of
// its tree; permanent IDs are left as they are. Keys go out in the order of `ids`, and the caller
// must already be inside a write transaction on db_.
bool PersistentStoreCoordinator::assignKeys(std::vector<ManagedObjectID>& ids, core::ErrorPtr* error) {
    std::map<const Table*, std::int64_t> counts;
    for (const ManagedObjectID& id : ids)
        if (id.isTemporaryID()) ++counts[storage_[id.entity().index()]->table];
    std::map<const Table*, std::int64_t> next;
    for (const auto& [table, count] : counts)
        if (!reserveKeys(*table, count, next[table], error)) return false;
    for (ManagedObjectID& id : ids)
        if (id.isTemporaryID())
            id = ManagedObjectID::permanent(id.entity(), next[storage_[id.entity().index()]->table]++);
    return true;
}

// Works on a copy inside its own transaction, so `ids` changes only once the keys are committed.
bool PersistentStoreCoordinator::newPermanentIDs(std::vector<ManagedObjectID>& ids, core::ErrorPtr* error) {
    std::lock_guard lock(mutex_);
    if (!db_.isOpen()) return fail(error, makeError(NoStoreError, "the coordinator has no store"));
    SQLiteTransaction transaction(db_);
    if (!transaction.begin(error)) return false;
    std::vector<ManagedObjectID> assigned = ids;
    if (!assignKeys(assigned, error) || !transaction.commit(error)) return false;
    ids = std::move(assigned);
    return true;
}

// changes.inserted and `ids` share one index, so ids[i] is the new ID of inserted[i]. The map from
// temporary to permanent IDs is then used to rewrite every reference this save carries.
bool PersistentStoreCoordinator::assignPermanentIDs(StoreChanges& changes, core::ErrorPtr* error) {
    std::vector<ManagedObjectID> ids;
    ids.reserve(changes.inserted.size());
    for (const RowSnapshot& row : changes.inserted) ids.push_back(row.id);
    if (!assignKeys(ids, error)) return false;
    std::unordered_map<ManagedObjectID, ManagedObjectID> permanent;
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (changes.inserted[i].id.isTemporaryID()) permanent.emplace(changes.inserted[i].id, ids[i]);
    // No new row had a temporary ID, so no reference needs rewriting.
    if (permanent.empty()) return true;
    // References to new objects of this save take their keys; a reference
    // to a new object that is not saved is none.
    auto translate = [&](ManagedObjectID& id) {
        if (!id.isValid() || !id.isTemporaryID()) return;
        auto found = permanent.find(id);
        // The invalid ID that replaces an unsaved reference is bound as NULL by writeRow.
        id = found == permanent.end() ? ManagedObjectID() : found->second;
    };
    for (std::size_t i = 0; i < ids.size(); ++i) changes.inserted[i].id = ids[i];
    for (RowSnapshot& row : changes.inserted)
        for (ManagedObjectID& target : row.toOne) translate(target);
    for (const auto& row : changes.updated)
        for (ManagedObjectID& target : row->toOne) translate(target);
    for (auto& join : changes.joins) {
        translate(join.source);
        for (ManagedObjectID& target : join.targets) translate(target);
        // Members and join sources that became invalid here are dropped, so no join row names a
        // key that was never written.
        std::erase_if(join.targets, [](const ManagedObjectID& id) { return !id.isValid(); });
    }
    std::erase_if(changes.joins, [](const StoreChanges::JoinRows& join) { return !join.source.isValid(); });
    return true;
}

// Writes one row with the statement for its kind: insert, update checking the read version, or
// overwrite without checking. Each statement is prepared on first use and kept in the entity's
// EntityStorage for later saves on this connection. On success row.version takes the stored
// version.
bool PersistentStoreCoordinator::writeRow(RowSnapshot& row, bool insert, bool failOnConflict, core::ErrorPtr* error,
                                          bool* conflicted) {
    EntityStorage& storage = *storage_[row.id.entity().index()];
    std::unique_ptr<SQLiteStatement>& statement = insert           ? storage.insert
                                                  : failOnConflict ? storage.update
                                                                   : storage.overwrite;
    if (!statement) {
        statement = db_.prepare(insert           ? storage.insertSQL
                                : failOnConflict ? storage.updateSQL
                                                 : storage.overwriteSQL,
                                error);
        if (!statement) return false;
    }
    SQLiteStatement* s = statement.get();
    int index = 1;
    if (insert) {
        s->bindInteger(index++, row.id.primaryKey());
        s->bindInteger(index++, storage.code);
    }
    const std::vector<core::Value>& attributes = row.storedAttributes();
    for (const Parameter& p : storage.parameters) {
        switch (p.kind) {
            case Parameter::Attribute:
                // The row outlives the step below; every parameter is bound
                // again before the statement's next step.
                s->bindBorrowed(index++, attributes[p.slot]);
                break;
            case Parameter::RelationKey:
                // An invalid target stores NULL in the key column, and the entity column below
                // gets NULL as well.
                if (row.toOne[p.slot].isValid())
                    s->bindInteger(index++, row.toOne[p.slot].primaryKey());
                else
                    s->bindNull(index++);
                break;
            case Parameter::RelationEntity:
                if (row.toOne[p.slot].isValid())
                    s->bindInteger(index++, storage_[row.toOne[p.slot].entity().index()]->code);
                else
                    s->bindNull(index++);
                break;
        }
    }
    if (!insert) {
        s->bindInteger(index++, row.id.primaryKey());
        if (failOnConflict) s->bindInteger(index++, row.version);
    }
    bool returned = s->step();
    // The INSERT has no RETURNING clause, so `returned` is false and the version is 1, the value
    // its VALUES list writes.
    std::int64_t version = returned ? s->columnInteger(0) : 1;
    if (returned) s->step();  // runs the statement to its end
    bool ok = s->succeeded();
    s->resetKeepingBindings();
    if (!ok)
        return fail(error, db_.lastError(insert ? "cannot insert an object" : "cannot update an object", StoreIOError));
    // A checked update that returned nothing means the stored version differs or the row is gone;
    // with `conflicted` the caller handles it and row.version stays the version read.
    if (!insert && !returned && failOnConflict && conflicted) {
        *conflicted = true;
        return true;
    }
    if (!insert && !returned && failOnConflict)
        return fail(error, makeError(MergeConflictError, "the object " + row.id.URIRepresentation() +
                                                             " was changed or deleted in the store since it was read"));
    row.version = version;
    return true;
}

// Without rereadOnConflict, writes per changes.failOnConflict. With it: a conflict reads the
// stored row again; a missing row goes to `vanished` and is skipped, and otherwise the keys this
// save changed keep its values while all others take the stored ones. Then the write is retried
// once at the stored version, and the ID goes to `reread`.
bool PersistentStoreCoordinator::writeUpdatedRow(StoreChanges& changes, std::size_t i, core::ErrorPtr* error) {
    RowSnapshot& row = *changes.updated[i];
    if (!changes.rereadOnConflict) return writeRow(row, false, changes.failOnConflict, error);
    bool conflicted = false;
    if (!writeRow(row, false, true, error, &conflicted)) return false;
    if (!conflicted) return true;
    // Another writer changed or deleted the row since it was read. This save
    // holds the file's write lock (BEGIN IMMEDIATE): what is read now stays
    // so until the save ends.
    const EntityDescription& entity = row.id.entity();
    SQLiteStatement* s = db_.statement(storage_[entity.index()]->table->selectByKeySQL, error);
    if (!s) return false;
    s->bindInteger(1, row.id.primaryKey());
    std::shared_ptr<RowSnapshot> stored;
    if (s->step()) stored = readRow(*s, 0);
    bool ok = s->succeeded();
    s->reset();
    if (!ok) return fail(error, db_.lastError("cannot read an object again", StoreIOError));
    if (!stored) {
        changes.vanished.push_back(row.id);
        return true;
    }
    // changedKeys[i] holds attribute slots first, then relationship r at attributes.size() + r;
    // with no entry for row i nothing counts as changed and every stored value is taken. Example:
    // three attributes and changed bits true, false, false, false keep attribute 0 and take
    // attributes 1 and 2 and relationship 0 from the file.
    const std::vector<bool>& changed = i < changes.changedKeys.size() ? changes.changedKeys[i] : std::vector<bool>();
    auto changedKey = [&](std::size_t key) { return key < changed.size() && changed[key]; };
    const auto& attributes = entity.attributes();
    for (const AttributeDescription* a : attributes) {
        std::size_t slot = a->slot();
        if (a->isStored() && !changedKey(slot) && slot < row.attributes.size() && slot < stored->attributes.size())
            row.attributes[slot] = stored->attributes[slot];
    }
    for (std::size_t r = 0; r < row.toOne.size() && r < stored->toOne.size(); ++r)
        if (!changedKey(attributes.size() + r)) row.toOne[r] = stored->toOne[r];
    row.version = stored->version;
    conflicted = false;
    if (!writeRow(row, false, true, error, &conflicted)) return false;
    if (conflicted)
        return fail(error, makeError(MergeConflictError,
                                     "the object " + row.id.URIRepresentation() + " changed again while it was read"));
    changes.reread.push_back(row.id);
    return true;
}

// Deletes by key alone from the tree's table; a key with no row still succeeds, since DELETE
// matching nothing is no error.
bool PersistentStoreCoordinator::deleteRow(const ManagedObjectID& id, core::ErrorPtr* error) {
    SQLiteStatement* s = db_.statement(storage_[id.entity().index()]->table->deleteSQL, error);
    if (!s) return false;
    s->bindInteger(1, id.primaryKey());
    return run(db_, *s, "cannot delete an object", error);
}

// Replaces the whole member list of one source: every join row with that source is deleted, then
// each target is inserted with its index as "position". Example: targets 7 and 9 write (source, 7,
// 0) and (source, 9, 1).
bool PersistentStoreCoordinator::writeJoinRows(const StoreChanges::JoinRows& join, core::ErrorPtr* error) {
    std::string table = StoreSchema::quote(join.relationship->joinTableName());
    SQLiteStatement* s = db_.statement("DELETE FROM " + table + " WHERE \"source\" = ?", error);
    if (!s) return false;
    s->bindInteger(1, join.source.primaryKey());
    if (!run(db_, *s, "cannot write a relationship", error)) return false;
    // An empty member list leaves only the delete.
    if (join.targets.empty()) return true;
    // One statement for every row of the relationship: `run` resets it and
    // each row binds all its parameters again.
    s = db_.statement("INSERT OR REPLACE INTO " + table + " (\"source\", \"target\", \"position\") VALUES (?, ?, ?)",
                      error);
    if (!s) return false;
    for (std::size_t i = 0; i < join.targets.size(); ++i) {
        s->bindInteger(1, join.source.primaryKey());
        s->bindInteger(2, join.targets[i].primaryKey());
        s->bindInteger(3, static_cast<std::int64_t>(i));
        if (!run(db_, *s, "cannot write a relationship", error)) return false;
    }
    return true;
}

// For each new row whose entity has a unique attribute with a non-null value, finds the row it
// must write over: an earlier new row of this save with the same value and entity, or the
// lowest-keyed stored row of that exact entity holding it. A matched row takes that ID and
// stored[i] is set; stored rows matched this way are added to `rewritten`.
bool PersistentStoreCoordinator::findStoredUniqueRows(StoreChanges& changes, std::vector<bool>& stored,
                                                      std::vector<ManagedObjectID>& rewritten, core::ErrorPtr* error) {
    stored.assign(changes.inserted.size(), false);
    struct KeyHash {
        std::size_t operator()(const core::Value* value) const { return value->hash(); }
    };
    struct KeyEqual {
        bool operator()(const core::Value* a, const core::Value* b) const { return a->isEqual(*b); }
    };
    // The unique values of this save's new rows, by entity: a second new
    // object with one of them writes the first one's row.
    std::unordered_map<std::size_t, std::unordered_map<const core::Value*, ManagedObjectID, KeyHash, KeyEqual>> newKeys;
    std::unordered_map<ManagedObjectID, ManagedObjectID> sameRow;
    // Whether the file holds rows of an entity, asked once per save: a first
    // download (none stored) looks nothing up row by row.
    std::unordered_map<std::size_t, bool> anyStored;
    auto holdsRowsOf = [&](const EntityStorage& storage, bool& holds) {
        auto [known, added] = anyStored.try_emplace(storage.entity->index(), false);
        if (added) {
            SQLiteStatement* s = db_.statement(storage.anyStoredSQL, error);
            if (!s) return false;
            s->bindInteger(1, storage.code);
            known->second = s->step() && s->columnInteger(0) != 0;
            bool ok = s->succeeded();
            s->reset();
            if (!ok) return fail(error, db_.lastError("cannot look up a stored object", StoreIOError));
        }
        holds = known->second;
        return true;
    };
    for (std::size_t i = 0; i < changes.inserted.size(); ++i) {
        RowSnapshot& row = changes.inserted[i];
        const EntityStorage& storage = *storage_[row.id.entity().index()];
        if (storage.uniqueSlot < 0) continue;
        const core::Value& key = row.storedAttributes()[static_cast<std::size_t>(storage.uniqueSlot)];
        if (key.isNilOrNull()) continue;
        auto& keys = newKeys[row.id.entity().index()];
        ManagedObjectID target;
        // Example: new rows A and B of one entity both hold "x" and nothing is stored. A is
        // recorded under "x" and stays an insert; B takes A's ID and is written after A as an
        // overwrite of A's row.
        if (auto found = keys.find(&key); found != keys.end()) {
            target = found->second;
        } else {
            bool holds = false;
            if (!holdsRowsOf(storage, holds)) return false;
            // When the entity has no stored rows, no lookup by value is made; the value is only
            // recorded for later new rows of this save.
            if (!holds) {
                keys.emplace(&key, row.id);
                continue;
            }
            SQLiteStatement* s = db_.statement(storage.selectByUniqueSQL, error);
            if (!s) return false;
            s->bindInteger(1, storage.code);
            s->bindBorrowed(2, key);
            if (s->step()) target = ManagedObjectID::permanent(*storage.entity, s->columnInteger(0));
            bool ok = s->succeeded();
            s->reset();
            if (!ok) return fail(error, db_.lastError("cannot look up a stored object", StoreIOError));
            if (!target.isValid()) {
                keys.emplace(&key, row.id);
                continue;
            }
            rewritten.push_back(target);
        }
        sameRow.emplace(row.id, target);
        // The row now writes over the found row; the key assignPermanentIDs took for it is left
        // unused.
        row.id = target;
        stored[i] = true;
    }
    if (sameRow.empty()) return true;
    // References to the new objects that found their row follow them.
    auto translate = [&](ManagedObjectID& id) {
        if (auto found = sameRow.find(id); found != sameRow.end()) id = found->second;
    };
    for (RowSnapshot& row : changes.inserted)
        for (ManagedObjectID& target : row.toOne) translate(target);
    for (const auto& row : changes.updated)
        for (ManagedObjectID& target : row->toOne) translate(target);
    for (auto& join : changes.joins) {
        translate(join.source);
        for (ManagedObjectID& target : join.targets) translate(target);
        // Two new members that are one stored object are one member.
        std::vector<ManagedObjectID> members;
        for (const ManagedObjectID& target : join.targets)
            if (std::find(members.begin(), members.end(), target) == members.end()) members.push_back(target);
        join.targets = std::move(members);
    }
    return true;
}

// Runs every step of a save inside the caller's transaction, in this order: keys, unique matches,
// inserts, updates, deletes, join rows. Keys come first so that the unique matching maps permanent
// IDs.
bool PersistentStoreCoordinator::writeChanges(StoreChanges& changes, std::vector<ManagedObjectID>& rewritten,
                                              core::ErrorPtr* error) {
    // New objects take their row keys inside the save's transaction, so that
    // a writer on another connection to the file cannot take the same ones.
    if (!assignPermanentIDs(changes, error)) return false;
    // The lookup runs inside the same write transaction as the inserts: no
    // other connection, in this process or another, can store the same
    // unique value in between.
    std::vector<bool> stored;
    if (!findStoredUniqueRows(changes, stored, rewritten, error)) return false;
    for (std::size_t i = 0; i < changes.inserted.size(); ++i)
        if (!writeRow(changes.inserted[i], !stored[i], false, error)) return false;
    for (std::size_t i = 0; i < changes.updated.size(); ++i)
        if (!writeUpdatedRow(changes, i, error)) return false;
    for (const ManagedObjectID& id : changes.deleted)
        if (!deleteRow(id, error)) return false;
    for (const auto& join : changes.joins) {
        // A row another writer deleted keeps no relationship rows either.
        if (!changes.vanished.empty() &&
            std::find(changes.vanished.begin(), changes.vanished.end(), join.source) != changes.vanished.end())
            continue;
        if (!writeJoinRows(join, error)) return false;
    }
    return true;
}

// Reads every row of the entity's family that matches the predicate, ordered by key, sets the
// given values on each and overwrites it without a version check. The rows are appended to `rows`
// and their IDs to update.updatedIDs.
bool PersistentStoreCoordinator::writeBatchUpdate(StoreChanges::BatchUpdate& update,
                                                  std::vector<std::shared_ptr<RowSnapshot>>& rows,
                                                  core::ErrorPtr* error) {
    std::string sql;
    std::vector<core::Value> bindings;
    // Passing no sortByKeyAfter keeps "ORDER BY t0."_pk"" in the query, so rows are written in key
    // order.
    if (!buildQuery(*update.entity, update.predicate.get(), {}, 0, 0, false, nullptr, sql, bindings, error))
        return false;
    SQLiteStatement* s = prepare(db_, sql, bindings, error);
    if (!s) return false;
    // The selected rows are read whole first: the statement that selects
    // them must have ended before they are written.
    std::size_t first = rows.size();
    while (s->step())
        if (auto row = readRow(*s, 0)) rows.push_back(std::move(row));
    bool ok = s->succeeded();
    s->reset();
    if (!ok) return fail(error, db_.lastError("cannot select the rows of a batch update", StoreIOError));
    for (std::size_t i = first; i < rows.size(); ++i) {
        RowSnapshot& row = *rows[i];
        for (const auto& [attribute, value] : update.values) row.attributes[attribute->slot()] = value;
        if (!writeRow(row, false, false, error)) return false;
        update.updatedIDs.push_back(row.id);
    }
    return true;
}

// Holds mutex_ for the whole save, so other threads read through the reader connection and see the
// file as it was before the save until it commits.
bool PersistentStoreCoordinator::save(StoreChanges& changes, core::ErrorPtr* error) {
    std::lock_guard lock(mutex_);
    if (!db_.isOpen()) return fail(error, makeError(NoStoreError, "the coordinator has no store"));
    // The versions the context read: a failed save leaves them as they were,
    // so that the context can save the same rows again.
    std::vector<std::int64_t> versions;
    versions.reserve(changes.updated.size());
    for (const auto& row : changes.updated) versions.push_back(row->version);
    SQLiteTransaction transaction(db_);
    std::vector<ManagedObjectID> rewritten;
    std::vector<std::shared_ptr<RowSnapshot>> batchRows;
    auto writeBatchUpdates = [&] {
        for (auto& update : changes.batchUpdates)
            if (!writeBatchUpdate(update, batchRows, error)) return false;
        return true;
    };
    // Any failing step rolls back the whole transaction, so none of the save's writes stay in the
    // file.
    if (!transaction.begin(error) || !writeChanges(changes, rewritten, error) || !writeBatchUpdates() ||
        !transaction.commit(error)) {
        transaction.rollback();
        // writeRow had already moved these versions forward; putting back the read ones lets the
        // context retry with the same checks.
        for (std::size_t i = 0; i < versions.size(); ++i) changes.updated[i]->version = versions[i];
        for (auto& update : changes.batchUpdates) update.updatedIDs.clear();
        changes.reread.clear();
        changes.vanished.clear();
        return false;
    }
    // Batch-updated rows go into the cache only after the commit, at the versions their overwrites
    // returned.
    for (const auto& row : batchRows) cacheRow(row);
    {
        std::lock_guard cacheLock(cacheMutex_);
        // Deleting rows clears the keys that referred to them in other rows,
        // so cached rows may be stale: forget them all.
        if (!changes.deleted.empty()) rowCache_.clear();
        // Stored rows that new objects wrote over.
        for (const ManagedObjectID& id : rewritten) rowCache_.erase(id);
    }
    // New rows are held by the context that made them; only changed rows
    // that other contexts may have cached need replacing.
    for (const auto& row : changes.updated) {
        CORE_ASSERT(!row->borrowedAttributes, "a changed row borrows its object's values: it cannot be cached");
        // A row another writer deleted has no stored version to cache, so any cached copy is
        // dropped.
        if (!changes.vanished.empty() &&
            std::find(changes.vanished.begin(), changes.vanished.end(), row->id) != changes.vanished.end()) {
            std::lock_guard cacheLock(cacheMutex_);
            rowCache_.erase(row->id);
            continue;
        }
        // The row now carries the version writeRow got back, so fetches find it current and skip
        // reading its columns.
        cacheRow(row);
    }
    return true;
}
}  // namespace store
