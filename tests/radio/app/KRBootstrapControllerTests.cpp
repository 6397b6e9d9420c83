// The bootstrap controller and the application delegate in the headless
// host, against the development server's files served by a fixture server
// in place of 127.0.0.1:8642 (the build's default hosts): the first launch,
// the launches with stored lists, the failures (no server, no radio, no
// news), the error screen listing again by itself, the radio picked last
// across a start, the radios-changed notice, the logout, the launch
// message's network indicator and the delegate's calls (RadioAppTest.h: what
// every test of the application is given). The walks through the whole
// application are KRApplicationWalkTests.cpp's.
#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include <memory>
#include <string>
#include <vector>

#include "libs/engagement/EngagementAgent.h"
#include "libs/pipeline/core/RUDNetworkActivityIndicator.h"
#include "news/services/lists/BCInstanceRemoteArrayController.h"
#include "news/services/model/BCBrivoServicesDocumentController.h"
#include "news/services/service/BCClient.h"
#include "platform/core/files/SingleInstance.h"
#include "platform/core/files/UserDefaults.h"
#include "platform/core/formats/Date.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/core/threads/Timer.h"
#include "platform/net/HTTPFetcher.h"
#include "platform/net/Reachability.h"
#include "platform/store/FetchRequest.h"
#include "platform/store/ManagedObjectContext.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/testing/HeadlessHost.h"
#include "platform/ui/core/Window.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/text/SearchBar.h"
#include "platform/ui/text/Label.h"
#include "radio/app/KRBootstrapController.h"
#include "radio/app/KestrelRadioAppDelegate.h"
#include "radio/core/audio/KRAudioController.h"
#include "radio/core/audio/KRRadioPlayerController.h"
#include "radio/core/lists/KRRadioRemoteArrayController.h"
#include "radio/core/model/KRRadio.h"
#include "news/services/model/BCInstance.h"
#include "news/services/model/BCUser.h"
#include "news/screens/account/BCLoginViewController.h"
#include "news/screens/profile/BCProfileHeaderViewController.h"
#include "news/screens/profile/BCProfileViewController.h"
#include "news/screens/settings/BCSettingsViewController.h"
#include "libs/ads/AdCloseButton.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/testing/ControlDrivers.h"
#include "platform/ui/sheets/AlertView.h"
#include "radio/screens/account/KRLoginViewController.h"
#include "radio/screens/account/KRProfileViewController.h"
#include "radio/screens/account/KRSettingsViewController.h"
#include "radio/screens/player/KRRadioPlayerViewController.h"
#include "radio/screens/shell/KRMenuViewController.h"
#include "tools/devserver/DevServerNewsSession.h"
#include "radio/screens/account/KRAttributionTracker.h"
#include "radio/screens/base/KRLook.h"
#include "radio/screens/home/KRHomeViewController.h"
#include "radio/screens/picker/KRRadioPickerViewController.h"
#include "radio/screens/shell/KRErrorViewController.h"
#include "radio/screens/shell/KRLoadingViewController.h"
#include "radio/screens/shell/KRSideViewPanelController.h"
#include "tests/radio/core/RadioTestSupport.h"
#include "tests/radio/core/audio/ScriptedAudioPlayer.h"
#include "tests/radio/app/RadioAppTest.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RunLoopDrivers.h"

namespace {

class KRBootstrapTest : public RadioAppTest {
protected:
    void SetUp() override {
        RadioAppTest::SetUp();
        changed_ = core::NotificationCenter::defaultCenter().addObserver(
            KRRadiosDidChangeSignificantlyNotification, nullptr,
            [this](const core::Notification& note) { notices.push_back(note.userInfo.get("radios")); });
    }
    void TearDown() override {
        core::NotificationCenter::defaultCenter().removeObserver(changed_);
        RadioAppTest::TearDown();
    }

    // Requests for the build's hosts reach a port nothing listens on.
    void serveNothing() {
        auto closed = std::make_unique<testsupport::FixtureServer>(KESTREL_DEVSERVER_DATA);
        std::string entry = closed->connectToEntry("127.0.0.1", 8642);
        closed.reset();  // its port is closed now
        net::HTTPFetcher::setConnectToForTesting({entry});
    }

