/*
 * Tests the radio app's list and object controllers against a FixtureServer that returns fixed
 * answers per path to a KRClient pointed at its base URL. Rows are stored with radiotest::insert
 * and counted with store predicates, and items() wraps an array of item() dictionaries in the
 * service's envelope. The tests check that listings enable the radios and shows they name and that
 * complete listings disable the rest, that predicates follow the show or radio a controller is
 * given, and how results are ordered. One test also checks that the main loop keeps turning while
 * a very large listing is read and saved.
 */
#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/core/files/Bundle.h"
#include "platform/core/files/SingleInstance.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/core/threads/DispatchQueue.h"
#include "platform/core/threads/Timer.h"
#include "radio/core/lists/KRCurrentShowRemoteObjectController.h"
#include "radio/core/lists/KRCurrentTrackRemoteObjectController.h"
#include "radio/core/lists/KRMenuShowRemoteArrayController.h"
#include "radio/core/model/KRFlagCorrection.h"
#include "radio/core/model/KRPodcast.h"
#include "radio/core/lists/KRPodcastRemoteArrayController.h"
#include "radio/core/model/KRRadio.h"
#include "radio/core/lists/KRRadioRemoteArrayController.h"
#include "radio/core/model/KRShow.h"
#include "radio/core/lists/KRShowRemoteArrayController.h"
#include "radio/core/model/KRTrack.h"
#include "radio/core/lists/KRTrackHistoryRemoteArrayController.h"
#include "radio/core/model/KRVideoChannel.h"
#include "radio/core/lists/KRVideoChannelArrayController.h"
#include "radio/core/lists/KRVideoRemoteArrayController.h"
#include "tests/radio/core/RadioTestSupport.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/RunLoopDrivers.h"

using radiotest::count;
using radiotest::envelope;
using radiotest::insert;

namespace {

using Answer = testsupport::FixtureServer::Answer;

// Sets "model" and "id_type" last, so they replace any keys of the same name in `fields`.
core::Value item(const char* model, int identifier, core::Dictionary fields = {}) {
    fields.set("model", model);
    fields.set("id_type", identifier);
    return core::Value(std::move(fields));
}

// A JSON answer whose body is the envelope around `list`.
Answer items(core::Array list) {
    return Answer{.contentType = "application/json", .body = envelope(core::Value(std::move(list)))};
}

class RadioLists : public ::testing::Test {
protected:
    // Makes a new client on each call, with its host set to the fixture server's base URL.
    core::Ref<KRClient> clientForServer() {
        auto client = std::make_shared<KRClient>();
        client->setHostURL(core::URL::parse(server.baseURL()));
        return client;
    }
    // Runs a list and waits for its completion; answers its success.
    template <class Controller>
    bool listAndWait(const core::Ref<Controller>& controller) {
        // If the list does not start, `done` never becomes true, so the wait's EXPECT fails and
        // false is returned.
        bool done = false, success = false;
        EXPECT_TRUE(controller->listObjectsWithCompletionBlock([&](bool ok, core::ErrorPtr) {
            success = ok;
            done = true;
        }));
        EXPECT_TRUE(testsupport::runUntil([&] { return done; }));
        return success;
    }
    std::vector<std::string> arrangedNames(const core::Array& arranged, const char* key) {
        std::vector<std::string> names;
        // A value without `key` shows up as "?".
        for (const core::Value& v : arranged) names.push_back(core::valueForKey(v, key).stringOr("?"));
        return names;
    }

