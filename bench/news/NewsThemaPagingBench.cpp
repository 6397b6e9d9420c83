// The article list of a thema paged to the end, from one run:
// - 20 pages of 15 articles (and the empty page that ends the list) read by a
//   thema article list controller through the news client from the fixture
//   web server into a fresh news store: pages per second;
// - the same list paged again from the first page when nothing changed: its
//   time, and whether anything was saved (nothing may be).

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "news/services/model/BCBrivoServicesDocumentController.h"
#include "news/services/service/BCClient.h"
#include "news/services/model/BCInstance.h"
#include "news/services/model/BCThema.h"
#include "news/services/lists/BCThemaArticlesRemoteArrayController.h"
#include "platform/core/formats/JSON.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/net/HTTPFetcher.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TemporaryHome.h"
#include "platform/core/files/Paths.h"
#include "platform/core/threads/ProgramEnd.h"

namespace {

constexpr int kPages = 20;
constexpr int kPageSize = 15;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The page that starts at `offset`: 15 articles while there are any, then none.
std::string pageAnswer(int offset) {
    core::Array articles;
    for (int i = offset; i < offset + kPageSize && i < kPages * kPageSize; ++i) {
        articles.push_back(core::Dictionary{{"model", "article"},
                                            {"id_type", 1000 + i},
                                            {"titre", "Article " + std::to_string(i)},
                                            {"aresum", "The abstract of article " + std::to_string(i)},
                                            {"published_date", "2015-06-01 10:00:00"},
                                            {"id_thema", 10},
                                            {"id_world_index", 500 + i % 7},
                                            {"id_galerie_media", 9000 + i}});
    }
    return core::JSON::write(core::Value(core::Dictionary{
        {"errno_tab", core::Dictionary{{"sess", core::Dictionary{{"errno", 1}}}}},
        {"root_tab", core::Dictionary{{"articles", core::Dictionary{{"data", core::Value(std::move(articles))}}}}}}));
}

int offsetOf(const std::string& query) {
    std::size_t at = query.find("de=");
    return at == std::string::npos ? 0 : std::atoi(query.c_str() + at + 3);
}

// Lists every page from the first; answers the number of pages read, or -1 on a failure.
int pageToTheEnd(const core::Ref<BCThemaArticlesRemoteArrayController>& controller) {
    controller->resetRange();
    int pages = 0;
    while (true) {
        bool done = false;
        bool ok = false;
        controller->listObjectsWithCompletionBlock([&](bool success, core::ErrorPtr error) {
            if (error) std::fprintf(stderr, "page failed: %s\n", error->description().c_str());
            ok = success;
            done = true;
        });
        core::RunLoop::main().runUntil([&] { return done; }, 120);
        if (!ok) return -1;
        ++pages;
        if (controller->hasRetrievedAll()) return pages;
        controller->setNextRange();
    }
}

}  // namespace

int main() {
    core::Paths::setApplicationFolderName("news_paging_bench");
    core::ProgramEnd programEnd;
    core::RunLoop::main();  // this thread is the main thread
    testsupport::ScopedHome scopedHome("kestrel-news-paging-bench");
    const std::string& home = scopedHome.path();
    setenv("KESTREL_RESOURCES", KESTREL_BENCH_RESOURCES, 0);
    setenv("KESTREL_KEYCHAIN", "file", 1);

    testsupport::FixtureServer server(home);
    server.answer("/actu/mobile/get_fil.json", [](const testsupport::FixtureServer::Request& request) {
        return testsupport::FixtureServer::Answer{.contentType = "application/json",
                                                  .body = pageAnswer(offsetOf(request.query))};
    });
    net::HTTPFetcher::setConnectToForTesting({server.connectToEntry("fr.brivo.test")});

    // The thema 10 of an instance on fr.brivo.test, in a fresh store.
    auto context = BCBrivoServicesDocumentController::defaultDocument()->managedObjectContext();
    auto instance = context->insertNewObject("Instance");
    instance->setValueForKey(core::Value(1), "identifier");
    instance->setValueForKey(core::Value("fr"), "subDomain");
    instance->setValueForKey(core::Value("brivo.test"), "domain");
    auto thema = std::dynamic_pointer_cast<BCThema>(context->insertNewObject("Thema"));
    thema->setValueForKey(core::Value("10"), "identifier");
    thema->setValueForKey(core::Value(instance), "instance");
    context->save(nullptr);

    auto controller = BCThemaArticlesRemoteArrayController::create(thema);
    auto start = Clock::now();
    int pages = pageToTheEnd(controller);
    double first = secondsSince(start);
    std::size_t listed = controller->contentArray().size();

    int saves = 0;
    auto token = core::NotificationCenter::defaultCenter().addObserver(
        store::ManagedObjectContext::DidSaveNotification, context.get(), [&](const core::Notification&) { ++saves; });
    start = Clock::now();
    int pagesAgain = pageToTheEnd(controller);
    double again = secondsSince(start);
    core::NotificationCenter::defaultCenter().removeObserver(token);
    bool savedNothing = saves == 0 && !context->hasChanges();

    std::printf(
        "thema article list: %d pages of %d articles (%d requests with the closing empty page) into a fresh "
        "store in %.3f s: %.0f pages/s (%.1f ms a page), %zu articles listed\n",
        kPages, kPageSize, pages, first, pages / first, first / pages * 1e3, listed);
    std::printf("same list paged again, nothing changed: %.3f s, %.0f pages/s, saved nothing: %s\n", again,
                pagesAgain / again, savedNothing ? "yes" : "NO");
    net::HTTPFetcher::setConnectToForTesting({});
    bool complete = pages == kPages + 1 && pagesAgain == kPages + 1 && listed == kPages * kPageSize;
    return complete && savedNothing ? 0 : 1;
}