    core::Ref<KRBootstrapController> launch() {
        auto bootstrap = KRBootstrapController::create();
        bootstrap->setWindow(window_);
        window_->setRootViewController(bootstrap->launchWithOptions({}));
        return bootstrap;
    }
    bool listed(const core::Ref<KRBootstrapController>& bootstrap, double timeout = 10) {
        return testsupport::runUntil([&] { return bootstrap->listingsInFlight() == 0; }, timeout);
    }
    template <class T>
    bool rootIs() const {
        return std::dynamic_pointer_cast<T>(window_->rootViewController()) != nullptr;
    }
    static double lastListing() {
        return core::UserDefaults::standardUserDefaults()->doubleForKey(KRBootstrapController::LastRemoteListKey);
    }
    static void setLastListing(double secondsAgo) {
        auto defaults = core::UserDefaults::standardUserDefaults();
        defaults->setDouble(core::Date::now().secondsSince1970 - secondsAgo, KRBootstrapController::LastRemoteListKey);
    }
    std::size_t requestsFor(const std::string& prefix) const {
        std::size_t n = 0;
        for (const auto& request : server.requests()) n += request.path.starts_with(prefix) ? 1 : 0;
        return n;
    }
    // A first launch that lists both (the stores then hold them).
    void listOnce() {
        auto bootstrap = launch();
        ASSERT_TRUE(listed(bootstrap));
        ASSERT_TRUE(rootIs<KRSideViewPanelController>());
        server.clearRequests();
        notices.clear();
    }

    std::vector<core::Value> notices;
    core::NotificationCenter::Token changed_{};
};

TEST_F(KRBootstrapTest, FirstLaunchShowsLoadingListsRadiosThenInstancesStoresTheTimeAndPostsNothing) {
    auto bootstrap = launch();
    EXPECT_TRUE(rootIs<KRLoadingViewController>());
    ASSERT_TRUE(listed(bootstrap));
    EXPECT_TRUE(rootIs<KRSideViewPanelController>());
    EXPECT_EQ(bootstrap->radioRemoteArrayController()->arrangedObjects().size(), 3u);
    EXPECT_FALSE(bootstrap->instanceRemoteArrayController()->arrangedObjects().empty());
    // Radios first, then the instances.
    auto requests = server.requests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_TRUE(requests[0].path.starts_with("/radio/api/get_radio.json"));
    EXPECT_TRUE(requests[1].path.starts_with("/actu/mobile/arbo"));
    EXPECT_NEAR(lastListing(), core::Date::now().secondsSince1970, 60);
    EXPECT_TRUE(notices.empty()) << "no radios were known before";
    // The look, the ad server and the agent were set up; pushes were asked for.
    auto agent = engagement::Agent::sharedAgent();
    EXPECT_TRUE(agent->isRegistered());
    EXPECT_EQ(agent->pushDelegate().get(), bootstrap.get());
    ASSERT_FALSE(ui::Application::sharedApplication()->remoteNotificationRegistrations().empty());
    EXPECT_EQ(ui::Application::sharedApplication()->remoteNotificationRegistrations().back(),
              ui::RemoteNotificationTypeBadge | ui::RemoteNotificationTypeSound | ui::RemoteNotificationTypeAlert);
}

// The look reaches a search bar's "Annuler": the menu's face and grey, not
// the system's face.
TEST_F(KRBootstrapTest, ASearchBarsButtonsTakeTheMenusFace) {
    auto bootstrap = KRBootstrapController::create();
    auto bar = std::make_shared<ui::SearchBar>(gfx::Rect{0, 0, 320, 44});
    window_->rootViewController()->view()->addSubview(bar);
    host_->layout();
    auto cancel = std::dynamic_pointer_cast<ui::Button>(bar->cancelItem()->view());
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->font()->fontName(), kr_menuCellFontWith(12)->fontName());
    EXPECT_EQ(cancel->font()->pointSize(), 12);
    EXPECT_EQ(cancel->titleColorForState(ui::ControlStateNormal), kr_menuSectionTextColor());
}

