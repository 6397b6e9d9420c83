// The show list of the radio core: 200 shows with 20 podcasts each, served by
// the fixture web server in pages of 30, listed to the end into a fresh radio
// store (objects per second), then listed again when nothing changed (its
// time; nothing may be saved).

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/core/formats/JSON.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/core/threads/RunLoop.h"
#include "radio/core/model/KRKestrelRadioDocumentController.h"
#include "radio/core/lists/KRShowRemoteArrayController.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TemporaryHome.h"
#include "platform/core/files/Paths.h"
#include "platform/core/threads/ProgramEnd.h"

namespace {

constexpr int kShows = 200;
constexpr int kPodcastsPerShow = 20;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Builds one show in the service's shape, keyed by podcast number, with show number 1000 + index
// and podcast numbers show * 100 + p; since p stays under 100, no two shows share a podcast
// number: index 3 gives show 1003 with podcasts 100300 to 100319.
core::Value showItem(int index) {
    int identifier = 1000 + index;
    core::Dictionary podcasts;
    for (int p = 0; p < kPodcastsPerShow; ++p) {
        int podcastId = identifier * 100 + p;
        podcasts.set(
            std::to_string(podcastId),
            core::Dictionary{{"model", "podcast"},
                             {"id_type", podcastId},
                             {"name", "Episode " + std::to_string(p)},
                             {"description", "Episode " + std::to_string(p) + " of show " + std::to_string(index)},
                             {"type", "audio"},
                             {"date", core::Dictionary{{"create_at", "2014-05-02 08:00:00"},
                                                       {"last_update", "2014-05-02 10:00:00"}}},
                             {"url", "http://127.0.0.1/streams/" + std::to_string(podcastId) + ".mp3"}});
    }
    return core::Value(core::Dictionary{
        {"model", "emission"},
        {"id_type", identifier},
        {"name", "Show " + std::to_string(index)},
        {"resum", "The show number " + std::to_string(index)},
        {"media", core::Dictionary{{"id_galerie_media", identifier}, {"type", "emission"}, {"fingerprint", 1}}},
        {"podcasts", podcasts}});
}

// The page of shows from `offset`, `count` long, in the service's envelope.
std::string page(long offset, long count) {
    core::Array shows;
    // Stops at kShows whatever count asks: offset 180 and count 30 give shows 180 to 199, only 20,
    // and an offset of 200 or more gives an empty list.
    for (long i = offset; i < offset + count && i < kShows; ++i) shows.push_back(showItem(static_cast<int>(i)));
    return core::JSON::write(
        core::Value(core::Dictionary{{"errno_tab", core::Dictionary{{"sess", core::Dictionary{{"errno", 1}}}}},
                                     {"root_tab", core::Dictionary{{"emissions", core::Value(std::move(shows))}}}}));
}

long queryNumber(const std::string& query, const std::string& name) {
    // Prefixing "&" lets the first parameter match like the others, and searching for "&name="
    // keeps "a" from matching inside "da=": for "de=30&a=30", "a" is found at 5 and atol reads
    // from query[7], giving 30; a missing name gives 0.
    std::string::size_type at = ("&" + query).find("&" + name + "=");
    return at == std::string::npos ? 0 : std::atol(query.c_str() + at + name.size() + 1);
}

// Lists every page; answers the number of shows listed.
std::size_t listToTheEnd(const core::Ref<KRShowRemoteArrayController>& shows) {
    // Resetting the range makes the second listing start again from the first page instead of past
    // the last.
    shows->resetRange();
    for (;;) {
        bool done = false;
        shows->listObjectsWithCompletionBlock([&](bool success, core::ErrorPtr error) {
            if (!success) std::fprintf(stderr, "list failed: %s\n", error ? error->description().c_str() : "?");
            done = true;
        });
        // Turns the main run loop until the completion sets done, or until the limit of 120
        // passes.
        core::RunLoop::main().runUntil([&] { return done; }, 120);
        // Checked after each page so that the page which completes the list ends the loop before
        // setNextRange asks for one more.
        if (shows->hasRetrievedAll()) break;
        shows->setNextRange();
    }
    return shows->contentArray().size();
}

}  // namespace

int main() {
    core::Paths::setApplicationFolderName("radio_bench");
    core::ProgramEnd programEnd;
    core::RunLoop::main();  // this thread is the main thread
    testsupport::ScopedHome scopedHome("kestrel-radio-bench");
    const std::string& home = scopedHome.path();
    // The last argument 0 keeps any KESTREL_RESOURCES already set in the environment.
    setenv("KESTREL_RESOURCES", KESTREL_BENCH_RESOURCES, 0);

    testsupport::FixtureServer server(home);
    // Every page request is answered from its query, "de" as the offset and "a" as the count, so
    // the controller's own ranges decide the pages.
    server.answer("/programme/main/get.json/", [](const testsupport::FixtureServer::Request& request) {
        return testsupport::FixtureServer::Answer{
            .contentType = "application/json",
            .body = page(queryNumber(request.query, "de"), queryNumber(request.query, "a"))};
    });

    auto context = KRKestrelRadioDocumentController::defaultDocument()->managedObjectContext();
    int saves = 0;
    // Counts every save of the document's context; the second listing is judged by whether this
    // count moves.
    core::NotificationCenter::defaultCenter().addObserver(store::ManagedObjectContext::DidSaveNotification,
                                                          context.get(), [&](const core::Notification&) { ++saves; });
    auto shows = KRShowRemoteArrayController::create();
    shows->client()->setHostURL(core::URL::parse(server.baseURL()));

    auto start = Clock::now();
    std::size_t listed = listToTheEnd(shows);
    double first = secondsSince(start);
    // 200 shows times (20 podcasts + 2) gives 4,400 objects: each show, its podcasts and its
    // image.
    std::size_t objects = static_cast<std::size_t>(kShows) * (kPodcastsPerShow + 2);  // shows, podcasts, images

    // Taken after the first listing so that only saves made by the second listing are counted.
    int savesBefore = saves;
    start = Clock::now();
    std::size_t again = listToTheEnd(shows);
    double second = secondsSince(start);
    bool savedNothing = saves == savesBefore;

    std::printf(
        "show list: %zu shows (%zu objects with their podcasts and images) in %zu requests, into a fresh "
        "store in %.3f s: %.0f objects/s\n",
        listed, objects, server.requestCount() / 2, first, objects / first);
    std::printf("same list again, nothing changed: %.3f s, %zu shows, saved nothing: %s\n", second, again,
                savedNothing ? "yes" : "NO");
    // Succeeds only when all 200 shows were listed, the second listing found the same number, and
    // it saved nothing.
    return listed == static_cast<std::size_t>(kShows) && again == listed && savedNothing ? 0 : 1;
}
