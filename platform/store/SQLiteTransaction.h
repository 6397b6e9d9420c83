#pragma once
// store::SQLiteTransaction: one write transaction on a connection, rolled
// back unless it was committed. Every BEGIN, COMMIT and ROLLBACK of the store
// goes through it, so an early return on an error never leaves a transaction
// open on the connection.
//
//   SQLiteTransaction transaction(db);
//   if (!transaction.begin(error)) return false;
//   if (!writeSomething(error)) return false;  // rolled back here
//   return transaction.commit(error);

#include "platform/core/objects/Error.h"

namespace store {

class SQLiteDatabase;

class SQLiteTransaction {
public:
    explicit SQLiteTransaction(SQLiteDatabase& db) : db_(db) {}
    ~SQLiteTransaction();
    SQLiteTransaction(const SQLiteTransaction&) = delete;
    SQLiteTransaction& operator=(const SQLiteTransaction&) = delete;

    // BEGIN IMMEDIATE: takes the file's write lock at once, so reads inside
    // the transaction (the format, the next row keys) cannot be changed by
    // another writer before this one writes.
    bool begin(core::ErrorPtr* error);
    // COMMIT; when it fails the transaction is rolled back and false is
    // returned with *error.
    bool commit(core::ErrorPtr* error);
    // ROLLBACK now, when the transaction is open (the destructor does the same).
    void rollback();

private:
    SQLiteDatabase& db_;
    bool open_ = false;
};

}  // namespace store
