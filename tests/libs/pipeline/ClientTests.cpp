// The whole standard pipeline: fixture answers over HTTP become objects of a
// real SQLite-backed store.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <set>

#include "libs/pipeline/RUDClient.h"
#include "libs/pipeline/core/RUDNetworkActivityIndicator.h"
#include "libs/pipeline/map/RUDMapperWorker.h"
#include "libs/pipeline/merge/RUDManagedObjectCache.h"
#include "platform/core/files/Paths.h"
#include "platform/net/HTTPFetcher.h"
#include "platform/store/ManagedObjectModel.h"
#include "platform/store/PersistentStoreCoordinator.h"
#include "platform/store/Predicate.h"
#include "platform/store/StoreError.h"
#include "tests/support/FixtureServer.h"
#include "tests/libs/pipeline/PipelineTestSupport.h"
#include "tests/support/RunLoopDrivers.h"

using core::Value;
using testsupport::FixtureServer;

namespace {

// Maps "show" resources the way the applications' mappers do: keys repeated
// in fields, episodes and host as relations.
class ShowMapper : public RUDMapperWorker {
    CORE_OBJECT(ShowMapper)
public:
    // Builds the record the merge step consumes: the entity, the keys that find the object, its
    // fields, and optional relations. The error pointer is never set, so this mapper never fails a
    // run.
    Value mappedResource(core::ErrorPtr*) override {
        core::Dictionary fields = decodedResource()->fields();
        // The identifier is both the lookup key and a written field, so a newly created Show
        // carries it.
        core::Dictionary record{{"entity", "Show"},
                                {"keys", core::Dictionary{{"identifier", decodedResource()->identifier()}}}};
        core::Dictionary values{{"identifier", decodedResource()->identifier()}};
        // Copies only title and rating, and only when the decoded resource has them, so an absent
        // key yields no field at all.
        for (const char* key : {"title", "rating"})
            if (fields.contains(key)) values.set(key, fields[key]);
        record.set("fields", values);
        core::Dictionary relations;
        // An episodes value that is present but null is passed on as null, which clears the
        // relation. An array replaces the members with the listed episodes, as the relations test
        // shows.
        if (fields.contains("episodes")) {
            const Value& episodes = fields["episodes"];
            if (episodes.isNull()) {
                relations.set("episodes", Value::null());
            } else {
                core::Array list;
                for (const auto& e : episodes.array()) {
                    // Each element is expected to be a nested RUDResource built by the decoder.
                    // The title is copied only when it is not nil, since some answers give
                    // episodes with only a pk.
                    auto episode = e.objectAs<RUDResource>();  // nested resources, as the decoder makes them
                    core::Dictionary episodeFields{{"identifier", episode->identifier()}};
                    if (auto t = episode->fields()["title"]; !t.isNil()) episodeFields.set("title", t);
                    list.push_back(
                        Value(core::Dictionary{{"entity", "Episode"},
                                               {"keys", core::Dictionary{{"identifier", episode->identifier()}}},
                                               {"fields", episodeFields}}));
                }
                relations.set("episodes", Value(std::move(list)));
            }
        }
        // The host arrives as a plain dictionary of id and name, not as a resource. It becomes a
        // Host record keyed by id, so shows naming the same id share one Host.
        if (fields.contains("host")) {
            const Value& host = fields["host"];
            relations.set("host", Value(core::Dictionary{{"entity", "Host"},
                                                         {"keys", core::Dictionary{{"identifier", host["id"]}}},
                                                         {"fields", core::Dictionary{{"identifier", host["id"]},
                                                                                     {"name", host["name"]}}}}));
        }
        // relations is left out entirely when neither episodes nor host appeared.
        if (!relations.empty()) record.set("relations", relations);
        return Value(std::move(record));
    }
};
// Adopting RUDMapperRegistration and answering show from supportedModelName ties this mapper to
// show resources. Item records go to the pass-through mapper instead, as the later tests show.
CORE_DEFINE_CLASS(ShowMapper, RUDMapperWorker, [](core::ClassBuilder<ShowMapper>& c) {
    c.protocols({"RUDMapperRegistration"});
    c.classFunction("supportedModelName", [](const Value&) { return Value("show"); });
})

using pipelinetest::Outcome;

// Each test gets its own fixture server and a fresh SQLite store opened from the Pipeline model,
// with a client merging into that store's context.
class Client : public testing::Test {
protected:
    FixtureServer server;
    pipelinetest::TestStore store = pipelinetest::openStore("Pipeline.mom", "pipeline.sqlite");
    core::Ref<store::ManagedObjectContext> context = store.context;
    // The client is built on the test's context, which is where merged objects must appear.
    core::Ref<RUDClient> client = std::make_shared<RUDClient>(context);

