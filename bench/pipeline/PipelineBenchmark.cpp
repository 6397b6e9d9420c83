// The pipeline against its limit, for answers of several sizes: each size
// runs in a fresh process of its own (so that its memory counters start from
// nothing), which serves the answer on loopback and runs it through the whole
// pipeline (fetch, parse, decode, map, merge into a fresh store, then the
// caller's save). Beside it, the limit measured in the same process:
// simdjson's parse of the same bytes plus a plain SQLite insert of the same
// rows with one prepared statement in one transaction. Then a second run over
// the same answer, which must save nothing.
//
//   pipeline_bench                  1,000, 5,000, 20,000 and 50,000 records
//                                   (each five times: medians of the times)
//   pipeline_bench 5000 20000       the sizes given
//
// Peak memory is the process's peak resident size (VmHWM, reset through
// /proc/self/clear_refs before the run) less its resident size just before
// the run: what the run added at its worst, the store's page cache included.
#include <simdjson.h>
#include <sqlite3.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "libs/pipeline/RUDClient.h"
#include "libs/pipeline/map/RUDMapperWorker.h"
#include "platform/core/formats/CurlLibrary.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/net/HTTPFetcher.h"
#include "platform/store/ManagedObjectModel.h"
#include "platform/store/PersistentStoreCoordinator.h"
#include "tests/support/FixtureServer.h"
#include "platform/core/files/Paths.h"
#include "platform/core/threads/ProgramEnd.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The records' keys and names, made once and shared by every record.
const core::Value kEntity("entity"), kKeys("keys"), kFields("fields"), kRelations("relations"), kUUID("uuid"),
    kOwner("owner"), kRecordEntity("record"), kOwnerEntity("owner");

// {"entity", "keys": {"uuid"}, "fields" (with "uuid")} of a resource. Its
// fields are taken over, not copied (the mapper holds the resource alone), and
// `leftOut` is moved out of them into `left`.
core::Dictionary recordOf(const core::Ref<RUDResource>& resource, const core::Value& entity, const core::Value& leftOut,
                          core::Value* left) {
    core::Value identifier = resource->identifier();
    core::Value taken = RUDMapperWorker::takeFields(resource);
    core::Dictionary& fields = taken.mutableDictionary();
    if (std::size_t at = leftOut.isNil() ? core::Dictionary::npos : fields.find(leftOut);
        at != core::Dictionary::npos) {
        *left = std::move(fields.mutableValueAt(at));
        fields.remove(leftOut);
    }
    fields.set(kUUID, identifier);
    core::Dictionary keys;
    keys.appendUnchecked(kUUID, std::move(identifier));
    core::Dictionary record;
    record.reserve(leftOut.isNil() ? 3 : 4);  // room for the relations only where there may be some
    record.appendUnchecked(kEntity, entity);
    record.appendUnchecked(kKeys, core::Value(std::move(keys)));
    record.appendUnchecked(kFields, std::move(taken));
    return record;
}

// The pass-through record, with the nested owner as a relation.
class BenchRecordMapper : public RUDMapperWorker {
    CORE_OBJECT(BenchRecordMapper)
public:
    core::Value mappedResource(core::ErrorPtr*) override {
        core::Value owner, none;
        core::Dictionary record = recordOf(decodedResource(), kRecordEntity, kOwner, &owner);
        if (auto nested = owner.objectAs<RUDResource>()) {
            owner = core::Value();  // the nested resource is this mapper's alone, unless other items share it
            // An owner that other items share is mapped once per run.
            core::Value ownerRecord = recordForNestedResource(nested, [&none](const core::Ref<RUDResource>& r) {
                return core::Value(recordOf(r, kOwnerEntity, core::Value(), &none));
            });
            core::Dictionary relations;
            relations.appendUnchecked(kOwner, std::move(ownerRecord));
            record.appendUnchecked(kRelations, core::Value(std::move(relations)));
        }
        return core::Value(std::move(record));
    }
};
CORE_DEFINE_CLASS(BenchRecordMapper, RUDMapperWorker, [](core::ClassBuilder<BenchRecordMapper>& c) {
    c.protocols({"RUDMapperRegistration"});
    c.classFunction("supportedModelName", [](const core::Value&) { return core::Value("record"); });
})