TEST_F(KRBootstrapTest, BothListsStoredShowTheSidePanelAtOnceAndListOnlyAfterADay) {
    listOnce();
    setLastListing(KRBootstrapController::RelistInterval - 5);  // a day ago at most
    auto recent = launch();
    EXPECT_TRUE(rootIs<KRSideViewPanelController>());
    EXPECT_EQ(recent->listingsInFlight(), 0);
    EXPECT_EQ(server.requestCount(), 0u);

    setLastListing(KRBootstrapController::RelistInterval + 1);
    auto stale = launch();
    EXPECT_TRUE(rootIs<KRSideViewPanelController>()) << "the listing runs behind the side panel";
    EXPECT_EQ(stale->listingsInFlight(), 1);
    ASSERT_TRUE(listed(stale));
    EXPECT_EQ(requestsFor("/radio/api/get_radio.json"), 1u);
    EXPECT_EQ(requestsFor("/actu/mobile/arbo"), 1u);
    EXPECT_TRUE(rootIs<KRSideViewPanelController>());
    EXPECT_TRUE(notices.empty()) << "the same radios";
}

TEST_F(KRBootstrapTest, TheRadioPickedLastPlaysAndIsHighlightedAtTheNextStartAfterTheAudioStoppedAtExit) {
    listOnce();
    auto panel = std::dynamic_pointer_cast<KRSideViewPanelController>(window_->rootViewController());
    ASSERT_TRUE(panel);
    host_->layout();
    const core::Array& radios = panel->menuVC()->radioRemoteArrayController()->arrangedObjects();
    ASSERT_GE(radios.size(), 2u);
    auto picked = radios[1].objectAs<KRRadio>();
    EXPECT_NE(KRRadioPlayerController::sharedInstance()->radio(), picked) << "the first start plays the first radio";

    // The listener picks the second radio in the menu.
    panel->toggleLeftPanel();
    host_->finishAnimations();
    host_->layout();
    auto row = panel->menuVC()->tableView()->cellForRowAtIndexPath({KRMenuViewController::SectionRadios, 1});
    ASSERT_TRUE(row);
    ASSERT_TRUE(host_->tap(*row));
    host_->finishAnimations();
    ASSERT_EQ(KRRadioPlayerController::sharedInstance()->radio(), picked);

    // The program's exit stops the audio (the player is left without a
    // radio), then the defaults are written.
    KRRadioPlayerController::sharedInstance()->setRadio(nullptr);
    KRAudioController::sharedInstance()->setAvPlayer(nullptr);
    ASSERT_TRUE(core::UserDefaults::standardUserDefaults()->synchronize());

    // The next start reads the defaults from the file again: the picked
    // radio plays, the home's picker and the menu mark it.
    core::UserDefaults::resetStandardUserDefaults();
    window_->setRootViewController(std::make_shared<ui::ViewController>());
    panel.reset();
    auto bootstrap = launch();
    ASSERT_TRUE(listed(bootstrap));
    auto next = std::dynamic_pointer_cast<KRSideViewPanelController>(window_->rootViewController());
    ASSERT_TRUE(next);
    host_->layout();
    auto radio = KRRadioPlayerController::sharedInstance()->radio();
    ASSERT_TRUE(radio);
    EXPECT_EQ(radio->identifier().integerValue(), picked->identifier().integerValue());
    auto picker = std::dynamic_pointer_cast<KRHomeViewController>(next->homeVC())->radioPickerViewController();
    ASSERT_TRUE(picker->selectedRadio());
    EXPECT_EQ(picker->selectedRadio()->identifier().integerValue(), picked->identifier().integerValue());
    EXPECT_EQ(next->menuVC()->tableView()->indexPathForSelectedRow(),
              (ui::IndexPath{KRMenuViewController::SectionRadios, 1}));
}

// A start over 100,000 stored radios (and the news instances, listed
// today): the bootstrap controller, the menu and the home's picker read
// them over several turns, and the main loop keeps turning meanwhile. A
// timer every 5 ms records the most processor time the main thread spent
// between two of its firings, and a second launch of the application,
// tried again and again from another thread, has its hand-over taken each
// time. The three fetches of every radio in the launch's turn held the
// main loop 2.5 s and more.
TEST_F(KRBootstrapTest, AStartOverAHundredThousandStoredRadiosKeepsTheMainLoopTurning) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers make every turn several times longer.
    constexpr int kRadios = 20000;
    constexpr double kLongestTurnBound = 3.0;
