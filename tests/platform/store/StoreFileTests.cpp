// The store file: migration from an older model, files that cannot be
// opened, and a process killed in the middle of a save.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/store/SQLiteDatabase.h"
#include "platform/store/StoreError.h"
#include "tests/platform/store/StoreTestSupport.h"

namespace {

using store::PersistentStoreCoordinator;

class StoreFileTest : public StoreTest {
protected:
    bool tryOpen(const std::string& modelName, core::ErrorPtr* error,
                 PersistentStoreCoordinator::Options options = {}) {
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
        case Damage::NotADatabase:
            writeFile(storePath, std::string(4096, 'x'));
            break;
        case Damage::AnotherProgramsDatabase:
            execute("CREATE TABLE notes (body TEXT)");
            break;
        case Damage::NewerFormat:
            open("Library.momd");
            execute("PRAGMA user_version=99");
            break;
        case Damage::WrittenByAnIncompatibleModel:
            open("LibraryV1.mom");
            break;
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
                      Unopenable{"AnotherProgramsDatabase", Damage::AnotherProgramsDatabase, "Library.momd",
                                 store::StoreOpenError},
                      Unopenable{"NewerFormat", Damage::NewerFormat, "Library.momd", store::StoreOpenError},
                      Unopenable{"AttributeChangedItsKind", Damage::WrittenByAnIncompatibleModel,
                                 "LibraryIncompatible.mom", store::StoreMigrationError}),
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

// Saves whose log grows past the checkpoint threshold are folded back into
// the file on another thread while the store goes on saving and fetching;
// closing the store waits for that and leaves no log behind.
TEST_F(StoreFileTest, LargeSavesAreFoldedBackIntoTheFileWhileTheStoreGoesOn) {
    open();
    const std::string title(1500, 't');
    constexpr int perSave = 3000;  // about 5 MB: past the threshold each time
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < perSave; ++i) insert("Track", {{"identifier", round * perSave + i}, {"title", title}});
        save();
        ASSERT_EQ(fetch("Track", "identifier == " + std::to_string(round * perSave)).size(), 1u);
    }
    context.reset();
    coordinator.reset();
    EXPECT_FALSE(std::filesystem::exists(storePath + "-wal"));

    open();
    EXPECT_EQ(fetch("Track").size(), 3u * perSave);
    store::SQLiteDatabase db;
    core::ErrorPtr error;
    ASSERT_TRUE(db.open(storePath, &error));
    auto* check = db.statement("PRAGMA integrity_check", &error);
    ASSERT_TRUE(check && check->step());
    EXPECT_EQ(check->columnText(0), "ok");
}