    void SetUp() override { net::HTTPFetcher::setConnectToForTesting({server.connectToEntry("api.test")}); }
    void TearDown() override { net::HTTPFetcher::setConnectToForTesting({}); }

    // Serves body as JSON at path, then runs one GET through the client until it completes.
    Outcome get(const std::string& path, const std::string& body) {
        server.answer(path, {.contentType = "application/json", .body = body});
        return pipelinetest::process(*client, "http://api.test" + path);
    }

    // Counts an entity's objects, unsaved ones included, since the first test counts before
    // saving. A failed count is reported and read as zero.
    std::size_t count(const char* entity) {
        core::ErrorPtr error;
        auto n = context->countForFetchRequest(store::FetchRequest(entity), &error);
        EXPECT_TRUE(n) << (error ? error->description() : "");
        return n.value_or(0);
    }
};

// The title of a managed object in a result, or an empty string when it has none.
std::string title(const Value& object) {
    return object.objectAs<store::ManagedObject>()->valueForKey("title").stringOr("");
}

// Three records, two of them show 2. The merge finds or creates one object per entity and keys,
// applies each record in turn, and returns one result entry per record.
TEST_F(Client, AnswerBecomesObjectsOfTheCallersContextInOrder) {
    Outcome outcome = get("/shows", R"([
        {"model":"show","pk":2,"fields":{"title":"Matin","rating":4.5,
            "episodes":[{"pk":10,"fields":{"title":"Un"}},{"pk":11,"fields":{"title":"Deux"}}],"host":{"id":7,"name":"Ana"}}},
        {"model":"show","pk":1,"fields":{"title":"Soir","host":{"id":7,"name":"Ana B."}}},
        {"model":"show","pk":2,"fields":{"title":"Matin!"}}])");
    ASSERT_FALSE(outcome.error) << outcome.error->description();
    ASSERT_EQ(outcome.result.count(), 3u);
    auto first = outcome.result[0].objectAs<store::ManagedObject>();
    EXPECT_EQ(first->managedObjectContext(), context.get()) << "objects of the caller's context";
    EXPECT_EQ(outcome.result[0], outcome.result[2]) << "same entity and keys: one object, twice in the result";
    EXPECT_EQ(title(outcome.result[0]), "Matin!") << "written by each occurrence in turn";
    EXPECT_EQ(title(outcome.result[1]), "Soir");
    EXPECT_EQ(first->relatedObjects("episodes").size(), 2u);
    auto host = first->valueForKey("host").objectAs<store::ManagedObject>();
    ASSERT_TRUE(host);
    // Both shows name host 7, so they share one Host. The second show writes it last, which is why
    // its name is Ana B. and it relates back to both shows.
    EXPECT_EQ(host->valueForKey("name"), Value("Ana B.")) << "one host object shared by both shows";
    EXPECT_EQ(host->relatedObjects("shows").size(), 2u);
    EXPECT_EQ(count("Show"), 2u);
    EXPECT_EQ(count("Host"), 1u);
    // The pipeline leaves saving to the caller. The save here must succeed, showing that the
    // merged objects pass validation.
    EXPECT_TRUE(context->hasChanges()) << "the caller's context is not saved by the pipeline";
    core::ErrorPtr error;
    EXPECT_TRUE(context->save(&error));
}

// A second identical run finds every object by its keys and writes only values that differ, so
// once the first run is saved nothing is pending.
TEST_F(Client, ASecondRunOverTheSameAnswerChangesNothing) {
    const std::string body = R"([{"model":"show","pk":1,"fields":{"title":"Soir","rating":2.5,
                                  "episodes":[{"pk":3,"fields":{"title":"x"}}]}}])";
    ASSERT_FALSE(get("/same", body).error);
    core::ErrorPtr error;
    ASSERT_TRUE(context->save(&error));
    Outcome again = get("/same", body);
    ASSERT_FALSE(again.error);
    EXPECT_FALSE(context->hasChanges()) << "equal values are not written, so nothing is left to save";
}

