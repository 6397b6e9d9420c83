/*
 * Owns one prepared sqlite3_stmt and moves core::Values in and out of it. bind copies text and
 * blobs into SQLite, while bindBorrowed lets SQLite read the value's own bytes at the step, so
 * that value must stay alive and unchanged until it is rebound or reset clears it. step keeps the
 * last result code, which succeeded reads; reset sets every parameter back to NULL, and
 * resetKeepingBindings reruns the statement with the bindings it has. columnText and columnBlob
 * copy, while columnTextView points into SQLite's buffer, valid only until the next step or reset.
 */
#include "platform/store/SQLiteStatement.h"

#include <sqlite3.h>

#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/core/formats/URL.h"

namespace store {

// The statement is finalized with this object; sqlite3_finalize does nothing for a null statement.
SQLiteStatement::~SQLiteStatement() { sqlite3_finalize(statement_); }

void SQLiteStatement::bindNull(int index) { sqlite3_bind_null(statement_, index); }

void SQLiteStatement::bindInteger(int index, std::int64_t value) { sqlite3_bind_int64(statement_, index, value); }

void SQLiteStatement::bindDouble(int index, double value) { sqlite3_bind_double(statement_, index, value); }

void SQLiteStatement::bindText(int index, std::string_view text) {
    // A null pointer would bind NULL: empty text stays empty text.
    sqlite3_bind_text64(statement_, index, text.data() ? text.data() : "", text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void SQLiteStatement::bindBlob(int index, const void* bytes, std::size_t size) {
    // An empty blob must still be a blob, not NULL, so give SQLite a valid pointer.
    static const char empty = 0;
    sqlite3_bind_blob64(statement_, index, size ? bytes : &empty, size, SQLITE_TRANSIENT);
}

// Converts as QueryWriter::plainValue does: booleans to 0 or 1, dates to seconds since 1970,
// decimals to doubles, URLs to their text; any type not listed binds NULL.
void SQLiteStatement::bind(int index, const core::Value& value) {
    using T = core::Value::Type;
    switch (value.type()) {
        case T::Nil:
        case T::Null:
            bindNull(index);
            break;
        case T::Bool:
            bindInteger(index, value.boolValue() ? 1 : 0);
            break;
        case T::Integer:
            bindInteger(index, value.integerValue());
            break;
        case T::Double:
        case T::Decimal:
            bindDouble(index, value.doubleValue());
            break;
        case T::String:
            bindText(index, value.string());
            break;
        case T::Data:
            bindBlob(index, value.data().data(), value.data().size());
            break;
        case T::Date:
            bindDouble(index, value.date().secondsSince1970);
            break;
        case T::URL:
            bindText(index, value.url().absoluteString());
            break;
        default:
            bindNull(index);
            break;
    }
}

void SQLiteStatement::bindBorrowed(int index, const core::Value& value) {
    // SQLite reads the bytes at the step, after this returns: they must be the
    // value's own, not a copy that dies here.
    using StringResult = decltype(std::declval<const core::Value&>().string());
    using DataResult = decltype(std::declval<const core::Value&>().data());
    // Checked at compile time: string() and data() must hand back the value's own storage, not a
    // temporary that dies when this returns.
    static_assert(std::is_reference_v<StringResult> || std::is_same_v<StringResult, std::string_view>,
                  "bindBorrowed needs text that lives in the value");
    static_assert(std::is_reference_v<DataResult>, "bindBorrowed needs data that lives in the value");
    using T = core::Value::Type;
    if (value.type() == T::String) {
        std::string_view text = value.string();
        // A null pointer would bind NULL: empty text stays empty text.
        sqlite3_bind_text64(statement_, index, text.data() ? text.data() : "", text.size(), SQLITE_STATIC, SQLITE_UTF8);
    } else if (value.type() == T::Data && !value.data().empty()) {
        const auto& bytes = value.data();
        sqlite3_bind_blob64(statement_, index, bytes.data(), bytes.size(), SQLITE_STATIC);
    } else {
        bind(index, value);
    }
}

// False for both SQLITE_DONE and an error; succeeded tells them apart.
bool SQLiteStatement::step() {
    resultCode_ = sqlite3_step(statement_);
    return resultCode_ == SQLITE_ROW;
}

bool SQLiteStatement::succeeded() const noexcept { return resultCode_ == SQLITE_DONE || resultCode_ == SQLITE_ROW; }

// resultCode_ goes back to 0, so succeeded is false until the next step.
void SQLiteStatement::reset() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
    resultCode_ = 0;
}

void SQLiteStatement::resetKeepingBindings() {
    sqlite3_reset(statement_);
    resultCode_ = 0;
}

int SQLiteStatement::columnCount() const { return sqlite3_column_count(statement_); }

bool SQLiteStatement::columnIsNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

std::int64_t SQLiteStatement::columnInteger(int column) const { return sqlite3_column_int64(statement_, column); }

double SQLiteStatement::columnDouble(int column) const { return sqlite3_column_double(statement_, column); }

// A NULL column reads as empty text, the same as an empty string; columnIsNull tells them apart.
std::string SQLiteStatement::columnText(int column) const {
    const auto* text = sqlite3_column_text(statement_, column);
    int size = sqlite3_column_bytes(statement_, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size)) : std::string();
}

std::string_view SQLiteStatement::columnTextView(int column) const {
    const auto* text = sqlite3_column_text(statement_, column);
    int size = sqlite3_column_bytes(statement_, column);
    return text ? std::string_view(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size))
                : std::string_view();
}

// sqlite3_column_blob returns null for a NULL or zero-length blob, and both read as empty Data.
core::Data SQLiteStatement::columnBlob(int column) const {
    const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement_, column));
    int size = sqlite3_column_bytes(statement_, column);
    return bytes ? core::Data(bytes, bytes + size) : core::Data();
}

}  // namespace store