#else
    constexpr int kRadios = 100000;
    constexpr double kLongestTurnBound = 1.0;
#endif
    // Both lists stored and listed today; the radios' context then holds
    // none of them, as in a new process.
    core::ErrorPtr error;
    auto news = BCBrivoServicesDocumentController::defaultDocument()->managedObjectContext();
    news->insertNewObject("Instance")->setValueForKey(core::Value(1), "identifier");
    ASSERT_TRUE(news->save(&error));
    setLastListing(0);
    auto context = radiotest::radioContext();
    for (int i = 1; i <= kRadios; ++i) {
        auto radio = context->insertNewObject("Radio");
        radio->setValueForKey(core::Value(i), "identifier");
        radio->setValueForKey(core::Value("Radio " + std::to_string(i)), "title");
        radio->setValueForKey(core::Value(true), "enabled");
    }
    ASSERT_TRUE(context->save(&error)) << error->description();
    context->reset();
    const std::size_t stored = static_cast<std::size_t>(kRadios);

    core::SingleInstance primary;
    ASSERT_EQ(primary.acquire({}, nullptr), core::SingleInstance::Role::Primary);
    std::atomic<int> handedOver{0};
    primary.setHandOverHandler([&](const std::vector<std::string>&) { ++handedOver; });
    testsupport::LongestTurnWatch turns;
    std::atomic<bool> started = false, done = false, launcherEnded = false;
    std::atomic<int> refused{0};
    std::thread launcher([&] {
        while (!started) std::this_thread::yield();
        while (!done) {
            core::SingleInstance second;
            if (second.acquire({"--raise"}, nullptr) != core::SingleInstance::Role::HandedOver) ++refused;
        }
        launcherEnded = true;
    });
    turns.restart();  // the launch itself counts as a turn
    started = true;
    auto bootstrap = launch();
    EXPECT_TRUE(rootIs<KRSideViewPanelController>()) << "the stored lists show at once";
    auto panel = std::dynamic_pointer_cast<KRSideViewPanelController>(window_->rootViewController());
    ASSERT_TRUE(panel);
    auto home = std::dynamic_pointer_cast<KRHomeViewController>(panel->homeVC());
    ASSERT_TRUE(home);
    auto picker = home->radioPickerViewController();
    // Read by the three controllers, and shown by the picker (a turn after
    // its radios came).
    bool read = testsupport::runUntil(
        [&] {
            return bootstrap->radioRemoteArrayController()->arrangedObjects().size() == stored &&
                   panel->menuVC()->radioRemoteArrayController()->arrangedObjects().size() == stored &&
                   picker->radioRemoteArrayController()->arrangedObjects().size() == stored &&
                   picker->collectionView()->numberOfItemsInSection(0) == static_cast<long>(stored);
        },
        600);
    done = true;
    // The last launch may still wait for the main loop's answer.
    testsupport::runUntil([&] { return launcherEnded.load(); }, 60);
    launcher.join();
    turns.stop();
    double longest = turns.longestSeconds();
    ASSERT_TRUE(read);
    EXPECT_EQ(bootstrap->listingsInFlight(), 0) << "listed today: no listing";
    // The radio played at start is marked in the picker and the menu once they are read.
    auto playing = KRRadioPlayerController::sharedInstance()->radio();
    ASSERT_TRUE(playing);
    host_->layout();
    EXPECT_EQ(picker->selectedRadio(), playing);
    EXPECT_EQ(picker->collectionView()->numberOfItemsInSection(0), static_cast<long>(stored));
    EXPECT_EQ(panel->menuVC()->tableView()->numberOfRowsInSection(KRMenuViewController::SectionRadios),
              static_cast<long>(stored));
    // A generous bound that still catches a held loop: the figure itself
    // (aim: 100 ms a turn) is radio_start_bench's, measured away from a
    // loaded test run.
    EXPECT_LT(longest, kLongestTurnBound) << "the main thread worked " << longest << " s without turning its loop";
    EXPECT_GT(handedOver.load(), 0);
    EXPECT_EQ(refused.load(), 0) << "a second launch found no answer";
    RecordProperty("longestTurnSeconds", std::to_string(longest));
}