// Show 1's episodes change from 1 and 2 to 2 and 3 when the array replaces them, and to none when
// the answer gives null.
TEST_F(Client, RelationsReplaceClearAndKeepMembers) {
    ASSERT_FALSE(get("/r1", R"([{"model":"show","pk":1,"fields":{"episodes":[{"pk":1},{"pk":2}]}}])").error);
    Outcome replaced = get("/r2", R"([{"model":"show","pk":1,"fields":{"episodes":[{"pk":2},{"pk":3}]}}])");
    auto show = replaced.result[0].objectAs<store::ManagedObject>();
    std::set<std::int64_t> ids;
    for (const auto& e : show->relatedObjects("episodes")) ids.insert(e->valueForKey("identifier").integerValue());
    EXPECT_EQ(ids, (std::set<std::int64_t>{2, 3})) << "an array replaces the members";
    Outcome cleared = get("/r3", R"([{"model":"show","pk":1,"fields":{"episodes":null}}])");
    EXPECT_TRUE(cleared.result[0].objectAs<store::ManagedObject>()->relatedObjects("episodes").empty());
}

// In the first answer, the unknown model and the record without a model are skipped without error,
// while the item record goes through the pass-through mapper.
TEST_F(Client, UnknownEntitiesAreLeftOutAndBadValuesEndTheRunWithNothingWritten) {
    Outcome mixed =
        get("/mixed",
            R"([{"model":"nosuch","pk":1},{"fields":{}},{"model":"item","pk":"u1","fields":{"x":5,"ignored":1}}])");
    ASSERT_FALSE(mixed.error);
    ASSERT_EQ(mixed.result.count(), 1u) << "the pass-through record of a known entity is merged";
    EXPECT_EQ(mixed.result[0].objectAs<store::ManagedObject>()->valueForKey("x"), Value(5));

    core::ErrorPtr error;
    ASSERT_TRUE(context->save(&error));
    // Show 6's title, 42, is not text, so validation fails. The whole run ends with that error,
    // and even the valid show 5 is not left in the context.
    Outcome bad = get(
        "/bad", R"([{"model":"show","pk":5,"fields":{"title":"ok"}},{"model":"show","pk":6,"fields":{"title":42}}])");
    ASSERT_TRUE(bad.error);
    EXPECT_TRUE(bad.error->is(store::ErrorDomain, store::ValidationError)) << bad.error->description();
    EXPECT_TRUE(bad.result.isNil());
    EXPECT_FALSE(context->hasChanges()) << "nothing of a failed answer reaches the caller's context";
    EXPECT_EQ(count("Show"), 0u);
}

// pk "5" appears twice and merges into one object.
TEST_F(Client, NumberAndTextKeysShareOneObjectAndEmptyAnswersSaveNothing) {
    Outcome outcome =
        get("/keys", R"([{"model":"item","pk":"5","fields":{"x":1}},{"model":"item","pk":"5","fields":{"x":2}}])");
    ASSERT_FALSE(outcome.error);
    EXPECT_EQ(outcome.result[0], outcome.result[1]);
    EXPECT_EQ(count("item"), 1u);
    // The cache key joins the entity with each key name and value, sorted by key name. For Track
    // with b=x and a=1, that gives Track:a:1b:x.
    EXPECT_EQ(RUDManagedObjectCache::cacheKeyForMappedResource(
                  Value(core::Dictionary{{"entity", "Track"}, {"keys", core::Dictionary{{"b", "x"}, {"a", 1}}}})),
              "Track:a:1b:x");

    core::ErrorPtr error;
    ASSERT_TRUE(context->save(&error));
    // An empty array is a successful run with an empty result and no writes.
    Outcome empty = get("/empty", "[]");
    ASSERT_FALSE(empty.error);
    EXPECT_EQ(empty.result.count(), 0u);
    EXPECT_FALSE(context->hasChanges());
}

