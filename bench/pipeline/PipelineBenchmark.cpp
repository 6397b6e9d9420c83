// Records per second through the whole pipeline (fetch over loopback, parse,
// decode, map, merge into a fresh store), beside the limit measured in the
// same run: simdjson's parse of the same bytes plus a plain SQLite insert of
// the same rows with one prepared statement in one transaction. Then a second
// run over the same answer, which must save nothing.
#include <simdjson.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "libs/pipeline/RUDClient.h"
#include "libs/pipeline/map/RUDMapperWorker.h"
#include "platform/core/RunLoop.h"
#include "platform/net/HTTPFetcher.h"
#include "platform/store/ManagedObjectModel.h"
#include "platform/store/PersistentStoreCoordinator.h"
#include "tests/support/FixtureServer.h"

namespace {

constexpr int kRecords = 5000;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The pass-through record, with the nested owner as a relation.
class BenchRecordMapper : public RUDMapperWorker {
    CORE_OBJECT(BenchRecordMapper)
public:
    core::Value mappedResource(core::ErrorPtr*) override {
        const auto& resource = decodedResource();
        core::Dictionary fields = resource->fields();
        core::Value owner = fields["owner"];
        fields.remove(core::Value("owner"));
        fields.set("uuid", resource->identifier());
        core::Dictionary record{{"entity", "record"},
                                {"keys", core::Dictionary{{"uuid", resource->identifier()}}},
                                {"fields", fields}};
        if (auto nested = owner.objectAs<RUDResource>()) {
            core::Dictionary ownerFields = nested->fields();
            ownerFields.set("uuid", nested->identifier());
            record.set("relations", core::Dictionary{{"owner", core::Dictionary{{"entity", "owner"},
                                                                                {"keys", core::Dictionary{{"uuid", nested->identifier()}}},
                                                                                {"fields", ownerFields}}}});
        }
        return core::Value(std::move(record));
    }
};
CORE_DEFINE_CLASS(BenchRecordMapper, RUDMapperWorker, [](core::ClassBuilder<BenchRecordMapper>& c) {
    c.protocols({"RUDMapperRegistration"});
    c.classFunction("supportedModelName", [](const core::Value&) { return core::Value("record"); });
})

std::string makeAnswer() {
    std::string out = "[";
    char buf[1024];
    for (int i = 0; i < kRecords; ++i) {
        std::snprintf(buf, sizeof buf,
                      "%s{\"model\":\"record\",\"pk\":%d,\"fields\":{\"title\":\"Titre num\\u00e9ro %d\","
                      "\"subtitle\":\"Sous-titre %d\",\"summary\":\"Un r\\u00e9sum\\u00e9 assez long pour ressembler "
                      "\\u00e0 un vrai chap\\u00f4 d'article, num\\u00e9ro %d.\",\"author\":\"Auteur %d\","
                      "\"url\":\"https://media.test/images/%d.jpg\",\"views\":%d,\"score\":%d.5,\"published\":%s,"
                      "\"position\":%d,\"owner\":{\"model\":\"owner\",\"pk\":%d,\"fields\":{\"name\":\"Owner %d\"}}}}",
                      i ? "," : "", i, i, i, i, i % 97, i, i * 7, i % 10, i % 2 ? "true" : "false", i, i % 50, i % 50);
        out += buf;
    }
    out += "]";
    return out;
}

// The limit: simdjson's own parse plus one prepared insert per row in one transaction.
double baselineSeconds(const std::string& body, const std::string& path) {
    auto start = Clock::now();
    simdjson::dom::parser parser;
    simdjson::dom::element doc = parser.parse(body);
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
    sqlite3_exec(db,
                 "CREATE TABLE owner (id INTEGER PRIMARY KEY, name TEXT);"
                 "CREATE TABLE record (uuid INTEGER PRIMARY KEY, title TEXT, subtitle TEXT, summary TEXT, author TEXT,"
                 " url TEXT, views INTEGER, score REAL, published INTEGER, position INTEGER, owner INTEGER)",
                 nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* owner = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO record VALUES (?,?,?,?,?,?,?,?,?,?,?)", -1, &insert, nullptr);
    sqlite3_prepare_v2(db, "INSERT OR IGNORE INTO owner VALUES (?,?)", -1, &owner, nullptr);
    for (simdjson::dom::element item : doc.get_array()) {
        simdjson::dom::element f = item["fields"];
        int64_t ownerId = f["owner"]["pk"].get_int64();
        std::string_view ownerName = f["owner"]["fields"]["name"].get_string();
        sqlite3_bind_int64(owner, 1, ownerId);
        sqlite3_bind_text(owner, 2, ownerName.data(), static_cast<int>(ownerName.size()), SQLITE_TRANSIENT);
        sqlite3_step(owner);
        sqlite3_reset(owner);
        sqlite3_bind_int64(insert, 1, item["pk"].get_int64());
        int column = 2;
        for (const char* key : {"title", "subtitle", "summary", "author", "url"}) {
            std::string_view s = f[key].get_string();
            sqlite3_bind_text(insert, column++, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        }
        sqlite3_bind_int64(insert, column++, f["views"].get_int64());
        sqlite3_bind_double(insert, column++, f["score"].get_double());
        sqlite3_bind_int(insert, column++, f["published"].get_bool() ? 1 : 0);
        sqlite3_bind_int64(insert, column++, f["position"].get_int64());
        sqlite3_bind_int64(insert, column++, ownerId);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(insert);
    sqlite3_finalize(owner);
    sqlite3_close(db);
    return secondsSince(start);
}

}  // namespace

int main() {
    core::RunLoop::main();  // this thread is the main thread
    std::string dir = (std::filesystem::temp_directory_path() / ("kestrel-pipeline-bench-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);

    std::string body = makeAnswer();
    testsupport::FixtureServer server(dir);
    server.answer("/records", {.contentType = "application/json", .body = body});
    net::HTTPFetcher::setConnectTo({server.connectToEntry("bench.test")});

    core::ErrorPtr error;
    auto model = store::ManagedObjectModel::modelAtPath(KESTREL_BENCH_MODEL, &error);
    auto coordinator = std::make_shared<store::PersistentStoreCoordinator>(model);
    if (!model || !coordinator->addSQLiteStore(dir + "/bench.sqlite", {}, &error)) {
        std::fprintf(stderr, "cannot open the store: %s\n", error ? error->description().c_str() : "?");
        return 1;
    }
    auto context = store::ManagedObjectContext::create(store::ManagedObjectContext::ConcurrencyType::MainQueue);
    context->setPersistentStoreCoordinator(coordinator);
    auto client = std::make_shared<RUDClient>(context);

    auto runOnce = [&](std::size_t& objects) {
        bool done = false;
        core::ErrorPtr runError;
        auto start = Clock::now();
        client->getURL(*core::URL::parse("http://bench.test/records"), [&](const core::Value& result, core::ErrorPtr e) {
            objects = result.count();
            runError = e;
            done = true;
        });
        core::RunLoop::main().runUntil([&] { return done; }, 120);
        if (runError) std::fprintf(stderr, "run failed: %s\n", runError->description().c_str());
        return secondsSince(start);
    };

    std::size_t objects = 0;
    double first = runOnce(objects);
    auto saveStart = Clock::now();
    context->save(&error);
    double save = secondsSince(saveStart);
    double baseline = baselineSeconds(body, dir + "/baseline.sqlite");

    std::size_t again = 0;
    double second = runOnce(again);
    bool savedNothing = !context->hasChanges();

    double pipeline = first + save;
    std::printf("pipeline: %d records (%.1f MB) in %.3f s (run %.3f s + store save %.3f s): %.0f records/s\n", kRecords,
                body.size() / 1e6, pipeline, first, save, kRecords / pipeline);
    std::printf("limit: simdjson parse + plain SQLite insert in %.3f s: %.0f records/s\n", baseline, kRecords / baseline);
    std::printf("ratio: %.2fx (aim: at most 4x)\n", pipeline / baseline);
    std::printf("second run over the same answer: %.3f s, %zu objects, saved nothing: %s\n", second, again,
                savedNothing ? "yes" : "NO");
    std::filesystem::remove_all(dir);
    return objects == static_cast<std::size_t>(kRecords) && savedNothing ? 0 : 1;
}