    testsupport::FixtureServer server;
};

TEST_F(RadioLists, ARadioListDisablesTheStoredRadiosItNoLongerNames) {
    // Radio 9 is stored and enabled but is not in the listing below.
    insert("Radio", {{"identifier", 9}, {"title", "Gone"}, {"enabled", true}});
    server.answer("/radio/api/get_radio.json/",
                  items({item("radio", 1, {{"title", "One"}}), item("radio", 2, {{"title", "Two"}})}));
    auto radios = KRRadioRemoteArrayController::create();
    radios->setClient(clientForServer());
    ASSERT_TRUE(listAndWait(radios));
    EXPECT_EQ(arrangedNames(radios->arrangedObjects(), "title"), (std::vector<std::string>{"One", "Two"}));
    EXPECT_FALSE(radiotest::radioContext()->hasChanges()) << "the correction is saved";
    EXPECT_EQ(count("Radio", "enabled == NO"), 1u);
    // A fetch from the store arranges only the two listed radios, so the disabled radio 9 is left
    // out.
    radios->fetch();
    EXPECT_EQ(radios->arrangedObjects().size(), 2u);

    // An empty listing names no radio, so every stored radio ends up disabled.
    server.answer("/radio/api/get_radio.json/", items({}));
    ASSERT_TRUE(listAndWait(radios));
    EXPECT_EQ(count("Radio", "enabled == YES"), 0u);
}

// The identifiers of a large listing are read over several turns before
// the correction is saved: a radio already read whose identifier changes
// meanwhile is named by its new one, so it stays enabled.
TEST_F(RadioLists, ARadioChangedWhileALargeListingIsReadIsNamedAsItIsNow) {
    auto context = radiotest::radioContext();
    core::Array listed;
    // 40,000 saved rows, enough for the correction to be read over several turns of the main loop.
    for (int i = 1; i <= 40000; ++i) {
        auto radio = context->insertNewObject("Radio");
        radio->setValueForKey(core::Value(i), "identifier");
        radio->setValueForKey(core::Value("Radio"), "title");
        radio->setValueForKey(core::Value(true), "enabled");
        listed.emplace_back(radio);
    }
    core::ErrorPtr error;
    ASSERT_TRUE(context->save(&error));
    bool done = false;
    KRFlagCorrection::saveDisablingMissingObjects("Radio", listed, context, [&] { done = true; });
    // The completion has not run by the time saveDisablingMissingObjects returns.
    EXPECT_FALSE(done) << "read over several turns";
    // Queued on the main loop, so the identifier changes between the turns of the correction
    // rather than before or after it.
    core::DispatchQueue::main().async(
        [&] { listed.front().objectAs<store::ManagedObject>()->setValueForKey(core::Value(50000), "identifier"); });
    ASSERT_TRUE(testsupport::runUntil([&] { return done; }));
    EXPECT_FALSE(context->hasChanges());
    // The radio read as 1 and renamed to 50000 is still enabled, and no radio is disabled.
    EXPECT_EQ(count("Radio", "identifier == 50000 AND enabled == YES"), 1u);
    EXPECT_EQ(count("Radio", "enabled == NO"), 0u);
}

// A listing of 100,000 radios (28 MB) reaches the controller, the stale
// stored radio disabled, while the main loop keeps turning: a timer every
// 5 ms records the most processor time the main thread spent between two
// of its firings (processor time, so that a busy machine does not count),
// and a second launch of the application, tried again and again from
// another thread, has its hand-over taken by the main loop each time. With
// the correction and the save of the 100,000 rows on the main thread, one
// turn took over a second.
TEST_F(RadioLists, AHundredThousandRadiosAreListedWhileTheMainLoopKeepsTurning) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers make every turn several times longer: their build
    // lists a fifth as many radios against the same bounds.
    constexpr int kRadios = 20000;
#else
    constexpr int kRadios = 100000;
#endif
    // The stale radio's identifier, kRadios + 1, lies just past the listed ones, so it is the only
    // radio the correction may disable.
    insert("Radio", {{"identifier", kRadios + 1}, {"title", "Gone"}, {"enabled", true}});
    server.answer("/radio/api/get_radio.json/",
                  Answer{.contentType = "application/json", .body = radiotest::radiosAnswer(kRadios)});
    auto radios = KRRadioRemoteArrayController::create();
    radios->setClient(clientForServer());

    // This process becomes the primary instance, and its hand-over handler counts the second
    // launches it takes.
    core::SingleInstance primary;
    ASSERT_EQ(primary.acquire({}, nullptr), core::SingleInstance::Role::Primary);
    std::atomic<int> handedOver{0};
    primary.setHandOverHandler([&](const std::vector<std::string>&) { ++handedOver; });