TEST_F(KRBootstrapTest, RadiosWithoutInstancesShowLoadingAndListEvenAfterARecentListing) {
    radiotest::insert("Radio", {{"identifier", 1}, {"title", "Kestrel Radio"}, {"enabled", true}});
    setLastListing(10);
    auto bootstrap = launch();
    EXPECT_TRUE(rootIs<KRLoadingViewController>());
    EXPECT_EQ(bootstrap->listingsInFlight(), 1);
    ASSERT_TRUE(listed(bootstrap));
    EXPECT_TRUE(rootIs<KRSideViewPanelController>());
}

TEST_F(KRBootstrapTest, NoServerShowsTheErrorScreenThenListsAgainWhenTheServerComesBack) {
    net::Reachability::setSimulatedStatusForTesting(net::NotReachable);
    serveNothing();
    auto bootstrap = launch();
    EXPECT_TRUE(rootIs<KRLoadingViewController>());
    ASSERT_TRUE(listed(bootstrap, 30));
    ASSERT_TRUE(rootIs<KRErrorViewController>());
    auto errorScreen = bootstrap->errorViewController();
    ASSERT_TRUE(errorScreen->error());
    host_->layout();
    EXPECT_EQ(errorScreen->connectionStatusLabel()->text(), errorScreen->error()->localizedDescription());
    EXPECT_EQ(lastListing(), 0) << "a failed listing stores no time";

    // The server is back and the monitor says so: the loading screen, then the side panel.
    serveAt8642(server);
    net::Reachability::setSimulatedStatusForTesting(net::ReachableViaWiFi);
    EXPECT_TRUE(rootIs<KRLoadingViewController>());
    ASSERT_TRUE(listed(bootstrap));
    EXPECT_TRUE(rootIs<KRSideViewPanelController>());
    EXPECT_GT(lastListing(), 0);
}

// The error screen's retry as this application wires it (its schedule is
// HSErrorScreenRetry's, tested with it): the service answers errors, the
// error screen lists again 2 s (of the manual clock) after the failure and
// stays on screen meanwhile; becoming active lists at once; once the
// service is back the side panel shows and nothing is tried again,
// becoming active included.
TEST_F(KRBootstrapTest, TheErrorScreenListsAgainByItselfUntilAListingSucceeds) {
    testsupport::ScopedManualClock clock;
    server.answer("/radio/api/get_radio.json/", {.status = 500, .body = "down"});
    auto bootstrap = launch();
    ASSERT_TRUE(listed(bootstrap));
    ASSERT_TRUE(rootIs<KRErrorViewController>());
    double failed = clock.now().secondsSince1970;
    ASSERT_TRUE(testsupport::runUntil([&] { return bootstrap->listingsInFlight() == 1; }));
    EXPECT_NEAR(clock.now().secondsSince1970 - failed, 2, 1e-6);
    EXPECT_TRUE(rootIs<KRErrorViewController>()) << "the error screen stays while it lists again";
    ASSERT_TRUE(listed(bootstrap));
    EXPECT_TRUE(rootIs<KRErrorViewController>());
    EXPECT_EQ(requestsFor("/radio/api/get_radio.json"), 2u);

    server.clearAnswers();  // the service is back
    auto app = ui::Application::sharedApplication();
    app->resignActive();
    const double before = clock.now().secondsSince1970;
    app->becomeActive();
    EXPECT_EQ(bootstrap->listingsInFlight(), 1) << "at once";
    EXPECT_TRUE(rootIs<KRErrorViewController>());
    ASSERT_TRUE(listed(bootstrap));
    EXPECT_TRUE(rootIs<KRSideViewPanelController>());
    EXPECT_GT(lastListing(), 0);
    EXPECT_LT(clock.now().secondsSince1970 - before, HSRetrySchedule::FirstInterval);
    testsupport::runFor(120);
    app->resignActive();
    app->becomeActive();
    EXPECT_EQ(bootstrap->listingsInFlight(), 0) << "off the error screen, nothing is listed again";
    EXPECT_EQ(requestsFor("/radio/api/get_radio.json"), 3u);
}

