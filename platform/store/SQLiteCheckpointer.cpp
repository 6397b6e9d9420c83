#include "platform/store/SQLiteCheckpointer.h"

#include <sqlite3.h>

#include "platform/core/diagnostics/Log.h"
#include "platform/store/SQLiteDatabase.h"
#include "platform/store/StoreSchema.h"

namespace store {

SQLiteCheckpointer::SQLiteCheckpointer(SQLiteDatabase& writer, std::string path)
    : writer_(writer), path_(std::move(path)), queue_("store.checkpoint") {
    // Installing a WAL hook replaces SQLite's checkpoint at commit.
    sqlite3_wal_hook(writer_.handle(), &SQLiteCheckpointer::committed, this);
}

SQLiteCheckpointer::~SQLiteCheckpointer() {
    if (writer_.handle()) sqlite3_wal_hook(writer_.handle(), nullptr, nullptr);
    waitUntilIdle();
    connection_.reset();
}

void SQLiteCheckpointer::waitUntilIdle() {
    queue_.sync([] {});
}

int SQLiteCheckpointer::committed(void* self, sqlite3*, const char*, int pages) {
    auto* checkpointer = static_cast<SQLiteCheckpointer*>(self);
    if (pages < ThresholdPages) return SQLITE_OK;
    {
        std::lock_guard lock(checkpointer->mutex_);
        if (checkpointer->scheduled_) return SQLITE_OK;
        checkpointer->scheduled_ = true;
    }
    // The destructor waits for this work, so `checkpointer` outlives it.
    checkpointer->queue_.async([checkpointer] { checkpointer->checkpoint(); });
    return SQLITE_OK;
}

void SQLiteCheckpointer::checkpoint() {
    {
        // A commit from now on schedules the next checkpoint.
        std::lock_guard lock(mutex_);
        scheduled_ = false;
    }
    if (!connection_) {
        auto connection = std::make_unique<SQLiteDatabase>();
        core::ErrorPtr error;
        // The same settings as the writer's connection (no memory-mapped
        // reads among them).
        if (!connection->open(path_, &error, false) || !StoreSchema::configure(*connection, &error)) {
            CORE_LOG("cannot open the store for a checkpoint, the log stays as it is: %@", error);
            return;
        }
        connection_ = std::move(connection);
    }
    int rc = sqlite3_wal_checkpoint_v2(connection_->handle(), "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    // Busy: another checkpoint is under way (another coordinator on the same
    // file); the next commit tries again.
    if (rc != SQLITE_OK && rc != SQLITE_BUSY)
        CORE_LOG("a checkpoint of the store failed: %@", connection_->lastError("checkpoint", 0));
}

}  // namespace store
