#pragma once
// store::SQLiteDatabase: one SQLite connection with a cache of prepared
// statements. Every statement the store runs goes through `statement`, so
// each distinct SQL text is compiled once per connection. Not thread-safe:
// the coordinator serialises its use.

#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/core/objects/Error.h"
#include "platform/store/SQLiteStatement.h"

struct sqlite3;

namespace store {

class SQLiteDatabase {
public:
    SQLiteDatabase() = default;
    ~SQLiteDatabase();
    SQLiteDatabase(const SQLiteDatabase&) = delete;
    SQLiteDatabase& operator=(const SQLiteDatabase&) = delete;

    // Opens the file at `path`, creating it when missing unless `create` is false.
    bool open(const std::string& path, core::ErrorPtr* error, bool create = true);
    void close();
    bool isOpen() const noexcept { return db_ != nullptr; }

    // Runs SQL without results (schema changes, pragmas, transactions).
    bool execute(std::string_view sql, core::ErrorPtr* error);
    // The cached prepared statement for `sql`, reset and with its bindings
    // cleared; null with *error when the SQL does not compile.
    SQLiteStatement* statement(const std::string& sql, core::ErrorPtr* error);
    // A statement of its own, outside the cache, for the hottest statements
    // (an entity's INSERT and UPDATE) that must never be evicted.
    std::unique_ptr<SQLiteStatement> prepare(const std::string& sql, core::ErrorPtr* error);
    // Reads one integer (a pragma, a count); nullopt with *error on failure.
    bool queryInteger(const std::string& sql, std::int64_t& result, core::ErrorPtr* error);

    // The error for the connection's last failure, with `what` in front.
    core::ErrorPtr lastError(std::string_view what, long code) const;
    int changes() const;

    sqlite3* handle() const noexcept { return db_; }

private:
    sqlite3* db_ = nullptr;
    // Statements by SQL text. Fetches with a variable number of IN values
    // make texts of many shapes, so the cache keeps only the most recent.
    static constexpr std::size_t MaximumCachedStatements = 256;
    struct Cached {
        std::unique_ptr<SQLiteStatement> statement;
        std::list<std::string>::iterator age;
    };
    std::unordered_map<std::string, Cached> statements_;
    std::list<std::string> ages_;  // most recently used first
};

}  // namespace store