// The store's own cache: the SQLite page cache of its one connection (the
// store sets "PRAGMA cache_size=-8192", 8 MiB), which a run may fill.
constexpr double kStoreCacheBytes = 8.0 * 1024 * 1024;

// A figure of /proc/self/status ("VmRSS", "VmHWM"), in bytes.
double statusBytes(const char* name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    std::size_t length = std::char_traits<char>::length(name);
    while (std::getline(status, line)) {
        if (line.compare(0, length, name) == 0 && line.size() > length && line[length] == ':')
            return std::strtod(line.c_str() + length + 1, nullptr) * 1024;
    }
    return 0;
}

// Starts the peak resident size afresh from the current one.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

std::string makeAnswer(int records) {
    std::string out = "[";
    char buf[1024];
    for (int i = 0; i < records; ++i) {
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

// One size, in this process: prints one line of figures for the parent.
int runSize(int records) {
    core::RunLoop::main();  // this thread is the main thread
    // The HTTP library is loaded before anything is measured, as the
    // programs load it at their start: its mapping and relocation (some
    // 4 MB of the process and a few milliseconds) are the process's, not
    // the run's.
    core::loadCurl();
    std::string dir =
        (std::filesystem::temp_directory_path() / ("kestrel-pipeline-bench-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);

    std::string body = makeAnswer(records);
    testsupport::FixtureServer server(dir);
    server.answer("/records", {.contentType = "application/json", .body = body});
    net::HTTPFetcher::setConnectToForTesting({server.connectToEntry("bench.test")});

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
        client->getURL(*core::URL::parse("http://bench.test/records"),
                       [&](const core::Value& result, core::ErrorPtr e) {
                           objects = result.count();
                           runError = e;
                           done = true;
                       });
        core::RunLoop::main().runUntil([&] { return done; }, 120);
        if (runError) std::fprintf(stderr, "run failed: %s\n", runError->description().c_str());
        return secondsSince(start);
    };

    std::size_t objects = 0;
    double before = statusBytes("VmRSS");
    resetPeak();
    double first = runOnce(objects);
    auto saveStart = Clock::now();
    context->save(&error);
    double save = secondsSince(saveStart);
    double peak = statusBytes("VmHWM") - before;
    double baseline = baselineSeconds(body, dir + "/baseline.sqlite");

    std::size_t again = 0;
    before = statusBytes("VmRSS");
    resetPeak();
    double second = runOnce(again);
    double secondPeak = statusBytes("VmHWM") - before;
    bool savedNothing = !context->hasChanges();

    std::printf("%d %zu %.4f %.4f %.4f %.0f %.4f %.0f %zu %d\n", records, body.size(), first, save, baseline, peak,
                second, secondPeak, objects, savedNothing ? 1 : 0);
    core::ProgramEnd::end();  // the writes done and the queues stopped before the folder goes
    std::filesystem::remove_all(dir);
    return objects == static_cast<std::size_t>(records) && again == objects && savedNothing ? 0 : 1;
}

// Five processes per size: the second run against the first at 50,000
// records spread from 0.38 to 0.53 over single processes on a loaded
// machine, and a median of three still crossed 0.5 now and then.
constexpr int kRepeats = 5;

struct Figures {
    int records = 0;
    double bytes = 0, first = 0, save = 0, limit = 0, peak = 0, second = 0, secondPeak = 0;
    std::size_t objects = 0;
    int savedNothing = 0;
};

}  // namespace

int main(int argc, char** argv) {
    core::Paths::setApplicationFolderName("pipeline_bench");
    core::ProgramEnd programEnd;
    if (argc == 3 && std::string(argv[1]) == "--one") return runSize(std::atoi(argv[2]));

    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {1000, 5000, 20000, 50000};

    std::printf(
        "records  answer    run    save   total   limit  ratio   peak  peak/answer  second  2nd/1st  "
        "2nd us/rec\n");
    bool allWell = true, goal = true;
    std::vector<Figures> rows;
    for (int records : sizes) {
        // Each size runs kRepeats times, each in a fresh process; the row
        // shows the median of each time and the largest peak, so that one
        // run disturbed by the rest of a busy machine does not decide it.
        std::vector<Figures> tries;
        for (int attempt = 0; attempt < kRepeats; ++attempt) {
            std::string command = "'" + std::string(argv[0]) + "' --one " + std::to_string(records);
            FILE* child = popen(command.c_str(), "r");
            Figures t;
            int fields =
                child ? std::fscanf(child, "%d %lf %lf %lf %lf %lf %lf %lf %zu %d", &t.records, &t.bytes, &t.first,
                                    &t.save, &t.limit, &t.peak, &t.second, &t.secondPeak, &t.objects, &t.savedNothing)
                      : 0;
            int status = child ? pclose(child) : -1;
            if (fields != 10 || status != 0) {
                std::printf("%7d  failed (exit status %d, %d figures)\n", records, status, fields);
                allWell = false;
                break;
            }
            tries.push_back(t);
        }
        if (static_cast<int>(tries.size()) != kRepeats) continue;
        Figures f = tries.front();
        auto median = [&tries](double Figures::*field) {
            std::vector<double> values;
            for (const auto& t : tries) values.push_back(t.*field);
            std::sort(values.begin(), values.end());
            return values[values.size() / 2];
        };
        auto largest = [&tries](double Figures::*field) {
            double most = 0;
            for (const auto& t : tries) most = std::max(most, t.*field);
            return most;
        };
        f.first = median(&Figures::first);
        f.save = median(&Figures::save);
        f.limit = median(&Figures::limit);
        f.second = median(&Figures::second);
        f.peak = largest(&Figures::peak);
        f.secondPeak = largest(&Figures::secondPeak);
        double total = f.first + f.save;
        std::printf("%7d  %4.1f MB  %5.3f  %5.3f  %5.3f  %5.3f  %4.1fx  %4.0f MB  %5.1fx  %5.3f  %5.2f  %6.1f\n",
                    f.records, f.bytes / 1e6, f.first, f.save, total, f.limit, total / f.limit, f.peak / 1e6,
                    f.peak / f.bytes, f.second, f.second / total, f.second / f.records * 1e6);
        goal = goal && total / f.limit <= 3 && f.peak <= 4 * f.bytes + kStoreCacheBytes && f.second <= total / 2;
        rows.push_back(f);
    }
    std::printf("(times: the median of %d runs, each in a fresh process; peaks: the largest)\n", kRepeats);
    std::printf(
        "run: fetch to merged objects; save: the caller's save; limit: simdjson parse + plain SQLite insert;\n"
        "peak: the most the first run and save added to the resident size; second: the same answer again\n"
        "(saves nothing; its peak is below).\n");
    for (const auto& f : rows) std::printf("  %d records: second run's peak %.0f MB\n", f.records, f.secondPeak / 1e6);
    // One line per figure: the figure, its reference measured in the same
    // process, their ratio, the aim and whether it is met.
    for (const auto& f : rows) {
        double total = f.first + f.save, ratio = total / f.limit, again = f.second / total;
        std::printf(
            "%d records, run and save: %.3f s; reference (simdjson parse + SQLite insert): %.3f s; ratio %.2f; "
            "aim: at most 3: %s\n",
            f.records, total, f.limit, ratio, ratio <= 3 ? "met" : "NOT met");
        std::printf(
            "%d records, second run: %.3f s; reference (the first run and save): %.3f s; ratio %.2f; "
            "aim: at most 0.5: %s\n",
            f.records, f.second, total, again, again <= 0.5 ? "met" : "NOT met");
    }
    std::printf("goal (ratio <= 3x, peak <= 4x the answer + %.0f MB store cache, second <= half the first): %s\n",
                kStoreCacheBytes / 1e6, goal && allWell ? "met" : "NOT met");
    return allWell ? 0 : 1;
}