    testsupport::LongestTurnWatch turns;
    std::atomic<bool> done = false;
    bool success = false;
    // Second launches, one after the other, until the listing is done: each
    // waits for the main loop to take its arguments, which paces them.
    std::atomic<double> slowestHandOver{0};
    std::atomic<int> launches{0}, refused{0};
    std::atomic<bool> launcherEnded = false;
    // Runs until `done`. slowestHandOver is written only from this thread, so the load and then
    // store in std::max cannot race with another writer.
    std::thread launcher([&] {
        while (!done) {
            auto start = std::chrono::steady_clock::now();
            core::SingleInstance second;
            // Any role other than HandedOver is counted as refused.
            if (second.acquire({"--raise"}, nullptr) != core::SingleInstance::Role::HandedOver) ++refused;
            double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            slowestHandOver = std::max(slowestHandOver.load(), seconds);
            ++launches;
        }
        launcherEnded = true;
    });
    ASSERT_TRUE(radios->listObjectsWithCompletionBlock([&](bool ok, core::ErrorPtr) {
        success = ok;
        done = true;
    }));
    // The second argument gives this wait a wider bound than the other waits in this file.
    bool finished = testsupport::runUntil([&] { return done.load(); }, 600);
    // Set even when the wait timed out, so that the launcher thread ends its loop.
    done = true;
    // The last launch may still wait for the main loop's answer.
    testsupport::runUntil([&] { return launcherEnded.load(); }, 60);
    // Joined before any ASSERT below can return, because destroying a joinable std::thread calls
    // std::terminate.
    launcher.join();
    turns.stop();
    // Read after stop(), so the figure no longer changes.
    double longest = turns.longestSeconds();
    ASSERT_TRUE(finished);
    EXPECT_TRUE(success);
    EXPECT_EQ(radios->arrangedObjects().size(), static_cast<std::size_t>(kRadios));
    EXPECT_EQ(count("Radio", "enabled == NO"), 1u);
    EXPECT_EQ(count("Radio", "enabled == YES"), static_cast<std::size_t>(kRadios)) << "every listed radio is stored";
    EXPECT_FALSE(radiotest::radioContext()->hasChanges()) << "the correction is saved";
    // Generous bounds that still catch a frozen loop: the figures themselves
    // (aim: 100 ms a turn, a second launch answered within a second) are
    // radio_listing_bench's, measured away from a loaded test run.
    EXPECT_LT(longest, 1.0) << "the main thread worked " << longest << " s without turning its loop";
    EXPECT_GT(launches.load(), 0);
    EXPECT_EQ(refused.load(), 0) << "a second launch found no answer";
    EXPECT_LT(slowestHandOver.load(), 5.0) << "a second launch waited " << slowestHandOver.load() << " s";
    // Records the figures as properties of this test in the gtest report.
    RecordProperty("longestTurnSeconds", std::to_string(longest));
    RecordProperty("slowestHandOverSeconds", std::to_string(slowestHandOver.load()));
}

TEST_F(RadioLists, ShowPagesEnableTheirShowsAndACompleteListDisablesTheOthers) {
    insert("Show", {{"identifier", 1}, {"name", "Stale"}, {"enabled", true}});
    insert("Show", {{"identifier", 2}, {"name", "Back"}, {"enabled", false}});
    // A query with "de=0" gets shows 2 to 31, which is 30 shows and so a full page. Any other
    // query gets only show 40, a short page that ends the list.
    server.answer("/programme/main/get.json/", [](const testsupport::FixtureServer::Request& request) {
        core::Array shows;
        if (request.query.find("de=0") != std::string::npos) {
            for (int id = 2; id < 32; ++id)
                shows.push_back(item("emission", id, {{"name", "Show " + std::to_string(id)}}));
        } else {
            shows.push_back(item("emission", 40, {{"name", "Later"}}));
        }
        return items(std::move(shows));
    });
    auto shows = KRShowRemoteArrayController::create();
    shows->setClient(clientForServer());
    ASSERT_TRUE(listAndWait(shows));
    EXPECT_EQ(shows->arrangedObjects().size(), 30u);
    // 31 enabled: the 30 listed shows, with show 2 enabled again, plus stale show 1, which stays
    // enabled until the list is complete.
    EXPECT_EQ(count("Show", "enabled == YES"), 31u) << "the list is not complete yet: nothing is disabled";
    EXPECT_EQ(count("Show", "identifier == 2 AND enabled == YES"), 1u);

    shows->setNextRange();
    ASSERT_TRUE(listAndWait(shows));
    EXPECT_TRUE(shows->hasRetrievedAll());
    EXPECT_EQ(shows->arrangedObjects().size(), 31u) << "page 2 does not hide page 1";
    // Shows 2 to 31 and show 40 are enabled, which is again 31, now without show 1.
    EXPECT_EQ(count("Show", "enabled == YES"), 31u);
    EXPECT_EQ(count("Show", "identifier == 1 AND enabled == NO"), 1u) << "the complete list disables the stale show";

    // Listing the unchanged list again changes and saves nothing.
    int saves = 0;
    // Counts the saves of the radio context while the same two pages are listed again.
    auto token = core::NotificationCenter::defaultCenter().addObserver(store::ManagedObjectContext::DidSaveNotification,
                                                                       radiotest::radioContext().get(),
                                                                       [&](const core::Notification&) { ++saves; });
    shows->resetRange();
    ASSERT_TRUE(listAndWait(shows));
    shows->setNextRange();
    ASSERT_TRUE(listAndWait(shows));
    core::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(shows->arrangedObjects().size(), 31u);
}