// Two coordinators on one file, in two processes, save in turns. Each turn
// saves a radio with its track (new objects referring to each other, keys
// taken inside the save) and the radio whose key it took at its previous
// turn, before the other process saved (obtainPermanentIDsForObjects). Every
// save of both succeeds, and every object keeps its own row.
TEST_F(StoreFileTest, TwoProcessesSavingInTurnsBothSaveEverything) {
    open();
    save();
    context.reset();
    coordinator.reset();  // no connection may cross the fork
    constexpr int rounds = 20;
    int toChild[2], toParent[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(toParent), 0);

    // One turn of one side; answers the number of failed steps.
    auto turn = [](store::ManagedObjectContext& ctx, int side, int round, std::string& why) {
        int failures = 0;
        core::ErrorPtr error;
        if (!ctx.save(&error)) {  // the radio whose key was taken last turn
            ++failures;
            why = error ? error->localizedDescription() : "no error";
        }
        auto radio = ctx.insertNewObject("Radio");
        radio->setValueForKey(core::Value(side * 1000 + round), "identifier");
        auto track = ctx.insertNewObject("Track");
        track->setValueForKey(core::Value(side * 1000 + round), "identifier");
        track->setValueForKey(core::Value(radio), "radio");
        if (!ctx.save(&error)) {
            ++failures;
            why = error ? error->localizedDescription() : "no error";
        }
        auto later = ctx.insertNewObject("Radio");
        later->setValueForKey(core::Value(side * 1000 + 500 + round), "identifier");
        if (!ctx.obtainPermanentIDsForObjects({later}, &error)) ++failures;
        return failures;
    };
    auto openContext = [this] {
        auto c = std::make_shared<PersistentStoreCoordinator>(loadModel("Library.momd"));
        core::ErrorPtr error;
        if (!c->addSQLiteStore(storePath, {}, &error)) return core::Ref<store::ManagedObjectContext>();
        auto ctx = store::ManagedObjectContext::create();
        ctx->setPersistentStoreCoordinator(c);
        return ctx;
    };

    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(toChild[1]);
        close(toParent[0]);
        auto ctx = openContext();
        if (!ctx) _exit(100);
        int failures = 0;
        std::string why;
        char token;
        for (int round = 0; round < rounds; ++round) {
            if (read(toChild[0], &token, 1) != 1) _exit(101);
            failures += turn(*ctx, 2, round, why);
            if (write(toParent[1], &token, 1) != 1) _exit(102);
        }
        if (!ctx->save(nullptr)) ++failures;
        if (failures) std::fprintf(stderr, "child: %s\n", why.c_str());
        _exit(failures);
    }
    close(toChild[0]);
    close(toParent[1]);
    auto ctx = openContext();
    ASSERT_TRUE(ctx);
    int failures = 0;
    std::string why;
    char token = 't';
    for (int round = 0; round < rounds; ++round) {
        failures += turn(*ctx, 1, round, why);
        ASSERT_EQ(write(toChild[1], &token, 1), 1);
        ASSERT_EQ(read(toParent[0], &token, 1), 1);
    }
    core::ErrorPtr error;
    EXPECT_TRUE(ctx->save(&error)) << error->localizedDescription();
    int status = 0;
    waitpid(pid, &status, 0);
    close(toChild[1]);
    close(toParent[0]);
    EXPECT_EQ(failures, 0) << why;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failed saves in the other process";

    open();
    std::set<std::int64_t> radios, tracks;
    for (const auto& radio : fetch("Radio")) radios.insert(radio->valueForKey("identifier").integerValue());
    EXPECT_EQ(radios.size(), 4u * rounds);
    for (const auto& track : fetch("Track")) {
        std::int64_t identifier = track->valueForKey("identifier").integerValue();
        tracks.insert(identifier);
        auto radio = track->valueForKey("radio").objectAs<store::ManagedObject>();
        ASSERT_TRUE(radio);
        EXPECT_EQ(radio->valueForKey("identifier").integerValue(), identifier)
            << "a track refers to another side's radio";
    }
    EXPECT_EQ(tracks.size(), 2u * rounds);
}

// Another process of the application writes the file between this
// context's read and its save, as a second launch or a helper does: it
// changes one radio's listeners, deletes a second radio and retitles a
// third. Under MergeByPropertyObjectTrump (the applications' documents)
// nothing fails: the save reads the changed row again (its own changed
// title kept, the other process's listeners taken, in the file and in the
// object), leaves the deleted one deleted, and a fetch re-reads the
// retitled radio. Under MergePolicy::Error the same save fails.
TEST_F(StoreFileTest, ARowAnotherProcessChangedOrDeletedIsReadAgainRatherThanFailingTheSave) {
    for (store::MergePolicy policy : {store::MergePolicy::MergeByPropertyObjectTrump, store::MergePolicy::Error}) {
        SCOPED_TRACE(policy == store::MergePolicy::Error ? "the error policy" : "the object-trump policy");
        open();
        for (const auto& radio : fetch("Radio")) context->deleteObject(radio);
        insert("Radio", {{"identifier", 1}, {"title", "changed"}, {"listeners", 5}});
        insert("Radio", {{"identifier", 2}, {"title", "deleted"}});
        insert("Radio", {{"identifier", 3}, {"title", "retitled"}});
        save();
        context.reset();
        coordinator.reset();  // no connection may cross the fork
        int toChild[2];
        ASSERT_EQ(pipe(toChild), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(toChild[1]);
            char token;
            if (read(toChild[0], &token, 1) != 1) _exit(101);
            auto other = std::make_shared<PersistentStoreCoordinator>(loadModel("Library.momd"));
            if (!other->addSQLiteStore(storePath, {}, nullptr)) _exit(102);
            auto theirs = store::ManagedObjectContext::create();
            theirs->setPersistentStoreCoordinator(other);
            store::FetchRequest request("Radio");
            auto radios = theirs->executeFetchRequest(request, nullptr);
            if (!radios || radios->size() != 3) _exit(103);
            for (const auto& radio : *radios) {
                std::int64_t identifier = radio->valueForKey("identifier").integerValue();
                if (identifier == 1) radio->setValueForKey(core::Value(99), "listeners");
                if (identifier == 2) theirs->deleteObject(radio);
                if (identifier == 3) radio->setValueForKey(core::Value("theirs"), "title");
            }
            _exit(theirs->save(nullptr) ? 0 : 104);
        }
        close(toChild[0]);
        auto mine = std::make_shared<PersistentStoreCoordinator>(loadModel("Library.momd"));
        ASSERT_TRUE(mine->addSQLiteStore(storePath, {}, nullptr));
        auto ctx = store::ManagedObjectContext::create();
        ctx->setPersistentStoreCoordinator(mine);
        ctx->setMergePolicy(policy);
        std::map<std::int64_t, core::Ref<store::ManagedObject>> read;
        for (const auto& radio : fetch("Radio", "", {}, {}, ctx))
            read[radio->valueForKey("identifier").integerValue()] = radio;
        ASSERT_EQ(read.size(), 3u);
        char token = 't';
        ASSERT_EQ(write(toChild[1], &token, 1), 1);
        close(toChild[1]);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0) << "the other process's save";

        read[1]->setValueForKey(core::Value("mine"), "title");
        read[2]->setValueForKey(core::Value("mine too"), "title");
        core::ErrorPtr error;
        bool saved = ctx->save(&error);
        if (policy == store::MergePolicy::Error) {
            EXPECT_FALSE(saved);
            ASSERT_TRUE(error);
            EXPECT_TRUE(error->is(store::ErrorDomain, store::MergeConflictError));
            continue;
        }
        ASSERT_TRUE(saved) << error->description();
        EXPECT_EQ(read[1]->valueForKey("title"), core::Value("mine"));
        EXPECT_EQ(read[1]->valueForKey("listeners").integerValue(), 99) << "the other process's value, read again";
        EXPECT_FALSE(ctx->objectRegisteredForID(read[2]->objectID())) << "deleted by the other process";
        auto radio3 = fetch("Radio", "identifier == 3", {}, {}, ctx);
        ASSERT_EQ(radio3.size(), 1u);
        EXPECT_EQ(radio3[0], read[3]);
        EXPECT_EQ(read[3]->valueForKey("title"), core::Value("theirs")) << "a fetch reads the changed row again";

        open();
        std::map<std::int64_t, core::Ref<store::ManagedObject>> stored;
        for (const auto& radio : fetch("Radio")) stored[radio->valueForKey("identifier").integerValue()] = radio;
        ASSERT_EQ(stored.size(), 2u) << "the deleted radio stays deleted";
        EXPECT_EQ(stored[1]->valueForKey("title"), core::Value("mine"));
        EXPECT_EQ(stored[1]->valueForKey("listeners").integerValue(), 99);
        EXPECT_EQ(stored[3]->valueForKey("title"), core::Value("theirs"));
    }
}

