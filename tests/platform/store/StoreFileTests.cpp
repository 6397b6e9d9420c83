// The store file: migration from an older model, files that cannot be
// opened, and a process killed in the middle of a save.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/store/SQLiteDatabase.h"
#include "platform/store/StoreError.h"
#include "tests/platform/store/StoreTestSupport.h"

namespace {

using store::PersistentStoreCoordinator;

class StoreFileTest : public StoreTest {
protected:
    bool tryOpen(const std::string& modelName, core::ErrorPtr* error, PersistentStoreCoordinator::Options options = {}) {
        auto m = loadModel(modelName);
        auto c = std::make_shared<PersistentStoreCoordinator>(m);
        return c->addSQLiteStore(storePath, options, error);
    }
    void writeFile(const std::string& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }
    void execute(const std::string& sql) {
        store::SQLiteDatabase db;
        core::ErrorPtr error;
        ASSERT_TRUE(db.open(storePath, &error));
        ASSERT_TRUE(db.execute(sql, &error)) << error->localizedDescription();
    }
};

TEST_F(StoreFileTest, AStoreOfAnOlderModelIsCarriedOver) {
    open("LibraryV1.mom");
    auto radio = insert("Radio", {{"identifier", 1}, {"title", "Kestrel"}});
    insert("Track", {{"identifier", 5}, {"title", "Song"}, {"radio", radio}});
    save();

    core::ErrorPtr error;
    EXPECT_FALSE(tryOpen("Library.momd", &error, {.migrateAutomatically = false}));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->is(store::ErrorDomain, store::StoreMigrationError)) << error->description();

    open("Library.momd");
    auto radios = fetch("Radio");
    ASSERT_EQ(radios.size(), 1u);
    EXPECT_EQ(radios[0]->valueForKey("title"), core::Value("Kestrel"));
    EXPECT_TRUE(radios[0]->valueForKey("listeners").isNil());  // a new attribute of an old row
    auto tracks = radios[0]->relatedObjects("trackSet");
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks[0]->valueForKey("title"), core::Value("Song"));
    // New attributes, relationships and entities work at once.
    radios[0]->setValueForKey(core::Value(12), "listeners");
    radios[0]->setValueForKey(core::Value(tracks[0]), "currentTrack");
    insert("Show", {{"identifier", 1}, {"radio", radios[0]}});
    save();
    open("Library.momd");
    auto again = fetch("Radio").at(0);
    EXPECT_EQ(again->valueForKey("listeners"), core::Value(12));
    EXPECT_EQ(again->valueForKeyPath("currentTrack.title"), core::Value("Song"));
    EXPECT_EQ(again->valueForKeyPath("currentShow.identifier"), core::Value(1));
    open("Library.momd");  // an up-to-date store opens without change
}

enum class Damage { NotADatabase, AnotherProgramsDatabase, NewerFormat, WrittenByAnIncompatibleModel };

struct Unopenable {
    const char* name;
    Damage damage;
    const char* model;
    long code;
};

class UnopenableStore : public StoreFileTest, public ::testing::WithParamInterface<Unopenable> {};

TEST_P(UnopenableStore, IsAnErrorThenDestroyAndRecreateWorks) {
    switch (GetParam().damage) {
    case Damage::NotADatabase: writeFile(storePath, std::string(4096, 'x')); break;
    case Damage::AnotherProgramsDatabase: execute("CREATE TABLE notes (body TEXT)"); break;
    case Damage::NewerFormat:
        open("Library.momd");
        execute("PRAGMA user_version=99");
        break;
    case Damage::WrittenByAnIncompatibleModel: open("LibraryV1.mom"); break;
    }
    context.reset();
    coordinator.reset();
    core::ErrorPtr error;
    EXPECT_FALSE(tryOpen(GetParam().model, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), GetParam().code) << error->description();
    EXPECT_EQ(error->userInfo()[store::StorePathErrorKey], core::Value(storePath));

    writeFile(storePath + "-wal", "stale");
    writeFile(storePath + "-shm", "stale");
    ASSERT_TRUE(PersistentStoreCoordinator::destroySQLiteStore(storePath, &error));
    for (const char* suffix : {"", "-wal", "-shm"}) EXPECT_FALSE(std::filesystem::exists(storePath + suffix)) << suffix;
    open(GetParam().model);
    EXPECT_EQ(fetch("Radio").size(), 0u);
    insert("Radio", {{"identifier", 1}});
    save();
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnopenableStore,
    ::testing::Values(Unopenable{"NotADatabase", Damage::NotADatabase, "Library.momd", store::StoreOpenError},
                      Unopenable{"AnotherProgramsDatabase", Damage::AnotherProgramsDatabase, "Library.momd", store::StoreOpenError},
                      Unopenable{"NewerFormat", Damage::NewerFormat, "Library.momd", store::StoreOpenError},
                      Unopenable{"AttributeChangedItsKind", Damage::WrittenByAnIncompatibleModel, "LibraryIncompatible.mom",
                                 store::StoreMigrationError}),
    [](const auto& p) { return std::string(p.param.name); });

