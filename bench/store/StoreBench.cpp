// The object store's figures, from one run:
//
// - importing 20,000 articles (8 attributes and a to-one thema) through a
//   child context save then a root save, beside a plain SQLite insert of the
//   same rows with one prepared statement in one transaction; the ratio is
//   the figure (aim: at most 3x);
// - fetching by "identifier IN %@" with 1,000 values and by "thema == %@"
//   sorted by date, from the 20,000 (aim: under 5 ms each), with the query
//   plans SQLite chooses for them;
// - the root save of 50,000 new articles whose permanent IDs were taken
//   beforehand (what the caller's save after a large merge does), beside the
//   plain insert of the same rows, with the memory the save adds to the
//   process at its peak against the size of the rows' text.

#include <sqlite3.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/store/ManagedObjectContext.h"
#include "platform/store/ManagedObjectModel.h"
#include "platform/store/PersistentStoreCoordinator.h"
#include "platform/core/files/Paths.h"
#include "platform/core/threads/ProgramEnd.h"

namespace {

constexpr int ObjectCount = 20000;
constexpr int ThemaCount = 10;
constexpr int InCount = 1000;
constexpr int FetchRounds = 15;
constexpr int ImportRounds = 3;
constexpr int LargeSaveCount = 50000;

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Row {
    std::int64_t identifier;
    std::string title, abstract, publishedBy, link;
    double date;
    std::int64_t shares;
    bool read;
    int thema;
};

std::vector<Row> makeRows(int count) {
    std::vector<Row> rows;
    std::mt19937 random(42);
    for (int i = 0; i < count; ++i) {
        rows.push_back({100000 + i, "Article number " + std::to_string(i),
                        "A lead paragraph of some length for article " + std::to_string(i),
                        "author" + std::to_string(i % 37), "https://news.example/articles/" + std::to_string(i),
                        1.7e9 + double(random() % 10000000), std::int64_t(random() % 1000), i % 3 == 0,
                        i % ThemaCount});
    }
    return rows;
}

// A new article of `context` with the row's values, in `thema`.
void insertArticle(store::ManagedObjectContext& context, const Row& r, const core::Ref<store::ManagedObject>& thema) {
    auto a = context.insertNewObject("Article");
    a->setValueForKey(core::Value(r.identifier), "identifier");
    a->setValueForKey(core::Value(r.title), "title");
    a->setValueForKey(core::Value(r.abstract), "abstract");
    a->setValueForKey(core::Value(r.publishedBy), "publishedBy");
    a->setValueForKey(core::Value(core::Date{r.date}), "publishedDate");
    a->setValueForKey(core::Value(r.link), "linkURLString");
    a->setValueForKey(core::Value(r.shares), "shareCount");
    a->setValueForKey(core::Value(r.read), "read");
    a->setValueForKey(core::Value(thema), "thema");
}

void check(bool ok, const char* what, const core::ErrorPtr& error = nullptr) {
    if (ok) return;
    std::fprintf(stderr, "%s failed: %s\n", what, error ? error->localizedDescription().c_str() : "");
    std::exit(1);
}

// A figure of /proc/self/status in bytes (VmRSS, VmHWM).
double statusBytes(const char* name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    std::size_t length = std::char_traits<char>::length(name);
    while (std::getline(status, line))
        if (line.compare(0, length, name) == 0 && line.size() > length && line[length] == ':')
            return std::strtod(line.c_str() + length + 1, nullptr) * 1024;
    return 0;
}

// Lets VmHWM start again from the present resident size.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The same rows written the plainest way: one statement, one transaction.
double plainInsert(const std::string& path, const std::vector<Row>& rows) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
    sqlite3_exec(
        db,
        "CREATE TABLE Article (pk INTEGER PRIMARY KEY, identifier INTEGER, title TEXT, abstract TEXT, "
        "publishedBy TEXT, publishedDate REAL, linkURLString TEXT, shareCount INTEGER, read INTEGER, thema INTEGER);"
        "CREATE INDEX Article_identifier ON Article(identifier); CREATE INDEX Article_thema ON Article(thema);",
        nullptr, nullptr, nullptr);
    auto start = Clock::now();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(
        db,
        "INSERT INTO Article (pk, identifier, title, abstract, publishedBy, publishedDate, linkURLString, "
        "shareCount, read, thema) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        -1, &s, nullptr);
    std::int64_t pk = 1;
    for (const Row& r : rows) {
        sqlite3_bind_int64(s, 1, pk++);
        sqlite3_bind_int64(s, 2, r.identifier);
        sqlite3_bind_text(s, 3, r.title.c_str(), int(r.title.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 4, r.abstract.c_str(), int(r.abstract.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 5, r.publishedBy.c_str(), int(r.publishedBy.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(s, 6, r.date);
        sqlite3_bind_text(s, 7, r.link.c_str(), int(r.link.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(s, 8, r.shares);
        sqlite3_bind_int(s, 9, r.read);
        sqlite3_bind_int(s, 10, r.thema + 1);
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    double ms = millisecondsSince(start);
    sqlite3_close(db);
    return ms;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The root save of many new objects, first in the process so that the
// memory it adds is not hidden by pages an earlier part freed: the objects
// and their permanent IDs are made first, so that only the save is timed and
// measured.
void largeSave(const std::filesystem::path& dir, const std::shared_ptr<const store::ManagedObjectModel>& model) {
    core::ErrorPtr error;
    auto largeRows = makeRows(LargeSaveCount);
    std::vector<double> plainTimes, saveTimes, peaks, coldFetchTimes, warmFetchTimes;
    core::Array identifiers;
    for (const Row& r : largeRows) identifiers.push_back(core::Value(r.identifier));
    double largeText = 0;
    for (const Row& r : largeRows)
        largeText += double(r.title.size() + r.abstract.size() + r.publishedBy.size() + r.link.size());
    for (int round = 0; round < ImportRounds; ++round) {
        // The store opens first, as in the application: SQLite's process-wide
        // settings are the store's, for the plain insert too.
        auto largeCoordinator = std::make_shared<store::PersistentStoreCoordinator>(model);
        check(largeCoordinator->addSQLiteStore((dir / ("Large" + std::to_string(round) + ".sqlite")).string(), {},
                                               &error),
              "opening the store", error);
        plainTimes.push_back(
            plainInsert((dir / ("large-plain" + std::to_string(round) + ".sqlite")).string(), largeRows));
        auto context = store::ManagedObjectContext::create();
        context->setPersistentStoreCoordinator(largeCoordinator);
        std::vector<core::Ref<store::ManagedObject>> largeThemas;
        for (int t = 0; t < ThemaCount; ++t) {
            auto thema = context->insertNewObject("Thema");
            thema->setValueForKey(core::Value("thema" + std::to_string(t)), "identifier");
            largeThemas.push_back(thema);
        }
        check(context->save(&error), "saving the themas", error);
        for (const Row& r : largeRows) {
            insertArticle(*context, r, largeThemas[r.thema]);
        }
        check(context->obtainPermanentIDsForObjects(context->insertedObjects(), &error), "permanent IDs", error);
        double before = statusBytes("VmRSS");
        resetPeak();
        auto start = Clock::now();
        check(context->save(&error), "the large save", error);
        saveTimes.push_back(millisecondsSince(start));
        peaks.push_back(statusBytes("VmHWM") - before);

        // Every saved row read back by its key, as a merge's prefetch does
        // before it compares an answer with what is stored: in a fresh
        // context, once on a new coordinator (nothing cached) and once more.
        context.reset();
        largeCoordinator = std::make_shared<store::PersistentStoreCoordinator>(model);
        check(largeCoordinator->addSQLiteStore((dir / ("Large" + std::to_string(round) + ".sqlite")).string(), {},
                                               &error),
              "reopening the store", error);
        for (int pass = 0; pass < 2; ++pass) {
            auto reader = store::ManagedObjectContext::create();
            reader->setPersistentStoreCoordinator(largeCoordinator);
            store::FetchRequest request("Article");
            request.setPredicate(store::Predicate::withFormat("identifier IN %@", {core::Value(identifiers)}));
            auto fetchStart = Clock::now();
            auto found = reader->executeFetchRequest(request, &error);
            (pass == 0 ? coldFetchTimes : warmFetchTimes).push_back(millisecondsSince(fetchStart));
            check(found && found->size() == largeRows.size(), "the fetch of every row", error);
        }
    }
    double plainMs = median(plainTimes), saveMs = median(saveTimes);
    std::printf("root save of %d new objects with permanent IDs, median of %d rounds\n", LargeSaveCount, ImportRounds);
    std::printf("  plain SQLite, one statement, one transaction: %8.1f ms\n", plainMs);
    std::printf("  store, root save:                            %8.1f ms  ratio %.2fx\n", saveMs, saveMs / plainMs);
    std::printf("  memory the save added at its peak: %.1f MB (the rows' text: %.1f MB; the page cache: 8 MiB)\n",
                *std::max_element(peaks.begin(), peaks.end()) / 1e6, largeText / 1e6);
    std::printf(
        "fetch of the %d rows by \"identifier IN %%@\" into a fresh context: %.1f ms (nothing cached), "
        "%.1f ms (again)\n",
        LargeSaveCount, median(coldFetchTimes), median(warmFetchTimes));
}

}  // namespace

int main() {
    core::Paths::setApplicationFolderName("store_bench");
    core::ProgramEnd programEnd;
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("store-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto rows = makeRows(ObjectCount);

    core::ErrorPtr error;
    auto model = store::ManagedObjectModel::modelAtPath(STORE_BENCH_MODEL, &error);
    check(model != nullptr, "reading the model", error);
    largeSave(dir, model);
    std::shared_ptr<store::PersistentStoreCoordinator> coordinator;
    core::Ref<store::ManagedObjectContext> root;
    std::vector<core::Ref<store::ManagedObject>> themas;

    // Each import runs ImportRounds times on fresh files, alternating plain
    // and store, and the medians are compared: one slow moment of a busy
    // machine does not decide the ratio.
    std::vector<double> plainTimes, storeTimes, insertTimes, childTimes, rootTimes;
    for (int round = 0; round < ImportRounds; ++round) {
        std::string plainPath = (dir / ("plain" + std::to_string(round) + ".sqlite")).string();
        std::string storePath = (dir / ("Bench" + std::to_string(round) + ".sqlite")).string();
        plainTimes.push_back(plainInsert(plainPath, rows));

        coordinator = std::make_shared<store::PersistentStoreCoordinator>(model);
        check(coordinator->addSQLiteStore(storePath, {}, &error), "opening the store", error);
        root = store::ManagedObjectContext::create();
        root->setPersistentStoreCoordinator(coordinator);
        themas.clear();
        for (int t = 0; t < ThemaCount; ++t) {
            auto thema = root->insertNewObject("Thema");
            thema->setValueForKey(core::Value("thema" + std::to_string(t)), "identifier");
            themas.push_back(thema);
        }
        check(root->save(&error), "saving the themas", error);

        // The merge stage's road: a child context, permanent IDs, the
        // child's save into the parent, then the parent's save to the file.
        auto start = Clock::now();
        auto child = store::ManagedObjectContext::create();
        child->setParentContext(root);
        std::vector<core::Ref<store::ManagedObject>> childThemas;
        for (const auto& t : themas) childThemas.push_back(child->objectWithID(t->objectID()));
        for (const Row& r : rows) {
            insertArticle(*child, r, childThemas[r.thema]);
        }
        double inserted = millisecondsSince(start);
        check(child->obtainPermanentIDsForObjects(child->insertedObjects(), &error), "permanent IDs", error);
        check(child->save(&error), "the child's save", error);
        double childSaved = millisecondsSince(start);
        check(root->save(&error), "the root's save", error);
        double total = millisecondsSince(start);
        storeTimes.push_back(total);
        insertTimes.push_back(inserted);
        childTimes.push_back(childSaved - inserted);
        rootTimes.push_back(total - childSaved);
        child.reset();
        if (round + 1 < ImportRounds) root.reset();
    }
    double plainMs = median(plainTimes), storeMs = median(storeTimes);
    std::printf("import of %d objects (8 attributes and a to-one each), median of %d rounds\n", ObjectCount,
                ImportRounds);
    std::printf("  plain SQLite, one statement, one transaction: %8.1f ms  %9.0f rows/s\n", plainMs,
                ObjectCount / plainMs * 1000);
    std::printf("  store, child save then root save:             %8.1f ms  %9.0f objects/s\n", storeMs,
                ObjectCount / storeMs * 1000);
    std::printf("    (inserting %.1f ms, child save %.1f ms, root save %.1f ms)\n", median(insertTimes),
                median(childTimes), median(rootTimes));
    std::printf("  ratio store / plain: %.2fx; aim: at most 3x: %s\n", storeMs / plainMs,
                storeMs / plainMs <= 3 ? "met" : "NOT met");
    std::string storePath = coordinator->storePath();

    // Fetches, each in a fresh context as a screen would make them; the first
    // round also starts from a new coordinator, so nothing is cached.
    core::Array identifiers;
    std::mt19937 random(7);
    for (int i = 0; i < InCount; ++i) identifiers.push_back(core::Value(rows[random() % ObjectCount].identifier));
    auto byIdentifier = store::Predicate::withFormat("identifier IN %@", {core::Value(identifiers)});
    const store::EntityDescription& article = *model->entityNamed("Article");
    auto fetchTimes = [&](const std::function<store::FetchRequest(store::ManagedObjectContext&)>& make,
                          std::size_t& found, double& cold) {
        std::vector<double> times;
        for (int round = 0; round < FetchRounds; ++round) {
            if (round == 0) {
                coordinator = std::make_shared<store::PersistentStoreCoordinator>(model);
                check(coordinator->addSQLiteStore(storePath, {}, &error), "reopening the store", error);
            }
            auto context = store::ManagedObjectContext::create();
            context->setPersistentStoreCoordinator(coordinator);
            auto request = make(*context);
            auto t0 = Clock::now();
            auto result = context->executeFetchRequest(request, &error);
            double ms = millisecondsSince(t0);
            check(result.has_value(), "a fetch", error);
            found = result->size();
            if (round == 0)
                cold = ms;
            else
                times.push_back(ms);
        }
        return median(times);
    };
    std::size_t found = 0;
    double cold = 0;
    double inMs = fetchTimes(
        [&](store::ManagedObjectContext&) {
            store::FetchRequest r("Article");
            r.setPredicate(byIdentifier);
            return r;
        },
        found, cold);
    std::printf(
        "fetch \"identifier IN %%@\" with %d values: %zu objects, %.2f ms (first, nothing cached: %.2f ms); aim: under "
        "5 ms: %s\n",
        InCount, found, inMs, cold, inMs < 5 ? "met" : "NOT met");
    std::string themaID = themas[3]->objectID().URIRepresentation();
    auto themaObjectID = themas[3]->objectID();
    double themaMs = fetchTimes(
        [&](store::ManagedObjectContext& context) {
            store::FetchRequest r("Article");
            r.setPredicate(store::Predicate::withFormat("thema == %@", {context.objectWithID(themaObjectID)}));
            r.setSortDescriptors({{"publishedDate", false}});
            return r;
        },
        found, cold);
    std::printf(
        "fetch \"thema == %%@\" sorted by date: %zu objects, %.2f ms (first, nothing cached: %.2f ms); aim: under 5 "
        "ms: %s\n",
        found, themaMs, cold, themaMs < 5 ? "met" : "NOT met");
    auto themaPredicate = store::Predicate::withFormat("thema == %@", {root->objectWithID(themaObjectID)});
    std::printf("query plan, identifier IN:\n  %s",
                coordinator->queryPlan(article, byIdentifier.get(), {}, &error).c_str());
    std::printf("query plan, thema sorted by date:\n  %s",
                coordinator->queryPlan(article, themaPredicate.get(), {{"publishedDate", false}}, &error).c_str());

    root.reset();
    coordinator.reset();

    core::ProgramEnd::end();  // the writes done and the queues stopped before the folder goes
    std::error_code ec;
    if (!std::getenv("STORE_BENCH_KEEP"))
        fs::remove_all(dir, ec);
    else
        std::printf("kept %s\n", storePath.c_str());
    return 0;
}
