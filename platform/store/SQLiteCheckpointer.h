#pragma once
// store::SQLiteCheckpointer: folds a store's write-ahead log back into the
// store file on a queue of its own, away from the thread that saves.
//
// In WAL mode a commit only appends pages to the log; a checkpoint later
// copies them into the file and syncs it. SQLite's own checkpoint runs inside
// the commit that makes the log pass a thousand pages, so one save in a few
// (a large import: every time) waits for a second full write of its pages
// and for the syncs. Here the writer's connection does no checkpoint: after
// a commit that leaves the log that long, a connection of the checkpointer's
// own runs a passive checkpoint (it never waits for readers or the writer).
// What is durable does not change: a commit is in the log before the save
// returns, and a log not yet folded back is read and recovered as before.
//
// The checkpointer belongs to the coordinator and dies before the writer's
// connection: its destructor waits for a checkpoint under way and closes its
// connection, so the writer's is the last one and folds in the rest of the
// log when it closes.

#include <memory>
#include <mutex>
#include <string>

#include "platform/core/threads/DispatchQueue.h"

struct sqlite3;

namespace store {

class SQLiteDatabase;

class SQLiteCheckpointer {
public:
    // The log's length, in pages, that starts a checkpoint (SQLite's own
    // default for the one it runs at commit).
    static constexpr int ThresholdPages = 1000;

    // Takes over the checkpoints of `writer`, an open connection to the store
    // file at `path`; `writer` must outlive the checkpointer.
    SQLiteCheckpointer(SQLiteDatabase& writer, std::string path);
    ~SQLiteCheckpointer();
    SQLiteCheckpointer(const SQLiteCheckpointer&) = delete;
    SQLiteCheckpointer& operator=(const SQLiteCheckpointer&) = delete;

    // Waits until no checkpoint is scheduled or running (for tests and for
    // closing).
    void waitUntilIdle();

private:
    // SQLite calls this on the writer's thread after each commit, with the
    // log's length in pages.
    static int committed(void* self, sqlite3* db, const char* database, int pages);
    void checkpoint();

    SQLiteDatabase& writer_;
    std::string path_;
    core::DispatchQueue queue_;
    std::mutex mutex_;
    bool scheduled_ = false;  // under mutex_
    // The checkpointer's own connection, opened by the first checkpoint;
    // used on queue_ only.
    std::unique_ptr<SQLiteDatabase> connection_;
};

}  // namespace store