// A broken answer (a JSON string never closed): the error screen shows a
// French sentence, and the parser's own text goes to the log only.
TEST_F(KRBootstrapTest, ABrokenAnswerShowsAFrenchSentenceAndLogsTheParsersText) {
    testsupport::LogCapture log;
    server.answer("/radio/api/get_radio.json/", {.contentType = "application/json", .body = R"({"errno_tab": "sess)"});
    auto bootstrap = launch();
    ASSERT_TRUE(listed(bootstrap));
    ASSERT_TRUE(rootIs<KRErrorViewController>());
    host_->layout();
    EXPECT_EQ(bootstrap->errorViewController()->connectionStatusLabel()->text(), "Les données reçues sont illisibles.");
    EXPECT_EQ(log.count("cannot list Radios"), 1u) << log.text();
    EXPECT_EQ(log.count("The JSON text is not valid"), 1u) << log.text();
}

// An empty list: the error screen says that no radio is there (not the
// connection's state), and the log says it too.
TEST_F(KRBootstrapTest, NoRadioListedShowsAndLogsWhyOnTheErrorScreen) {
    testsupport::LogCapture log;
    server.answer("/radio/api/get_radio.json/",
                  {.contentType = "application/json", .body = radiotest::envelope(core::Array{})});
    auto bootstrap = launch();
    ASSERT_TRUE(listed(bootstrap));
    ASSERT_TRUE(rootIs<KRErrorViewController>());
    host_->layout();
    EXPECT_EQ(bootstrap->errorViewController()->connectionStatusLabel()->text(),
              "Aucune radio n'est disponible pour le moment.");
    EXPECT_EQ(log.count("no Radio listed"), 1u) << log.text();
}

TEST_F(KRBootstrapTest, ANewsErrorLeavesTheRadiosWorkingAndTheListingIsTriedAgainAtTheNextLaunch) {
    server.answer("/actu/mobile/arbo/", {.status = 500, .body = "down"});
    auto bootstrap = launch();
    ASSERT_TRUE(listed(bootstrap));
    EXPECT_TRUE(rootIs<KRSideViewPanelController>());
    EXPECT_EQ(bootstrap->radioRemoteArrayController()->arrangedObjects().size(), 3u);
    EXPECT_TRUE(bootstrap->instanceRemoteArrayController()->arrangedObjects().empty());
    EXPECT_EQ(lastListing(), 0) << "only a listing of both lists stores its time";
    auto panel = bootstrap->sidePanelViewController();
    panel->view();
    EXPECT_TRUE(panel->menuVC()->themaArrayController()->arrangedObjects().empty());

    // The news answers again: the next launch lists at once.
    server.clearAnswers();
    server.clearRequests();
    auto next = launch();
    EXPECT_EQ(next->listingsInFlight(), 1);
    ASSERT_TRUE(listed(next));
    EXPECT_FALSE(next->instanceRemoteArrayController()->arrangedObjects().empty());
    EXPECT_GT(lastListing(), 0);
}

TEST_F(KRBootstrapTest, AChangedListPostsOnceWithTheNewRadiosAndTheSameListPostsNothing) {
    listOnce();
    setLastListing(KRBootstrapController::RelistInterval + 1);
    // One radio less.
    server.answer("/radio/api/get_radio.json/",
                  {.contentType = "application/json",
                   .body = radiotest::envelope(
                       core::Array{core::Dictionary{{"model", "radio"},
                                                    {"id_type", 2},
                                                    {"title", "Kestrel Classics"},
                                                    {"source", "http://127.0.0.1:8642/streams/kestrel.mp3"}}},
                       core::Value(1))});
    auto bootstrap = launch();
    ASSERT_TRUE(listed(bootstrap));
    ASSERT_EQ(notices.size(), 1u);
    ASSERT_TRUE(notices[0].isArray());
    ASSERT_EQ(notices[0].array().size(), 1u);
    EXPECT_EQ(notices[0].array()[0].objectAs<KRRadio>()->identifier().integerValue(), 2);
}

TEST_F(KRBootstrapTest, OverlappingListingsEachPostTheChangeTheySaw) {
    listOnce();
    setLastListing(KRBootstrapController::RelistInterval + 1);
    server.answer("/radio/api/get_radio.json/",
                  {.contentType = "application/json",
                   .body = radiotest::envelope(
                       core::Array{core::Dictionary{{"model", "radio"},
                                                    {"id_type", 3},
                                                    {"title", "Kestrel Urban"},
                                                    {"source", "http://127.0.0.1:8642/streams/kestrel.mp3"}}},
                       core::Value(1)),
                   .delay = std::chrono::milliseconds(200)});
    auto bootstrap = launch();
    bootstrap->listRadiosAndInstances();  // a second listing while the first runs
    EXPECT_EQ(bootstrap->listingsInFlight(), 2);
    ASSERT_TRUE(listed(bootstrap));
    EXPECT_EQ(notices.size(), 2u) << "both listings began with three radios and ended with one";
}

TEST_F(KRBootstrapTest, RadiosAreSimilarByCountAndIdentifiersInOrder) {
    auto r1 = radiotest::insert("Radio", {{"identifier", 1}, {"title", "a"}, {"enabled", true}});
    auto r2 = radiotest::insert("Radio", {{"identifier", 2}, {"title", "b"}, {"enabled", true}});
    core::Array a{core::Value(r1), core::Value(r2)}, b{core::Value(r2), core::Value(r1)}, c{core::Value(r1)};
    EXPECT_TRUE(KRBootstrapController::radiosAreSimilar({}, {}));
    EXPECT_TRUE(KRBootstrapController::radiosAreSimilar(a, a));
    EXPECT_FALSE(KRBootstrapController::radiosAreSimilar(a, b));
    EXPECT_FALSE(KRBootstrapController::radiosAreSimilar(a, c));
}

TEST_F(KRBootstrapTest, LogoutEmptiesTheStoredNewsUsers) {
    auto bootstrap = launch();
    auto context = BCBrivoServicesDocumentController::defaultDocument()->managedObjectContext();
    auto user = context->insertNewObject("User");
    user->setValueForKey(core::Value(7), "identifier");
    ASSERT_TRUE(context->save(nullptr));
    core::NotificationCenter::defaultCenter().post(BCClientDidLogoutNotification, BCClient::sharedClient().get());
    auto users = context->executeFetchRequest(store::FetchRequest("User"), nullptr);
    ASSERT_TRUE(users);
    EXPECT_TRUE(users->empty());
    (void)bootstrap;
}

TEST_F(KRBootstrapTest, TheLaunchMessageKeepsTheIndicatorWhileOtherRequestsRun) {
    auto bootstrap = launch();
    ASSERT_TRUE(listed(bootstrap));
    ASSERT_TRUE(testsupport::runUntil(
        [] { return RUDNetworkActivityIndicator::sharedActivityIndicator()->activityCount() == 0; }));
    auto app = ui::Application::sharedApplication();
    auto indicator = RUDNetworkActivityIndicator::sharedActivityIndicator();
    indicator->pushActivity();  // another request under way
    engagement::Agent::sharedAgent()->simulateLaunchMessage(true);
    EXPECT_TRUE(app->isNetworkActivityIndicatorVisible()) << "the other request still runs";
    indicator->popActivity();

    bootstrap->willRetrieveLaunchMessage();
    EXPECT_TRUE(app->isNetworkActivityIndicatorVisible());
    bootstrap->didFinishRetrievingLaunchMessage(false);
    EXPECT_FALSE(app->isNetworkActivityIndicatorVisible());
    bootstrap->didFinishRetrievingLaunchMessage(false);  // unbalanced: nothing more
    EXPECT_EQ(indicator->activityCount(), 0);
}

// ---- the delegate ------------------------------------------------------------------

TEST_F(KRBootstrapTest, TheDelegateLaunchesStartsTheTrackerAndForwardsWhatItIsGiven) {
    auto app = ui::Application::sharedApplication();
    auto delegate = std::make_shared<KestrelRadioAppDelegate>();
    app->setDelegate(delegate);
    ASSERT_TRUE(app->didFinishLaunching());
    auto window = delegate->window();
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_TRUE(std::dynamic_pointer_cast<KRLoadingViewController>(window->rootViewController()))
        << "no network and no store: a screen at once";
    auto tracker = KRAttributionTracker::sharedTracker();
    EXPECT_TRUE(tracker->isStarted());
    app->becomeActive();
    app->resignActive();
    app->becomeActive();
    EXPECT_EQ(tracker->recordsOfKind("measure").size(), 2u);

    auto url = core::URL::parse("kestrelradio://open?x=1");
    ASSERT_TRUE(url);
    EXPECT_TRUE(app->handleOpenURL(*url, "org.example.source"));
    auto opened = tracker->recordsOfKind("openURL");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0]["url"].string(), "kestrelradio://open?x=1");
    EXPECT_EQ(opened[0]["sourceApplication"].string(), "org.example.source");
    EXPECT_FALSE(delegate->handleOpenURL(*app, *url));

    core::Data token{1, 2};
    app->didRegisterForRemoteNotifications(token);
    app->didReceiveRemoteNotification(core::Dictionary{{"aps", core::Dictionary{{"alert", "hi"}}}});
    int tokens = 0, pushes = 0;
    for (const auto& record : engagement::Agent::sharedAgent()->records()) {
        tokens += record.kind == "deviceToken";
        pushes += record.kind == "push";
    }
    EXPECT_EQ(tokens, 1);
    EXPECT_EQ(pushes, 1);
    ASSERT_TRUE(testsupport::runUntil([&] { return delegate->bootstrap()->listingsInFlight() == 0; }));

    // Will-terminate stops the audio: no pipeline outlives the application.
    auto audio = KRAudioController::sharedInstance();
    audio->prepareAudioWithURL(*core::URL::parse(server.url("/streams/kestrel.mp3")));
    ASSERT_TRUE(audio->avPlayer());
    delegate->applicationWillTerminate(*app);
    EXPECT_FALSE(audio->avPlayer());
}