TEST_F(RadioLists, APodcastListNeedsAShowAndFollowsTheShowItIsGiven) {
    auto first = std::dynamic_pointer_cast<KRShow>(insert("Show", {{"identifier", 1}}));
    auto second = std::dynamic_pointer_cast<KRShow>(insert("Show", {{"identifier", 2}}));
    insert("Podcast", {{"identifier", 10}, {"name", "Loose"}});
    auto onSecond = insert("Podcast", {{"identifier", 11}, {"name", "Second's"}});
    onSecond->setValueForKey(core::Value(second), "show");

    // With no show the list refuses to start and never calls its completion, while a fetch
    // arranges only the podcast that has no show.
    auto none = KRPodcastRemoteArrayController::initWithShow(nullptr);
    EXPECT_FALSE(none->listObjectsWithCompletionBlock([](bool, core::ErrorPtr) { ADD_FAILURE() << "no list"; }));
    none->fetch();
    EXPECT_EQ(arrangedNames(none->arrangedObjects(), "name"), (std::vector<std::string>{"Loose"}));

    server.answer("/podcast/main/get.json/", items({item("podcast", 12, {{"name", "New"}, {"create_at", "100"}}),
                                                    item("podcast", 13, {{"name", "Newer"}, {"create_at", "200"}})}));
    auto podcasts = KRPodcastRemoteArrayController::initWithShow(first);
    podcasts->setClient(clientForServer());
    ASSERT_TRUE(listAndWait(podcasts));
    // Sorted by "create_at", so 200 comes before 100.
    EXPECT_EQ(arrangedNames(podcasts->arrangedObjects(), "name"), (std::vector<std::string>{"Newer", "New"}));
    // The request names the given show's identifier, 1.
    EXPECT_NE(server.requests().back().query.find("id_world_index=1&"), std::string::npos);

    podcasts->setShow(second);
    podcasts->fetch();
    EXPECT_EQ(arrangedNames(podcasts->arrangedObjects(), "name"), (std::vector<std::string>{"Second's"}))
        << "another show changes the predicates too";
}

TEST_F(RadioLists, TheTrackHistoryAsksForTheLastHourAndShowsTheRadiosTracksNewestFirst) {
    auto radio = std::dynamic_pointer_cast<KRRadio>(insert("Radio", {{"identifier", 3}}));
    insert("Track", {{"identifier", 99}, {"title", "Elsewhere"}});
    server.answer("/radio/api/get_all_events/",
                  items({item("radio_event", 1, {{"title", "Older"}, {"id_radio", 3}, {"date_end", 1000}}),
                         item("radio_event", 2, {{"title", "Newer"}, {"id_radio", 3}, {"date_end", 2000}})}));
    auto history = KRTrackHistoryRemoteArrayController::create();
    EXPECT_FALSE(history->listObjectsWithCompletionBlock(nullptr)) << "no radio, no list";
    history->setRadio(radio);
    history->setClient(clientForServer());
    // Taken before the list, so the start the request carries can be compared with one hour before
    // this time.
    core::Date before = core::Date::now();
    ASSERT_TRUE(listAndWait(history));
    // Newest first by "date_end": 2000 before 1000.
    EXPECT_EQ(arrangedNames(history->arrangedObjects(), "title"), (std::vector<std::string>{"Newer", "Older"}));
    std::string query = server.requests().back().query;
    // rfind at position 0 checks that the query begins with this prefix.
    EXPECT_EQ(query.rfind("id_radio=3&start=", 0), 0u) << query;
    std::string start = core::Value(before.addingSeconds(-3600)).description();
    // Compares only the first ten characters of the start value with those of the description of
    // `before` minus 3600 seconds.
    EXPECT_EQ(query.substr(std::string("id_radio=3&start=").size(), 10), start.substr(0, 10)) << query;
}

