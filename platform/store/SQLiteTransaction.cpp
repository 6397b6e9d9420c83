#include "platform/store/SQLiteTransaction.h"

#include "platform/core/diagnostics/Assert.h"
#include "platform/store/SQLiteDatabase.h"

namespace store {

namespace {

constexpr const char* BeginImmediateSQL = "BEGIN IMMEDIATE";
constexpr const char* CommitSQL = "COMMIT";
constexpr const char* RollbackSQL = "ROLLBACK";

}  // namespace

SQLiteTransaction::~SQLiteTransaction() { rollback(); }

bool SQLiteTransaction::begin(core::ErrorPtr* error) {
    CORE_ASSERT(!open_, "%s", "a transaction begins once");
    if (!db_.execute(BeginImmediateSQL, error)) return false;
    open_ = true;
    return true;
}

bool SQLiteTransaction::commit(core::ErrorPtr* error) {
    CORE_ASSERT(open_, "%s", "only a transaction that began can commit");
    if (!db_.execute(CommitSQL, error)) {
        rollback();
        return false;
    }
    open_ = false;
    return true;
}

void SQLiteTransaction::rollback() {
    if (!open_) return;
    open_ = false;
    // ROLLBACK fails only when SQLite has already ended the transaction by
    // itself (after an I/O error or a full disk): nothing is left to undo.
    db_.execute(RollbackSQL, nullptr);
}

}  // namespace store
