#include "platform/store/SQLiteDatabase.h"

#include <sqlite3.h>

#include "platform/store/StoreError.h"

namespace store {

SQLiteDatabase::~SQLiteDatabase() { close(); }

namespace {

// SQLite counts the memory it holds under one process-wide lock on every
// allocation of every connection unless told not to before it starts. Nothing
// here reads those counts, and a save of many rows allocates for each value
// it binds and each page it touches, so the counting is turned off before the
// first connection opens. When SQLite was already started by other code in
// the process the setting is refused and the counting stays: that costs time,
// not correctness.
void configureSQLiteOnce() {
    static const bool configured = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    (void)configured;
}

}  // namespace

bool SQLiteDatabase::open(const std::string& path, core::ErrorPtr* error, bool create) {
    close();
    configureSQLiteOnce();
    int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        auto e = lastError("cannot open the store file", StoreOpenError);
        close();
        return fail(error, e);
    }
    sqlite3_extended_result_codes(db_, 1);
    return true;
}

void SQLiteDatabase::close() {
    statements_.clear();
    ages_.clear();
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool SQLiteDatabase::execute(std::string_view sql, core::ErrorPtr* error) {
    std::string text(sql);
    char* message = nullptr;
    int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message);
    sqlite3_free(message);
    if (rc != SQLITE_OK) return fail(error, lastError("SQL failed", StoreIOError));
    return true;
}

SQLiteStatement* SQLiteDatabase::statement(const std::string& sql, core::ErrorPtr* error) {
    auto found = statements_.find(sql);
    if (found != statements_.end()) {
        ages_.splice(ages_.begin(), ages_, found->second.age);
        found->second.statement->reset();
        return found->second.statement.get();
    }
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &raw, nullptr) !=
        SQLITE_OK) {
        fail(error, lastError("SQL does not compile", StoreIOError));
        return nullptr;
    }
    if (statements_.size() >= MaximumCachedStatements) {
        statements_.erase(ages_.back());
        ages_.pop_back();
    }
    ages_.push_front(sql);
    auto& entry = statements_[sql];
    entry.statement = std::make_unique<SQLiteStatement>(raw);
    entry.age = ages_.begin();
    return entry.statement.get();
}

std::unique_ptr<SQLiteStatement> SQLiteDatabase::prepare(const std::string& sql, core::ErrorPtr* error) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &raw, nullptr) !=
        SQLITE_OK) {
        fail(error, lastError("SQL does not compile", StoreIOError));
        return nullptr;
    }
    return std::make_unique<SQLiteStatement>(raw);
}

bool SQLiteDatabase::queryInteger(const std::string& sql, std::int64_t& result, core::ErrorPtr* error) {
    SQLiteStatement* s = statement(sql, error);
    if (!s) return false;
    if (s->step()) {
        result = s->columnInteger(0);
        s->reset();
        return true;
    }
    bool ok = s->succeeded();
    s->reset();
    if (!ok) return fail(error, lastError("SQL query failed", StoreIOError));
    result = 0;
    return true;
}

core::ErrorPtr SQLiteDatabase::lastError(std::string_view what, long code) const {
    std::string description(what);
    int sqliteCode = 0;
    if (db_) {
        sqliteCode = sqlite3_extended_errcode(db_);
        description += ": ";
        description += sqlite3_errmsg(db_);
    }
    // A file that is not a database at all is a store that cannot be opened,
    // whatever the caller was doing when SQLite found out.
    if ((sqliteCode & 0xff) == SQLITE_NOTADB || (sqliteCode & 0xff) == SQLITE_CORRUPT) code = StoreOpenError;
    return makeError(static_cast<ErrorCode>(code), description, {{"SQLiteCode", core::Value(sqliteCode)}});
}

int SQLiteDatabase::changes() const { return sqlite3_changes(db_); }

}  // namespace store