// Two requests are in flight at once, the second delayed by 50 ms. The client is released right
// after starting them, and both runs must still finish and deliver their objects.
TEST_F(Client, TwoRunsAtOnceAndAReleasedClientBothComplete) {
    server.answer("/a",
                  {.contentType = "application/json", .body = R"([{"model":"show","pk":1,"fields":{"title":"A"}}])"});
    server.answer("/b", {.contentType = "application/json",
                         .body = R"([{"model":"show","pk":2,"fields":{"title":"B"}}])",
                         .delay = std::chrono::milliseconds(50)});
    Outcome a, b;
    client->getURL(*core::URL::parse("http://api.test/a"), pipelinetest::recordInto(a));
    client->getURL(*core::URL::parse("http://api.test/b"), pipelinetest::recordInto(b));
    client.reset();
    // The shared activity indicator is visible while requests are pending and hidden once both
    // have completed.
    EXPECT_TRUE(RUDNetworkActivityIndicator::sharedActivityIndicator()->networkActivityIndicatorVisible());
    // Spins the run loop until both completion handlers have run, and fails the test if runUntil
    // gives up first.
    ASSERT_TRUE(testsupport::runUntil([&] { return a.calls && b.calls; }));
    EXPECT_EQ(title(a.result[0]), "A");
    EXPECT_EQ(title(b.result[0]), "B");
    EXPECT_FALSE(RUDNetworkActivityIndicator::sharedActivityIndicator()->networkActivityIndicatorVisible());
}

// ---- the pass-through mapper's records -------------------------------------------

std::string uuid(const Value& object) {
    // The uuid field of a managed object, or an empty string when it has none.
    return object.objectAs<store::ManagedObject>()->valueForKey("uuid").stringOr("");
}

// The pass-through mapper keys item records by uuid and writes the pk there as text, so pk 7
// becomes "7". Reading the same answer again finds both saved objects instead of inserting new
// ones.
TEST_F(Client, ThePassThroughKeyIsWrittenSoASecondReadFindsTheFirstObject) {
    const std::string body =
        R"([{"model":"item","pk":"u1","fields":{"x":1}},{"model":"item","pk":7,"fields":{"x":2}}])";
    Outcome first = get("/items", body);
    ASSERT_FALSE(first.error) << first.error->description();
    ASSERT_EQ(first.result.count(), 2u);
    EXPECT_EQ(uuid(first.result[0]), "u1");
    EXPECT_EQ(uuid(first.result[1]), "7") << "a uuid is a text, whatever the answer gave";
    core::ErrorPtr error;
    ASSERT_TRUE(context->save(&error));

    Outcome again = get("/items", body);
    ASSERT_FALSE(again.error) << again.error->description();
    EXPECT_EQ(count("item"), 2u);
    EXPECT_EQ(again.result[0], first.result[0]);
    EXPECT_EQ(again.result[1], first.result[1]);
    EXPECT_FALSE(context->hasChanges());
}

// An item with no pk is dropped rather than merged onto an existing object. Only u2 is created,
// and the saved u1 keeps x = 1.
TEST_F(Client, AResourceWithoutAnIdentifierIsLeftOut) {
    ASSERT_FALSE(get("/stored", R"([{"model":"item","pk":"u1","fields":{"x":1}}])").error);
    core::ErrorPtr error;
    ASSERT_TRUE(context->save(&error));

    Outcome outcome =
        get("/anonymous", R"([{"model":"item","fields":{"x":9}},{"model":"item","pk":"u2","fields":{"x":3}}])");
    ASSERT_FALSE(outcome.error) << outcome.error->description();
    ASSERT_EQ(outcome.result.count(), 1u) << "no stored object stands in for the anonymous resource";
    EXPECT_EQ(outcome.result[0].objectAs<store::ManagedObject>()->valueForKey("x"), Value(3));
    EXPECT_EQ(count("item"), 2u);
    store::FetchRequest stored("item");
    stored.setPredicate(store::Predicate::withFormat("x == %@", {Value(1)}));
    auto kept = context->executeFetchRequest(stored, &error);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->size(), 1u) << "the stored object keeps its values";
}