// The media keys on a screen without a player (the search, presented over
// the side panel): no player receives them, so they reach the radio's
// player through the delegate, straight or at the end of the responder chain.
TEST_F(KRBootstrapTest, MediaKeysReachTheRadioOnAScreenWithoutAPlayer) {
    static std::vector<core::Ref<ScriptedAudioPlayer>> players;  // outlives the shared controller's factory
    players.clear();
    useScriptedPlayers(*KRAudioController::sharedInstance(), players);
    auto app = ui::Application::sharedApplication();
    auto delegate = std::make_shared<KestrelRadioAppDelegate>();
    app->setDelegate(delegate);
    ASSERT_TRUE(app->didFinishLaunching());
    ASSERT_TRUE(testsupport::runUntil([&] { return delegate->bootstrap()->listingsInFlight() == 0; }));
    auto panel = std::dynamic_pointer_cast<KRSideViewPanelController>(delegate->window()->rootViewController());
    ASSERT_TRUE(panel);
    host_->finishAnimations();
    const auto& radio = KRRadioPlayerController::sharedInstance();
    ASSERT_TRUE(radio->radio()) << "the home plays a radio";
    ASSERT_FALSE(players.empty());
    players.back()->becomeReady();
    ASSERT_EQ(radio->state(), KRRadioPlayerStatePlaying);

    auto instances = BCBrivoServicesDocumentController::defaultDocument()->managedObjectContext()->executeFetchRequest(
        store::FetchRequest("Instance"), nullptr);
    ASSERT_TRUE(instances && !instances->empty());
    panel->menuVcDidSelectSearchFromInstance(*panel->menuVC(),
                                             std::dynamic_pointer_cast<BCInstance>(instances->front()));
    host_->finishAnimations();
    ASSERT_TRUE(panel->presentedViewController()) << "the search is on screen";
    EXPECT_FALSE(app->isReceivingRemoteControlEvents()) << "no player on display";

    delegate->receiveRemoteControlEvent(ui::EventSubtype::RemoteControlPause);
    EXPECT_EQ(radio->state(), KRRadioPlayerStateStopped);
    delegate->receiveRemoteControlEvent(ui::EventSubtype::RemoteControlTogglePlayPause);
    EXPECT_EQ(radio->state(), KRRadioPlayerStatePreparing);
    players.back()->becomeReady();
    EXPECT_EQ(radio->state(), KRRadioPlayerStatePlaying);

    // Receiving, with a first responder that takes no remote control: the
    // event climbs the chain to the delegate.
    app->beginReceivingRemoteControlEvents();
    app->sendRemoteControlEvent(ui::EventSubtype::RemoteControlStop);
    EXPECT_EQ(radio->state(), KRRadioPlayerStateStopped);
    app->endReceivingRemoteControlEvents();

    panel->dismissViewController(false);
    KRAudioController::sharedInstance()->setPlayerFactory({});
}

}  // namespace
