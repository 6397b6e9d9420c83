#pragma once
// store::SQLiteStatement: one prepared SQLite statement. Values are only ever
// bound as parameters, never written into the SQL text. Statements are made
// and cached by SQLiteDatabase; a statement is reset (and its bindings
// cleared) by the database before it is handed out again.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/objects/Value.h"

struct sqlite3_stmt;

namespace store {

class SQLiteStatement {
public:
    explicit SQLiteStatement(sqlite3_stmt* statement) : statement_(statement) {}
    ~SQLiteStatement();
    SQLiteStatement(const SQLiteStatement&) = delete;
    SQLiteStatement& operator=(const SQLiteStatement&) = delete;

    // Parameters count from 1, as in SQLite.
    void bindNull(int index);
    void bindInteger(int index, std::int64_t value);
    void bindDouble(int index, double value);
    void bindText(int index, std::string_view text);
    void bindBlob(int index, const void* bytes, std::size_t size);
    // Binds a plain value by its kind: numbers as integers or reals, dates as
    // seconds since 1970, URLs as their text, data as a blob. Collections and
    // objects cannot be bound; callers convert them first.
    void bind(int index, const core::Value& value);
    // As bind, but text and data are not copied: SQLite reads them in place,
    // so `value` must stay alive and unchanged until the statement has been
    // stepped and reset. For the rows of a save, bound and written at once.
    void bindBorrowed(int index, const core::Value& value);

    // One step: true while a row is ready, false when done. A failure sets
    // the result code, which `succeeded` then reports.
    bool step();
    bool succeeded() const noexcept;
    int resultCode() const noexcept { return resultCode_; }
    void reset();
    // For statements whose every parameter is bound again before each step.
    void resetKeepingBindings();

    int columnCount() const;
    bool columnIsNull(int column) const;
    std::int64_t columnInteger(int column) const;
    double columnDouble(int column) const;
    std::string columnText(int column) const;
    // Valid until the next step or reset.
    std::string_view columnTextView(int column) const;
    core::Data columnBlob(int column) const;

    sqlite3_stmt* handle() const noexcept { return statement_; }

private:
    sqlite3_stmt* statement_;
    int resultCode_ = 0;
};

}  // namespace store