// The child process saves batches of radios in a loop and tells the parent,
// through a pipe, when each save begins and when it has committed. The parent
// kills it (SIGKILL) as soon as a save has begun, then checks that the file
// holds exactly the committed batches.
TEST_F(StoreFileTest, AProcessKilledInTheMiddleOfASaveLeavesTheLastCommittedState) {
    open();
    save();
    coordinator.reset();
    context.reset();
    constexpr int batch = 5000;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        auto m = store::ManagedObjectModel::modelAtPath(fixturePath("Library.momd"), nullptr);
        auto c = std::make_shared<PersistentStoreCoordinator>(m);
        if (!c->addSQLiteStore(storePath, {}, nullptr)) _exit(2);
        auto ctx = store::ManagedObjectContext::create();
        ctx->setPersistentStoreCoordinator(c);
        for (int round = 0;; ++round) {
            for (int i = 0; i < batch; ++i) {
                auto radio = ctx->insertNewObject("Radio");
                radio->setValueForKey(core::Value(round * batch + i), "identifier");
                radio->setValueForKey(core::Value("a title long enough to make the save take a while"), "title");
            }
            char begin = 'b';
            if (write(fds[1], &begin, 1) != 1) _exit(3);
            if (!ctx->save(nullptr)) _exit(4);
            char done = 'd';
            if (write(fds[1], &done, 1) != 1) _exit(3);
            ctx->reset();
        }
    }
    close(fds[1]);
    int committed = 0, begun = 0;
    char c;
    // Let two saves complete, then kill during the third.
    while (read(fds[0], &c, 1) == 1) {
        if (c == 'd') ++committed;
        if (c == 'b' && ++begun == 3) break;
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself with " << WEXITSTATUS(status);
    ASSERT_EQ(committed, 2);

    open();
    core::ErrorPtr error;
    auto count = context->countForFetchRequest(store::FetchRequest("Radio"), &error);
    ASSERT_TRUE(count) << error->localizedDescription();
    EXPECT_TRUE(*count == 2u * batch || *count == 3u * batch) << *count << " radios: a save was cut in half";
    store::SQLiteDatabase db;
    ASSERT_TRUE(db.open(storePath, &error));
    auto* check = db.statement("PRAGMA integrity_check", &error);
    ASSERT_TRUE(check && check->step());
    EXPECT_EQ(check->columnText(0), "ok");
    // The store goes on working after the crash.
    insert("Radio", {{"identifier", -1}});
    save();
}

// Another process (a cleaner, the recovery from a full disk) shortens the
// file under an open store. Reading the pages that are gone is an I/O error
// of the fetch or the save, never a signal that ends the process.
TEST_F(StoreFileTest, AFileShortenedUnderAnOpenStoreIsAnErrorNotASignal) {
    open();
    for (int i = 0; i < 3000; ++i)
        insert("Track", {{"identifier", i}, {"title", std::string(200, static_cast<char>('a' + i % 26))}});
    save();
    // Closing the last connection moves everything into the main file.
    context.reset();
    coordinator.reset();
    ASSERT_FALSE(std::filesystem::exists(storePath + "-wal"));
    auto size = std::filesystem::file_size(storePath);
    ASSERT_GT(size, 100u * 4096u);

    open();
    core::ErrorPtr error;
    auto first = fetch("Track", "identifier == 0");  // the store has read the file once
    ASSERT_EQ(first.size(), 1u);
    std::filesystem::resize_file(storePath, 2 * 4096);

    auto all = newRootContext()->executeFetchRequest(store::FetchRequest("Track"), &error);
    EXPECT_FALSE(all);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), store::ErrorDomain) << error->description();

    error = nullptr;
    auto writer = newRootContext();
    insert("Track", {{"identifier", -1}, {"title", "after"}}, writer);
    EXPECT_FALSE(writer->save(&error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), store::ErrorDomain) << error->description();
}

}  // namespace