TEST_F(RadioLists, TheCurrentTrackControllerReadsTheTrackOnAir) {
    auto radio = std::dynamic_pointer_cast<KRRadio>(
        insert("Radio", {{"identifier", 3}, {"currentTrackURL", "/radio/api/current_track/3.json"}}));
    auto controller = KRCurrentTrackRemoteObjectController::initWithRadio(radio);
    auto predicate = controller->fetchPredicate();
    ASSERT_TRUE(predicate);
    controller->setRadio(radio);
    // Setting the same radio again leaves the predicate equal to the one read before.
    EXPECT_EQ(controller->fetchPredicate(), predicate) << "the same radio changes nothing";

    server.answer("/radio/api/current_track/3.json", items({item("radio_event", 7, {{"id_radio", 3}})}));
    controller->setClient(clientForServer());
    bool done = false;
    ASSERT_TRUE(controller->readObjectWithCompletionBlock([&](bool, core::ErrorPtr) { done = true; }));
    ASSERT_TRUE(testsupport::runUntil([&] { return done; }));
    auto track = controller->content().objectAs<KRTrack>();
    ASSERT_TRUE(track);
    // The track that is read is also set as the radio's current track.
    EXPECT_EQ(track, radio->currentTrack());

    controller->setRadio(nullptr);
    EXPECT_FALSE(controller->fetchPredicate());
    // A radio with an empty currentTrackURL cannot be read: the read does not start and its
    // completion never runs.
    auto silent = std::dynamic_pointer_cast<KRRadio>(insert("Radio", {{"identifier", 4}, {"currentTrackURL", ""}}));
    auto never = KRCurrentTrackRemoteObjectController::initWithRadio(silent);
    EXPECT_FALSE(never->readObjectWithCompletionBlock([](bool, core::ErrorPtr) { ADD_FAILURE(); }));
}

TEST_F(RadioLists, TheCurrentShowControllerReadsTheShowOnAir) {
    auto radio = std::dynamic_pointer_cast<KRRadio>(
        insert("Radio", {{"identifier", 3}, {"currentShowURL", "/radio/api/current_show/3.json"}}));
    server.answer("/radio/api/current_show/3.json", items({item("emission", 10, {{"name", "Early Flight"}})}));
    auto controller = KRCurrentShowRemoteObjectController::initWithRadio(radio);
    controller->setClient(clientForServer());
    bool done = false;
    ASSERT_TRUE(controller->readObjectWithCompletionBlock([&](bool, core::ErrorPtr) { done = true; }));
    ASSERT_TRUE(testsupport::runUntil([&] { return done; }));
    auto show = controller->content().objectAs<KRShow>();
    ASSERT_TRUE(show);
    EXPECT_EQ(show->name(), "Early Flight");
    EXPECT_EQ(radio->currentShow(), show);
}

// A success with no resources (status 1, no "root_tab") means nothing is on
// air: the read completes without error and the radio holds no show or track.
TEST_F(RadioLists, ASuccessWithoutResourcesLeavesNothingOnAir) {
    auto radio =
        std::dynamic_pointer_cast<KRRadio>(insert("Radio", {{"identifier", 3},
                                                            {"currentShowURL", "/radio/api/current_show/3.json"},
                                                            {"currentTrackURL", "/radio/api/current_track/3.json"}}));
    auto show = insert("Show", {{"identifier", 10}, {"radio", core::Value(radio)}});
    auto track =
        std::dynamic_pointer_cast<KRTrack>(insert("Track", {{"identifier", 7}, {"radio", core::Value(radio)}}));
    radio->setCurrentTrack(track);
    ASSERT_EQ(radio->currentShow(), show);
    // An answer with errno 1 and no "root_tab", given to both paths.
    const Answer nothing{.contentType = "application/json", .body = R"({"errno_tab":{"sess":{"errno":1,"msg":""}}})"};
    server.answer("/radio/api/current_show/3.json", nothing);
    server.answer("/radio/api/current_track/3.json", nothing);

    // Generic, so it works for both controller types. objectCameBack starts true, so the
    // EXPECT_FALSE below can only pass once the completion has set it. The message calls
    // error->description() only when an error is present, because gtest streams the message only
    // on failure.
    auto read = [&](auto controller) {
        controller->setClient(clientForServer());
        bool done = false, objectCameBack = true;
        core::ErrorPtr error;
        EXPECT_TRUE(controller->readObjectWithCompletionBlock([&](bool ok, core::ErrorPtr e) {
            objectCameBack = ok;
            error = e;
            done = true;
        }));
        EXPECT_TRUE(testsupport::runUntil([&] { return done; }));
        EXPECT_FALSE(objectCameBack);
        EXPECT_FALSE(error) << error->description();
    };
    read(KRCurrentShowRemoteObjectController::initWithRadio(radio));
    read(KRCurrentTrackRemoteObjectController::initWithRadio(radio));
    EXPECT_FALSE(radio->currentShow());
    EXPECT_FALSE(radio->currentTrack());
}

