/*
 * Runs the list and object controllers against the development server's sample answers, served by
 * the fixture server from the data directory. It checks what the controllers decode and what
 * reaches the radio store file. Each controller gets its own client on the fixture server, lists
 * or reads, and is waited for on the run loop before its contents are read. The last test installs
 * the development server's radio clock with a time it controls, so it can move the current track
 * and history forward by setting that time.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <memory>

#include "radio/core/lists/KRCurrentTrackRemoteObjectController.h"
#include "radio/core/model/KRKestrelRadioDocumentController.h"
#include "radio/core/model/KRPodcast.h"
#include "radio/core/lists/KRRadioRemoteArrayController.h"
#include "radio/core/lists/KRShowRemoteArrayController.h"
#include "radio/core/model/KRTrack.h"
#include "radio/core/lists/KRTrackHistoryRemoteArrayController.h"
#include "radio/core/model/KRMedia.h"
#include "radio/core/model/KRShow.h"
#include "radio/core/model/KRVideo.h"
#include "radio/core/lists/KRVideoRemoteArrayController.h"
#include "tests/support/FixtureServer.h"
#include "tools/devserver/DevServerRadioClock.h"
#include "tests/support/RunLoopDrivers.h"

namespace {

// The sample answers of the development server (tools/devserver/data), served
// as the development server serves them, read into a radio store on disk.
class DevServerSamples : public ::testing::Test {
protected:
    // A new client on each call, each pointed at the fixture server.
    core::Ref<KRClient> client() {
        auto client = std::make_shared<KRClient>();
        client->setHostURL(core::URL::parse(server.baseURL()));
        return client;
    }
    template <class Controller>
    void listAndWait(const core::Ref<Controller>& controller) {
        bool done = false;
        core::ErrorPtr failure;
        // A false return fails at once instead of waiting for a completion that may never come.
        ASSERT_TRUE(controller->listObjectsWithCompletionBlock([&](bool, core::ErrorPtr error) {
            failure = error;
            done = true;
        }));
        ASSERT_TRUE(testsupport::runUntil([&] { return done; }));
        // The streamed description is only evaluated on failure, when failure is set.
        ASSERT_FALSE(failure) << failure->description();
    }

    testsupport::FixtureServer server{KESTREL_DEVSERVER_DATA};
};

TEST_F(DevServerSamples, RadiosTheirCurrentTrackAndHistoryReachTheStoreFile) {
    auto radios = KRRadioRemoteArrayController::create();
    radios->setClient(client());
    listAndWait(radios);
    ASSERT_EQ(radios->arrangedObjects().size(), 3u);
    auto radio = radios->arrangedObjects()[0].objectAs<KRRadio>();
    EXPECT_EQ(radio->title(), "Kestrel Radio");
    // Without the clock installed, the samples' stream address is served as written in the data.
    EXPECT_EQ(radio->sourceURL(), "http://127.0.0.1:8642/streams/kestrel.mp3");

    auto current = KRCurrentTrackRemoteObjectController::initWithRadio(radio);
    current->setClient(client());
    bool done = false;
    ASSERT_TRUE(current->readObjectWithCompletionBlock([&](bool, core::ErrorPtr) { done = true; }));
    ASSERT_TRUE(testsupport::runUntil([&] { return done; }));
    auto track = current->content().objectAs<KRTrack>();
    ASSERT_TRUE(track);
    EXPECT_EQ(track->title(), "Morning Glass");
    // The current track is tied to the very radio object the listing returned.
    EXPECT_EQ(track->radio(), radio);

    auto history = KRTrackHistoryRemoteArrayController::create();
    history->setRadio(radio);
    history->setClient(client());
    listAndWait(history);
    ASSERT_EQ(history->arrangedObjects().size(), 3u);
    EXPECT_EQ(history->arrangedObjects()[0].objectAs<KRTrack>()->title(), "Long Way North");

    // What was listed is in the store file: a second coordinator reads it there.
    auto document = KRKestrelRadioDocumentController::defaultDocument();
    std::string path = document->persistentStoreCoordinator()->storePath();
    auto reader = std::make_shared<store::PersistentStoreCoordinator>(document->managedObjectModel());
    core::ErrorPtr error;
    ASSERT_TRUE(reader->addSQLiteStore(path, {}, &error)) << path;
    auto context = store::ManagedObjectContext::create();
    context->setPersistentStoreCoordinator(reader);
    EXPECT_EQ(context->countForFetchRequest(store::FetchRequest("Radio"), &error).value_or(0), 3u);
    EXPECT_EQ(context->countForFetchRequest(store::FetchRequest("Track"), &error).value_or(0), 4u);
    store::FetchRequest onAir("Radio");
    // The radio-to-track relation reached the file too: one stored radio's current track has the
    // title read above.
    onAir.setPredicate(store::Predicate::withFormat("currentTrack.title == %@", {core::Value("Morning Glass")}));
    EXPECT_EQ(context->countForFetchRequest(onAir, &error).value_or(0), 1u);
}

TEST_F(DevServerSamples, ShowsWithTheirPodcastsAndVideosDecode) {
    auto shows = KRShowRemoteArrayController::create();
    shows->setClient(client());
    listAndWait(shows);
    ASSERT_EQ(shows->arrangedObjects().size(), 4u);
    auto show = shows->arrangedObjects()[0].objectAs<KRShow>();
    // The first show's podcasts and media come from items nested in its answer.
    EXPECT_EQ(show->relatedObjects("podcastSet").size(), 3u);
    ASSERT_TRUE(show->media());
    EXPECT_TRUE(show->media()->mediaURL().has_value());

    auto videos = KRVideoRemoteArrayController::create();
    videos->setClient(client());
    listAndWait(videos);
    ASSERT_EQ(videos->arrangedObjects().size(), 2u);
    EXPECT_TRUE(videos->arrangedObjects()[0].objectAs<KRVideo>()->hasVideoURL());
}

}  // namespace

// The development server's clock (tools/devserver/DevServerRadioClock): the
// title on air changes when the track's end has passed, the next track
// starting when the last one ended, and the history grows behind it.
TEST_F(DevServerSamples, TheTitleOnAirFollowsTheServersClock) {
    // Shared and atomic, so the clock closure the server keeps reads whatever time the test stores
    // later.
    auto now = std::make_shared<std::atomic<std::time_t>>(std::time(nullptr));
    devserver::installRadioClock(server, KESTREL_DEVSERVER_DATA, server.baseURL(), [now] { return now->load(); });

    auto radios = KRRadioRemoteArrayController::create();
    radios->setClient(client());
    listAndWait(radios);
    ASSERT_EQ(radios->arrangedObjects().size(), 3u);
    auto radio = radios->arrangedObjects()[0].objectAs<KRRadio>();
    // With the clock installed, stream addresses are on the fixture server's base URL.
    EXPECT_EQ(radio->sourceURL(), server.baseURL() + "/streams/radio-1.mp3");

    auto readTrack = [&]() -> core::Ref<KRTrack> {
        // A new controller for each read, so every call reads from the server again.
        auto current = KRCurrentTrackRemoteObjectController::initWithRadio(radio);
        current->setClient(client());
        bool done = false;
        EXPECT_TRUE(current->readObjectWithCompletionBlock([&](bool, core::ErrorPtr) { done = true; }));
        EXPECT_TRUE(testsupport::runUntil([&] { return done; }));
        return current->content().objectAs<KRTrack>();
    };
    auto first = readTrack();
    ASSERT_TRUE(first);
    // trackAt gives radio 1's scheduled track at a time; the title read must be that one, lasting
    // 120 to 240 seconds.
    auto scheduled = devserver::trackAt(1, now->load());
    EXPECT_EQ(first->title(), scheduled.title);
    EXPECT_GE(scheduled.duration, 120);
    EXPECT_LE(scheduled.duration, 240);

    // One second past the scheduled end, the next track is on air, and it must start exactly at
    // that end.
    now->store(scheduled.end() + 1);
    auto second = readTrack();
    ASSERT_TRUE(second);
    auto next = devserver::trackAt(1, now->load());
    EXPECT_EQ(next.start, scheduled.end());
    EXPECT_EQ(second->title(), next.title);
    EXPECT_NE(second->title(), first->title());
    // Real dates, read back as the instants the server scheduled.
    ASSERT_TRUE(second->dateCreated() && second->dateEnd());
    // Exact equality: the dates survive decoding to the whole second the server scheduled.
    EXPECT_EQ(second->dateCreated()->secondsSince1970, static_cast<double>(next.start));
    EXPECT_EQ(second->dateEnd()->secondsSince1970, static_cast<double>(next.end()));

    auto history = KRTrackHistoryRemoteArrayController::create();
    history->setRadio(radio);
    history->setClient(client());
    listAndWait(history);
    // The three plays before the server started, and the one since.
    EXPECT_EQ(history->arrangedObjects().size(), 4u);
}