// A file of the first format, without the table of next row keys, gains it
// at open, and new rows take keys after the largest in use.
TEST_F(StoreFileTest, AFileOfTheFirstFormatTakesKeysAfterItsLargestKey) {
    open();
    for (int i = 0; i < 3; ++i) insert("Radio", {{"identifier", i}});
    save();
    context.reset();
    coordinator.reset();
    execute("DROP TABLE \"_primarykeys\"");
    execute("PRAGMA user_version=1");
    open();
    insert("Radio", {{"identifier", 3}});
    save();
    std::set<std::int64_t> keys;
    for (const auto& radio : fetch("Radio")) keys.insert(radio->objectID().primaryKey());
    EXPECT_EQ(keys, (std::set<std::int64_t>{1, 2, 3, 4}));
}

}  // namespace

namespace {

// Stations keyed by a unique identifier (each writer reads the model itself,
// so objects of two writers compare by row key), with tracks (a to-one key on the
// track's side) and tags (a to-many with a join table).
constexpr const char* UniqueKeyModel = R"(<model name="Stations">
  <entity name="Station">
    <attribute name="identifier" type="300" optional="NO" unique="YES"/>
    <attribute name="name" type="700"/>
    <relationship name="tracks" destination="Track" inverse="station" toMany="YES"/>
    <relationship name="tags" destination="Tag" inverse="stations" toMany="YES"/>
  </entity>
  <entity name="Track">
    <attribute name="identifier" type="300" optional="NO" unique="YES"/>
    <relationship name="station" destination="Station" inverse="tracks"/>
  </entity>
  <entity name="Tag">
    <attribute name="identifier" type="700" optional="NO" unique="YES"/>
    <relationship name="stations" destination="Station" inverse="tags" toMany="YES"/>
  </entity>
</model>)";

