// Store format history (PRAGMA user_version):
//
//   0  an empty file: nothing written yet.
//   1  one table per entity tree, named after the root entity: "_pk" (the
//      row key), "_entity" (the entity code, from "_entities"), "_version"
//      (bumped on every update), then one column per stored attribute and
//      per to-one relationship of every entity in the tree (plus
//      "<relationship>_entity" when the destination has sub-entities).
//      Many-to-many, inverse-less to-many and ordered to-many relationships
//      live in "_join_<Entity>_<relationship>" tables (source, target,
//      position). "_entities" maps entity names to codes.
//   2  "_primarykeys" holds the next row key of each table (by its root
//      entity's name). Keys are taken from it inside a write transaction, so
//      every connection to the file (another coordinator, another process)
//      gets keys of its own, and the key of a deleted row is never reused.
//      A version-1 file gains the table, seeded from the largest key in use.
//
// Lightweight migration adds entities, attributes and relationships to a
// version-1 or version-2 file. Anything else (an attribute that changed its
// kind, an entity that moved to another tree) cannot be migrated: the caller
// removes the file and starts anew, as the store is a cache of the web
// services.

#include "platform/store/StoreSchema.h"

#include <map>
#include <set>

#include "platform/store/ManagedObjectModel.h"
#include "platform/store/SQLiteDatabase.h"
#include "platform/store/SQLiteTransaction.h"
#include "platform/store/StoreError.h"