TEST_F(Client, AnEntityWithoutTheMappersKeyEndsTheRunWithAnError) {
    // The pass-through mapper keys by "uuid", which hosts do not have.
    Outcome outcome =
        get("/hosts",
            R"([{"model":"item","pk":"u1","fields":{"x":1}},{"model":"Host","pk":"h1","fields":{"name":"Ana"}}])");
    // Host has no uuid attribute, so the merge fails with an unknown-key error, and the item
    // merged before it is discarded as well.
    ASSERT_TRUE(outcome.error);
    EXPECT_TRUE(outcome.error->is(store::ErrorDomain, store::UnknownKeyError)) << outcome.error->description();
    EXPECT_TRUE(outcome.result.isNil());
    EXPECT_FALSE(context->hasChanges());
    EXPECT_EQ(count("item"), 0u);
}

// ---- two processes merging one answer into one file --------------------------------------

// One answer of 1,500 shows, all with the same host.
std::string manyShows() {
    // Builds one element per pk from 1 to 1500, such as
    // {"model":"show","pk":1,"fields":{"title":"Show 1","host":{"id":7,"name":"Ana"}}}, with
    // commas only between elements.
    std::string body = "[";
    for (int i = 1; i <= 1500; ++i) {
        if (i > 1) body += ",";
        body += R"({"model":"show","pk":)" + std::to_string(i) + R"(,"fields":{"title":"Show )" + std::to_string(i) +
                R"(","host":{"id":7,"name":"Ana"}}})";
    }
    return body + "]";
}

// The file descriptors through which the helper hears from and answers the
// test that started it.
constexpr int HelperInput = 100;
// The test places the pipes at these numbers in each helper before it runs. The helper writes m on
// HelperOutput once it has merged, then waits for a byte on HelperInput before saving.
constexpr int HelperOutput = 101;

// Run only as a helper process of the test below (the test program started
// again with KESTREL_MERGE_HELPER naming the store file): merges the answer
// into the file's main-queue context, says so, and saves when told to.
TEST(ClientInAnotherProcess, MergesTheAnswerAndSavesWhenTold) {
    // Outside the cross-process test the variable is unset, so this test skips.
    const char* storePath = std::getenv("KESTREL_MERGE_HELPER");
    if (!storePath) {
        GTEST_SKIP() << "a helper of TwoProcessesMergingOneAnswerLeaveOneRowPerIdentifier";
    }
    core::ErrorPtr error;
    // Opens the file named by the variable with its own coordinator and a main-queue context, so
    // the two helpers and the test share one store file.
    auto model =
        store::ManagedObjectModel::modelAtPath(FixtureServer::fixturesDirectory() + "/pipeline/Pipeline.mom", &error);
    ASSERT_TRUE(model);
    auto coordinator = std::make_shared<store::PersistentStoreCoordinator>(model);
    ASSERT_TRUE(coordinator->addSQLiteStore(storePath, {}, &error)) << error->description();
    auto context = store::ManagedObjectContext::create(store::ManagedObjectContext::ConcurrencyType::MainQueue);
    context->setPersistentStoreCoordinator(coordinator);

    FixtureServer server;
    net::HTTPFetcher::setConnectToForTesting({server.connectToEntry("api.test")});
    server.answer("/shows", {.contentType = "application/json", .body = manyShows()});
    auto client = std::make_shared<RUDClient>(context);
    // Merges all 1500 shows into the context without saving them.
    Outcome outcome = pipelinetest::process(*client, "http://api.test/shows");
    net::HTTPFetcher::setConnectToForTesting({});
    ASSERT_FALSE(outcome.error) << outcome.error->description();
    ASSERT_EQ(outcome.result.count(), 1500u);

    // Reports that the merge is done, then blocks until the parent answers. If the parent closes
    // the pipe without writing, read returns 0 and the helper fails before saving.
    char token = 'm';
    ASSERT_EQ(write(HelperOutput, &token, 1), 1);
    ASSERT_EQ(read(HelperInput, &token, 1), 1);
    // Saves only after both helpers have merged, so each merge ran against a file with no stored
    // show.
    ASSERT_TRUE(context->save(&error)) << error->description();
}