class UniqueKeys : public StoreTest {
protected:
    // A context on a coordinator of its own: a second writer of the file.
    core::Ref<store::ManagedObjectContext> writer() {
        core::ErrorPtr error;
        auto m = store::ManagedObjectModel::modelFromXML(UniqueKeyModel, &error);
        EXPECT_TRUE(m) << (error ? error->description() : "");
        auto c = std::make_shared<PersistentStoreCoordinator>(m);
        EXPECT_TRUE(c->addSQLiteStore(storePath, {}, &error)) << (error ? error->description() : "");
        auto ctx = store::ManagedObjectContext::create();
        ctx->setPersistentStoreCoordinator(c);
        return ctx;
    }
    core::Ref<store::ManagedObject> make(store::ManagedObjectContext& ctx, const char* entity, core::Value identifier) {
        auto object = ctx.insertNewObject(entity);
        object->setValueForKey(identifier, "identifier");
        return object;
    }
    // What the file holds, read by a third writer (kept while its objects are read).
    std::vector<core::Ref<store::ManagedObject>> stored(const char* entity) {
        core::ErrorPtr error;
        store::FetchRequest request(entity);
        request.setSortDescriptors({store::SortDescriptor("identifier", true)});
        reader = writer();
        auto objects = reader->executeFetchRequest(request, &error);
        EXPECT_TRUE(objects) << (error ? error->description() : "");
        return objects.value_or(std::vector<core::Ref<store::ManagedObject>>{});
    }
    core::Ref<store::ManagedObjectContext> reader;
};

// Two writers that both found no station 1 insert it; the later save writes
// the stored row, and what referred to its new object refers to that row.
TEST_F(UniqueKeys, AnInsertOfAStoredUniqueValueWritesTheStoredRow) {
    auto first = writer();
    auto second = writer();
    auto one = make(*first, "Station", core::Value(1));
    one->setValueForKey(core::Value("first"), "name");
    make(*first, "Track", core::Value(10))->setValueForKey(core::Value(one), "station");
    make(*first, "Tag", core::Value("jazz"))->setValueForKey(core::Value(core::Array{core::Value(one)}), "stations");
    core::ErrorPtr error;
    ASSERT_TRUE(first->save(&error)) << error->description();

    auto again = make(*second, "Station", core::Value(1));
    again->setValueForKey(core::Value("second"), "name");
    // The merge takes its objects' keys before it saves: an ID already
    // permanent follows the stored row all the same.
    ASSERT_TRUE(second->obtainPermanentIDsForObjects({again}, &error));
    make(*second, "Track", core::Value(11))->setValueForKey(core::Value(again), "station");
    auto jazz = make(*second, "Tag", core::Value("jazz"));
    jazz->setValueForKey(core::Value(core::Array{core::Value(again)}), "stations");
    make(*second, "Station", core::Value(2));
    ASSERT_TRUE(second->save(&error)) << error->description();

    EXPECT_EQ(again->objectID().primaryKey(), one->objectID().primaryKey()) << "the new object is now the stored one";
    auto stations = stored("Station");
    ASSERT_EQ(stations.size(), 2u);
    EXPECT_EQ(stations[0]->valueForKey("name"), core::Value("second")) << "the later save's values";
    auto tracks = stored("Track");
    ASSERT_EQ(tracks.size(), 2u);
    for (const auto& track : tracks) {
        auto station = track->valueForKey("station").objectAs<store::ManagedObject>();
        ASSERT_TRUE(station);
        EXPECT_EQ(station->objectID().primaryKey(), one->objectID().primaryKey());
    }
    auto tags = stored("Tag");
    ASSERT_EQ(tags.size(), 1u);
    ASSERT_EQ(tags[0]->relatedObjects("stations").size(), 1u);
    EXPECT_EQ(tags[0]->relatedObjects("stations")[0]->objectID().primaryKey(), one->objectID().primaryKey());
    EXPECT_EQ(jazz->objectID().primaryKey(), tags[0]->objectID().primaryKey());

    // The stored row stays one through later changes of either writer.
    again->setValueForKey(core::Value("third"), "name");
    ASSERT_TRUE(second->save(&error)) << error->description();
    EXPECT_EQ(stored("Station")[0]->valueForKey("name"), core::Value("third"));
}

TEST_F(UniqueKeys, TwoNewObjectsOfOneSaveWithOneValueAreOneRow) {
    auto ctx = writer();
    make(*ctx, "Station", core::Value(5))->setValueForKey(core::Value("a"), "name");
    make(*ctx, "Station", core::Value(5))->setValueForKey(core::Value("b"), "name");
    make(*ctx, "Station", core::Value(6));
    core::ErrorPtr error;
    ASSERT_TRUE(ctx->save(&error)) << error->description();
    auto stations = stored("Station");
    ASSERT_EQ(stations.size(), 2u);
    core::Value name = stations[0]->valueForKey("name");
    EXPECT_TRUE(name == core::Value("a") || name == core::Value("b")) << name.description();
}

}  // namespace