namespace store {

namespace {

// Write-ahead logging: readers never block the writer, and a process killed
// in the middle of a save leaves the last committed state behind.
constexpr const char* JournalModePragma = "PRAGMA journal_mode=WAL";
// NORMAL is durable across a crash of the application in WAL mode; only a
// power loss may drop the last commits. The store is a cache of what the web
// services said, so that is the right trade for one sync less per save.
constexpr const char* SynchronousPragma = "PRAGMA synchronous=NORMAL";
// The store keeps to-one keys and join rows consistent when rows go away
// (ON DELETE SET NULL / CASCADE on every reference).
constexpr const char* ForeignKeysPragma = "PRAGMA foreign_keys=ON";
// No memory-mapped reads: a file shortened under an open store (by another
// process, a cleaner, the recovery from a full disk) would end the process
// with SIGBUS on the next read of a page that is gone, where a read call
// reports an error the fetch or save passes on. The store benchmark shows
// no gain from mapping worth that: the page cache below keeps the hot pages
// in memory either way.
constexpr const char* MemoryMapPragma = "PRAGMA mmap_size=0";
// A larger page cache keeps a whole cache store's hot pages: a screen's fetch
// of a few thousand rows then never waits on the file.
constexpr const char* CacheSizePragma = "PRAGMA cache_size=-8192";
// A second connection to the same file (another coordinator) waits for the
// writer instead of failing at once.
constexpr const char* BusyTimeoutPragma = "PRAGMA busy_timeout=5000";

constexpr const char* ReadFormatVersionSQL = "PRAGMA user_version";
constexpr const char* CountTablesSQL = "SELECT count(*) FROM sqlite_schema WHERE type = 'table'";
constexpr const char* TableExistsSQL = "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = ?";
constexpr const char* TableColumnsSQL = "SELECT name, type FROM pragma_table_info(?) ORDER BY cid";
constexpr const char* CreateEntitiesTableSQL =
    "CREATE TABLE \"_entities\" (\"code\" INTEGER PRIMARY KEY, \"name\" TEXT NOT NULL UNIQUE, \"root\" TEXT NOT NULL)";
constexpr const char* ReadEntitiesSQL = "SELECT code, name, root FROM \"_entities\" ORDER BY code";
constexpr const char* InsertEntitySQL = "INSERT INTO \"_entities\" (code, name, root) VALUES (?, ?, ?)";
constexpr const char* CreatePrimaryKeysTableSQL =
    "CREATE TABLE IF NOT EXISTS \"_primarykeys\" (\"root\" TEXT PRIMARY KEY, \"next\" INTEGER NOT NULL)";

struct Column {
    std::string name;
    std::string type;
    std::string references;  // the referenced table, for key columns
};

std::vector<Column> columnsOfTree(const EntityDescription& root) {
    std::vector<Column> columns;
    for (const EntityDescription* e : root.selfAndDescendants()) {
        for (const AttributeDescription* a : e->attributes())
            if (&a->entity() == e && a->isStored())
                columns.push_back({a->columnName(), StoreSchema::columnType(a->attributeType()), ""});
        for (const RelationshipDescription* r : e->relationships()) {
            if (&r->entity() != e || r->storage() != RelationshipStorage::ForeignKey) continue;
            columns.push_back({r->columnName(), "INTEGER", r->destinationEntity().rootEntity().name()});
            if (!r->entityColumnName().empty()) columns.push_back({r->entityColumnName(), "INTEGER", ""});
        }
    }
    return columns;
}

std::string columnDefinition(const Column& c) {
    std::string s = StoreSchema::quote(c.name) + " " + c.type;
    if (!c.references.empty())
        s += " REFERENCES " + StoreSchema::quote(c.references) +
             "(\"_pk\") ON DELETE SET NULL DEFERRABLE INITIALLY DEFERRED";
    return s;
}

std::vector<std::string> indexStatements(const EntityDescription& root) {
    std::vector<std::string> out;
    std::string table = StoreSchema::quote(root.name());
    auto add = [&](const std::string& column) {
        out.push_back("CREATE INDEX IF NOT EXISTS " + StoreSchema::quote(root.name() + "_" + column + "_index") +
                      " ON " + table + " (" + StoreSchema::quote(column) + ")");
    };
    for (const EntityDescription* e : root.selfAndDescendants()) {
        for (const AttributeDescription* a : e->attributes())
            if (&a->entity() == e && a->isStored() && a->isIndexed()) add(a->columnName());
        for (const RelationshipDescription* r : e->relationships())
            if (&r->entity() == e && r->storage() == RelationshipStorage::ForeignKey) add(r->columnName());
    }
    if (root.selfAndDescendants().size() > 1) add("_entity");
    return out;
}

bool tableExists(SQLiteDatabase& db, const std::string& name, bool& exists, core::ErrorPtr* error) {
    SQLiteStatement* s = db.statement(TableExistsSQL, error);
    if (!s) return false;
    s->bindText(1, name);
    exists = s->step() && s->columnInteger(0) > 0;
    bool ok = s->succeeded();
    s->reset();
    return ok || fail(error, db.lastError("cannot read the store's tables", StoreOpenError));
}

core::ErrorPtr migrationError(const std::string& what) {
    return makeError(StoreMigrationError, "the store cannot be carried over to the model: " + what);
}

// What preparing a file found and did.
struct Preparation {
    bool fresh = false;     // the file held no store: everything is created
    bool migrated = false;  // an existing store gained something of the model
};

// Reads the file's format: an empty file, or a store of a format this
// program reads.
bool checkFormat(SQLiteDatabase& db, Preparation& preparation, core::ErrorPtr* error) {
    std::int64_t format = 0, tables = 0;
    if (!db.queryInteger(ReadFormatVersionSQL, format, error) || !db.queryInteger(CountTablesSQL, tables, error))
        return false;
    if (format > StoreSchema::CurrentFormatVersion)
        return fail(error, makeError(StoreOpenError,
                                     "the store was written by a newer format (" + std::to_string(format) + ")"));
    if (format == 0 && tables > 0)
        return fail(error, makeError(StoreOpenError, "the file is an SQLite database but not a store"));
    preparation.fresh = format == 0;
    return true;
}

// Entity codes: existing names keep theirs, new entities get the next ones.
bool recordEntities(SQLiteDatabase& db, const ManagedObjectModel& model, Preparation& preparation,
                    std::vector<std::int64_t>& entityCodes, core::ErrorPtr* error) {
    if (preparation.fresh && !db.execute(CreateEntitiesTableSQL, error)) return false;
    std::map<std::string, std::pair<std::int64_t, std::string>> known;
    std::int64_t nextCode = 1;
    SQLiteStatement* s = db.statement(ReadEntitiesSQL, error);
    if (!s) return false;
    while (s->step()) {
        known[s->columnText(1)] = {s->columnInteger(0), s->columnText(2)};
        nextCode = std::max(nextCode, s->columnInteger(0) + 1);
    }
    bool read = s->succeeded();
    s->reset();
    if (!read) return fail(error, db.lastError("cannot read the store's entities", StoreOpenError));
    entityCodes.assign(model.entities().size(), 0);
    for (const EntityDescription* entity : model.entities()) {
        auto found = known.find(entity->name());
        if (found != known.end()) {
            if (found->second.second != entity->rootEntity().name())
                return fail(error, migrationError("entity " + entity->name() + " moved from the tree of " +
                                                  found->second.second));
            entityCodes[entity->index()] = found->second.first;
            continue;
        }
        if (!preparation.fresh) preparation.migrated = true;
        SQLiteStatement* insert = db.statement(InsertEntitySQL, error);
        if (!insert) return false;
        insert->bindInteger(1, nextCode);
        insert->bindText(2, entity->name());
        insert->bindText(3, entity->rootEntity().name());
        insert->step();
        bool ok = insert->succeeded();
        insert->reset();
        if (!ok) return fail(error, db.lastError("cannot record an entity", StoreIOError));
        entityCodes[entity->index()] = nextCode++;
    }
    return true;
}

// Creates the table of an entity tree, or adds the columns it lacks.
bool createOrExtendTable(SQLiteDatabase& db, const EntityDescription& root, Preparation& preparation,
                         core::ErrorPtr* error) {
    std::vector<Column> columns = columnsOfTree(root);
    bool exists = false;
    if (!tableExists(db, root.name(), exists, error)) return false;
    if (!exists) {
        if (!preparation.fresh) preparation.migrated = true;
        std::string sql =
            "CREATE TABLE " + StoreSchema::quote(root.name()) +
            " (\"_pk\" INTEGER PRIMARY KEY, \"_entity\" INTEGER NOT NULL, \"_version\" INTEGER NOT NULL DEFAULT 1";
        for (const Column& c : columns) sql += ", " + columnDefinition(c);
        sql += ")";
        return db.execute(sql, error);
    }
    std::map<std::string, std::string> present;
    SQLiteStatement* s = db.statement(TableColumnsSQL, error);
    if (!s) return false;
    s->bindText(1, root.name());
    while (s->step()) present[s->columnText(0)] = s->columnText(1);
    bool read = s->succeeded();
    s->reset();
    if (!read) return fail(error, db.lastError("cannot read the columns of " + root.name(), StoreOpenError));
    for (const Column& c : columns) {
        auto found = present.find(c.name);
        if (found == present.end()) {
            preparation.migrated = true;
            if (!db.execute("ALTER TABLE " + StoreSchema::quote(root.name()) + " ADD COLUMN " + columnDefinition(c),
                            error))
                return false;
        } else if (found->second != c.type) {
            return fail(error, migrationError("column " + root.name() + "." + c.name + " holds " + found->second +
                                              ", the model wants " + c.type));
        }
    }
    return true;
}

// The next row key of a tree's table: a new table, or one of a version-1
// file, starts its keys after the largest in use.
bool seedRowKeys(SQLiteDatabase& db, const EntityDescription& root, core::ErrorPtr* error) {
    SQLiteStatement* seed = db.statement(
        "INSERT OR IGNORE INTO \"_primarykeys\" (\"root\", \"next\") SELECT ?, "
        "coalesce(max(\"_pk\"), 0) + 1 FROM " +
            StoreSchema::quote(root.name()),
        error);
    if (!seed) return false;
    seed->bindText(1, root.name());
    seed->step();
    bool seeded = seed->succeeded();
    seed->reset();
    return seeded || fail(error, db.lastError("cannot record the next row key", StoreIOError));
}

bool prepareEntityTables(SQLiteDatabase& db, const ManagedObjectModel& model, Preparation& preparation,
                         core::ErrorPtr* error) {
    for (const EntityDescription* root : model.entities()) {
        if (root->superentity()) continue;
        if (!createOrExtendTable(db, *root, preparation, error)) return false;
        for (const std::string& sql : indexStatements(*root))
            if (!db.execute(sql, error)) return false;
        if (!seedRowKeys(db, *root, error)) return false;
    }
    return true;
}

// Creates the join tables the file lacks (each once, by its owning side).
bool prepareJoinTables(SQLiteDatabase& db, const ManagedObjectModel& model, Preparation& preparation,
                       core::ErrorPtr* error) {
    std::set<std::string> joinTables;
    for (const EntityDescription* entity : model.entities()) {
        for (const RelationshipDescription* r : entity->relationships()) {
            if (&r->entity() != entity || r->storage() != RelationshipStorage::JoinTable || !r->ownsJoinTable())
                continue;
            if (!joinTables.insert(r->joinTableName()).second) continue;
            bool exists = false;
            if (!tableExists(db, r->joinTableName(), exists, error)) return false;
            if (exists) continue;
            if (!preparation.fresh) preparation.migrated = true;
            std::string table = StoreSchema::quote(r->joinTableName());
            std::string sql =
                "CREATE TABLE " + table + " (\"source\" INTEGER NOT NULL REFERENCES " +
                StoreSchema::quote(r->entity().rootEntity().name()) +
                "(\"_pk\") ON DELETE CASCADE DEFERRABLE INITIALLY DEFERRED, \"target\" INTEGER NOT NULL REFERENCES " +
                StoreSchema::quote(r->destinationEntity().rootEntity().name()) +
                "(\"_pk\") ON DELETE CASCADE DEFERRABLE INITIALLY DEFERRED, \"position\" INTEGER NOT NULL DEFAULT 0, "
                "PRIMARY KEY (\"source\", \"target\")) WITHOUT ROWID";
            if (!db.execute(sql, error)) return false;
            if (!db.execute("CREATE INDEX " + StoreSchema::quote(r->joinTableName() + "_target_index") + " ON " +
                                table + " (\"target\")",
                            error))
                return false;
        }
    }
    return true;
}

}  // namespace

std::string StoreSchema::quote(std::string_view identifier) {
    std::string s = "\"";
    for (char c : identifier) {
        if (c == '"') s += '"';
        s += c;
    }
    return s + "\"";
}

const char* StoreSchema::columnType(AttributeType type) {
    switch (type) {
        case AttributeType::Integer16:
        case AttributeType::Integer32:
        case AttributeType::Integer64:
        case AttributeType::Boolean:
            return "INTEGER";
        case AttributeType::Decimal:
        case AttributeType::Double:
        case AttributeType::Float:
        case AttributeType::Date:
            return "REAL";
        case AttributeType::String:
            return "TEXT";
        default:
            return "BLOB";
    }
}

bool StoreSchema::configure(SQLiteDatabase& db, core::ErrorPtr* error) {
    for (const char* pragma :
         {BusyTimeoutPragma, JournalModePragma, SynchronousPragma, ForeignKeysPragma, MemoryMapPragma, CacheSizePragma})
        if (!db.execute(pragma, error)) return false;
    return true;
}

bool StoreSchema::prepare(SQLiteDatabase& db, const ManagedObjectModel& model, bool migrate,
                          std::vector<std::int64_t>& entityCodes, core::ErrorPtr* error) {
    // The format is read inside the write transaction: two processes that
    // open a new file at once must not both create its tables.
    SQLiteTransaction transaction(db);
    if (!transaction.begin(error)) return false;
    Preparation preparation;
    if (!checkFormat(db, preparation, error) || !db.execute(CreatePrimaryKeysTableSQL, error) ||
        !recordEntities(db, model, preparation, entityCodes, error) ||
        !prepareEntityTables(db, model, preparation, error) || !prepareJoinTables(db, model, preparation, error))
        return false;
    if (preparation.migrated && !migrate)
        return fail(error, migrationError("the model adds to the store, and migration is off"));
    if (!db.execute("PRAGMA user_version=" + std::to_string(CurrentFormatVersion), error)) return false;
    return transaction.commit(error);
}

}  // namespace store