TEST_F(RadioLists, TheMenuShowListBeginsWithTheAllShowsItem) {
    // A plain object stands for the "all shows" item, and it is arranged even before any fetch.
    auto item = std::make_shared<core::Object>();
    auto menu = KRMenuShowRemoteArrayController::initWithItem(item);
    ASSERT_EQ(menu->arrangedObjects().size(), 1u);
    EXPECT_EQ(menu->arrangedObjects()[0].object(), item);

    insert("Show", {{"identifier", 1}, {"name", "Shown"}, {"enabled", true}});
    menu->fetch();
    // Read by key-value access, so the first item is also seen there and not only through
    // arrangedObjects().
    core::Value arranged = menu->valueForKey("arrangedObjects");
    ASSERT_EQ(arranged.count(), 2u);
    EXPECT_EQ(arranged[0].object(), item);
    EXPECT_EQ(core::valueForKey(arranged[1], "name").stringOr(""), "Shown");
}

TEST_F(RadioLists, TheVideoListPagesThroughTheChannelNewestFirst) {
    server.answer("/social/api/get_youtube_video.json/argv/id_youtube_user/kestrelradio",
                  items({item("youtube_video", 1, {{"title", "Old"}, {"published", "2014-01-01T00:00:00.000Z"}}),
                         item("youtube_video", 2, {{"title", "New"}, {"published", "2014-02-01T00:00:00.000Z"}})}));
    auto videos = KRVideoRemoteArrayController::create();
    videos->setClient(clientForServer());
    ASSERT_TRUE(listAndWait(videos));
    EXPECT_EQ(arrangedNames(videos->arrangedObjects(), "title"), (std::vector<std::string>{"New", "Old"}));
    // Asks for the first page of 30. Only two videos come back, fewer than 30, so the list is
    // complete.
    EXPECT_EQ(server.requests().back().query, "a=30&de=0");
    EXPECT_TRUE(videos->hasRetrievedAll());
}

TEST_F(RadioLists, TheVideoChannelsAreMadeOnceOverAnEmptyStore) {
    auto channels = KRVideoChannelArrayController::create();
    // Making the controller over an empty store inserts the three channels.
    EXPECT_EQ(count("VideoChannel"), 3u);
    channels->fetch();
    ASSERT_EQ(channels->arrangedObjects().size(), 3u);
    auto bundle = core::Bundle::mainBundle();
    // The expected titles are the main bundle's localized strings, in the order they are arranged.
    std::vector<std::string> expected{bundle->localizedString("YouTube", "", "Localizable"),
                                      bundle->localizedString("Live", "", "Localizable"),
                                      bundle->localizedString("TV", "", "Localizable")};
    EXPECT_EQ(arrangedNames(channels->arrangedObjects(), "title"), expected);
    auto live = channels->arrangedObjects()[1].objectAs<KRVideoChannel>();
    EXPECT_EQ(live->channelTypeAsEnum(), KRVideoChannelTypeWebsite);
    EXPECT_EQ(live->websiteURLString(), bundle->localizedString("Live.Website", "", "Localizable"));
    EXPECT_EQ(channels->arrangedObjects()[0].objectAs<KRVideoChannel>()->channelTypeAsEnum(), KRVideoChannelTypeList);

    // Making a second controller does not add channels: the count stays at 3.
    KRVideoChannelArrayController::create();
    EXPECT_EQ(count("VideoChannel"), 3u);
}

}  // namespace