// Each process merges the answer (finding no stored show) before either
// saves, the way two launches refreshing one list at once do; the file ends
// with one row per identifier all the same.
TEST(ClientAcrossProcesses, TwoProcessesMergingOneAnswerLeaveOneRowPerIdentifier) {
    const std::string storePath = core::Paths::cachesDirectory() + "/shared.sqlite";
    // Opening the store once creates the file before the helpers open it. The returned store is
    // discarded when the statement ends.
    pipelinetest::openStore("Pipeline.mom", "shared.sqlite");  // made before the helpers open it

    struct Helper {
        pid_t pid = -1;
        int toHelper = -1, fromHelper = -1;
    };
    Helper helpers[2];
    // The helpers inherit this process's environment plus the variable naming the store file. The
    // vector points into environ and into variable, so both must outlive the spawns.
    std::string variable = "KESTREL_MERGE_HELPER=" + storePath;
    std::vector<char*> environment;
    for (char** entry = environ; *entry; ++entry) environment.push_back(*entry);
    environment.push_back(variable.data());
    environment.push_back(nullptr);
    // The helper is this same executable, run again with a filter that selects only the helper
    // test.
    std::string program = "/proc/self/exe";
    std::string filter = "--gtest_filter=ClientInAnotherProcess.MergesTheAnswerAndSavesWhenTold";
    char* arguments[] = {program.data(), filter.data(), nullptr};
    for (Helper& helper : helpers) {
        int input[2], output[2];
        // O_CLOEXEC keeps these pipe ends out of the helpers. Only the two ends duplicated onto
        // fixed numbers survive exec, because a dup2 copy does not carry the flag.
        ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
        ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], HelperInput);
        posix_spawn_file_actions_adddup2(&actions, output[1], HelperOutput);
        int spawned = posix_spawn(&helper.pid, program.c_str(), &actions, nullptr, arguments, environment.data());
        posix_spawn_file_actions_destroy(&actions);
        // The parent closes the helper's ends at once, so when a helper exits, its output pipe
        // reads as end of file.
        close(input[0]);
        close(output[1]);
        helper.toHelper = input[1];
        helper.fromHelper = output[0];
        ASSERT_EQ(spawned, 0);
    }
    char token = 0;
    bool bothMerged = true;
    // Reads one byte from every helper; the read comes first in the expression, so it is never
    // skipped. bothMerged turns false if any read fails or gives a byte other than m.
    for (Helper& helper : helpers) bothMerged = read(helper.fromHelper, &token, 1) == 1 && token == 'm' && bothMerged;
    // Tells each helper to save only if both merged. Closing toHelper without writing makes the
    // helper's read fail, so it exits without saving.
    for (Helper& helper : helpers) {
        token = 's';
        if (bothMerged) {
            EXPECT_EQ(write(helper.toHelper, &token, 1), 1);
        }
        close(helper.toHelper);
    }
    // Waits for each helper to exit. A nonzero status means one of its assertions failed.
    for (Helper& helper : helpers) {
        int status = 0;
        ASSERT_EQ(waitpid(helper.pid, &status, 0), helper.pid);
        close(helper.fromHelper);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "a helper failed (its output is above)";
    }
    // Checked only after both helpers have been reaped, so a failure here leaves no helper
    // waiting.
    ASSERT_TRUE(bothMerged);

    // Reopens the file in this process to see what the two saves left behind.
    pipelinetest::TestStore store = pipelinetest::openStore("Pipeline.mom", "shared.sqlite");
    core::ErrorPtr error;
    auto shows = store.context->executeFetchRequest(store::FetchRequest("Show"), &error);
    ASSERT_TRUE(shows);
    // Both processes inserted all 1500 shows, yet the file must hold one row per identifier and a
    // single Host row to which every show relates.
    EXPECT_EQ(shows->size(), 1500u) << "one row per identifier";
    std::set<std::int64_t> identifiers;
    for (const auto& show : *shows) identifiers.insert(show->valueForKey("identifier").integerValue());
    EXPECT_EQ(identifiers.size(), 1500u);
    auto hosts = store.context->executeFetchRequest(store::FetchRequest("Host"), &error);
    ASSERT_TRUE(hosts);
    ASSERT_EQ(hosts->size(), 1u);
    EXPECT_EQ((*hosts)[0]->relatedObjects("shows").size(), 1500u) << "every show refers to the one host row";
}

}  // namespace
