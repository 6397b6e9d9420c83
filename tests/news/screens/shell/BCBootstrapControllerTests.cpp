// The kit's start-up controller through the headless host against a
// fixture server under the news hosts: the
// root by stored instances, the status bar over the loading screen, the daily listing, the error screen with the
// listing's error or the live connection text, the error screen listing
// again by itself, a listing again when the network comes back, overlapping listings, the changed-instances notice,
// the clean-up after a logout and a stored reader whose password the
// service now refuses.
#include <gtest/gtest.h>

#include "libs/ads/AdServer.h"
#include "news/screens/shell/BCSideMenuViewController.h"
#include "news/screens/base/BCBrivoKitBundle.h"
#include "news/screens/shell/BCBootstrapController.h"
#include "news/screens/shell/CensusClient.h"
#include "news/services/model/BCUser.h"
#include "platform/core/files/UserDefaults.h"
#include "platform/net/HTTPFetcher.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/testing/HeadlessHost.h"
#include "platform/ui/core/Screen.h"
#include "platform/ui/core/ValueConversions.h"
#include "tests/news/screens/KitShellTestSupport.h"
#include "tests/news/services/NewsServicesTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RunLoopDrivers.h"
#include "tests/support/screens/ScreenFixture.h"

namespace {

using newstest::json;

// The instance tree of the service: `count` news instances with their themas.
std::string instanceTree(int count) {
    core::Dictionary instances;
    for (int i = 1; i <= count; ++i) {
        core::Array themas{
            core::Value(core::Dictionary{{"model", "thema"}, {"id_type", i * 10}, {"name", "À la une"}})};
        instances.set(core::Value(std::to_string(i)),
                      core::Value(core::Dictionary{{"model", "instance"},
                                                   {"id_type", i},
                                                   {"name", "Brivo " + std::to_string(i)},
                                                   {"sub_domain", "fr"},
                                                   {"domain", "brivo.test"},
                                                   {"ambient_color", "#8AB824"},
                                                   {"items", core::Value(themas)}}));
    }
    return newstest::envelope(core::Value(instances), core::Value(1), "instances");
}

class BCBootstrapTest : public newstest::NewsClientTest {
protected:
    void SetUp() override {
        newstest::NewsClientTest::SetUp();
        net::HTTPFetcher::setConnectToForTesting({server.connectToEntry("www.brivo.test"),
                                                  server.connectToEntry("fr.brivo.test"),
                                                  server.connectToEntry("media.brivo.test")});
        kittest::serveAds(server, true);
        server.answer("/actu/mobile/get_fil.json", json(newstest::dataAnswer({})));
        net::Reachability::setSimulatedStatusForTesting(net::ReachableViaWiFi);
        window = std::make_shared<ui::Window>(ui::Screen::mainScreen()->bounds());
        changes = core::NotificationCenter::defaultCenter().addObserver(
            BCBootstrapController::InstancesDidChangeNotification, nullptr,
            [this](const core::Notification& n) { changed.push_back(n.userInfo.get("instances")); });
    }
    void TearDown() override {
        // What the screens asked of the server ends while it still answers.
        kittest::waitForServerWork();
        core::NotificationCenter::defaultCenter().removeObserver(changes);
        bootstrap.reset();
        window.reset();
        net::Reachability::setSimulatedStatusForTesting(std::nullopt);
        ads::AdServer::resetForTesting();
        newstest::NewsClientTest::TearDown();
    }
    void launch() {
        bootstrap = BCBootstrapController::create();
        bootstrap->setWindow(window);
        window->setRootViewController(bootstrap->launchWithOptions({}));
        window->makeKeyAndVisible();
    }
    std::size_t listings() {
        std::size_t n = 0;
        for (const auto& request : server.requests())
            if (request.path == "/actu/mobile/arbo/") ++n;
        return n;
    }
    bool settled() {
        return testsupport::runUntil([&] { return bootstrap->listingsInFlight() == 0; }, 60);
    }
    template <class T>
    bool rootIs() {
        return std::dynamic_pointer_cast<T>(window->rootViewController()) != nullptr;
    }
    std::string connectionText() { return bootstrap->errorViewController()->connectionStatusLabel()->text(); }

    ui::HeadlessHost host;
    core::Ref<ui::Window> window;
    core::Ref<BCBootstrapController> bootstrap;
    core::NotificationCenter::Token changes;
    std::vector<core::Value> changed;
};

// The census client gets the application's context when the controller is
// made, then the site's labels at launch, once each.
TEST_F(BCBootstrapTest, TheCensusGetsTheContextThenTheLabels) {
    auto& census = services::CensusClient::sharedClient();
    census.reset();
    server.answer("/actu/mobile/arbo/", json(instanceTree(2)));
    launch();
    EXPECT_EQ(census.calls(),
              (std::vector<std::string>{"setAppContext KestrelRadio 1.0", "setLabels ns_site=redavudavi"}));
    EXPECT_EQ(census.labels().get("ns_site"), core::Value("redavudavi"));
    ASSERT_TRUE(settled());
    census.reset();
}

TEST_F(BCBootstrapTest, WithOnlyTheOwnFeedStoredItLoadsListsAndShowsTheSideMenu) {
    server.answer("/actu/mobile/arbo/", json(instanceTree(2)));
    launch();
    EXPECT_TRUE(rootIs<BCLoadingViewController>());
    ASSERT_TRUE(settled());
    EXPECT_EQ(listings(), 1u);
    EXPECT_TRUE(rootIs<BCSideMenuViewController>());
    EXPECT_GT(core::UserDefaults::standardUserDefaults()->doubleForKey(BCBootstrapController::LastRemoteListKey), 0);
    EXPECT_TRUE(changed.empty()) << "no instance was shown before";
    testsupport::keepSnapshot(host, nullptr, "BCBootstrapController.home");
}

// The loading screen hides the status bar while it is on screen, after the
// window's root has appeared too; the home that follows shows it.
TEST_F(BCBootstrapTest, TheStatusBarIsHiddenWhileTheLoadingScreenIsOnScreen) {
    auto& application = ui::Application::sharedApplication();
    application->setStatusBarHidden(false);
    server.answer("/actu/mobile/arbo/", json(instanceTree(2)));
    launch();
    ASSERT_TRUE(rootIs<BCLoadingViewController>());
    EXPECT_TRUE(window->rootViewController()->isViewVisible());
    EXPECT_TRUE(application->isStatusBarHidden());
    ASSERT_TRUE(settled());
    ASSERT_TRUE(rootIs<BCSideMenuViewController>());
    EXPECT_FALSE(application->isStatusBarHidden());
}

TEST_F(BCBootstrapTest, WithNewsInstancesStoredAndARecentListingItShowsThemAndListsNothing) {
    kittest::storeInstances(2);
    auto rule = BCBootstrapController::create();
    for (double age : {100.0, 86399.5, 86401.0}) {
        core::UserDefaults::standardUserDefaults()->setDouble(core::Date::now().secondsSince1970 - age,
                                                              BCBootstrapController::LastRemoteListKey);
        EXPECT_EQ(rule->shouldListInstances(), age > 86400) << age;
    }
    rule.reset();
    core::UserDefaults::standardUserDefaults()->setDouble(core::Date::now().secondsSince1970 - 100,
                                                          BCBootstrapController::LastRemoteListKey);
    launch();
    EXPECT_TRUE(rootIs<BCSideMenuViewController>());
    // A listing would be in flight from the launch on: none ends, none was asked.
    ASSERT_TRUE(settled());
    EXPECT_EQ(listings(), 0u);
}

// The user's own feed is always stored: with no real instance and no
// listing, the reader sees the error screen, never an empty pager.
TEST_F(BCBootstrapTest, AFailedListingWithNoNewsInstanceShowsTheErrorScreenWithTheError) {
    server.answer("/actu/mobile/arbo/", json("{}", 500));
    launch();
    ASSERT_TRUE(settled());
    ASSERT_TRUE(rootIs<BCErrorViewController>());
    EXPECT_FALSE(connectionText().empty());
    EXPECT_EQ(connectionText(), bootstrap->errorViewController()->error()->localizedDescription());
}

// A broken answer: a French sentence on the error screen, the parser's
// own text in the log only.
TEST_F(BCBootstrapTest, ABrokenAnswerShowsAFrenchSentenceAndLogsTheParsersText) {
    testsupport::LogCapture log;
    server.answer("/actu/mobile/arbo/", json(R"({"errno_tab": "sess)"));
    launch();
    ASSERT_TRUE(settled());
    ASSERT_TRUE(rootIs<BCErrorViewController>());
    host.layout();
    EXPECT_EQ(connectionText(), "Les données reçues sont illisibles.");
    EXPECT_EQ(log.count("The JSON text is not valid"), 1u) << log.text();
}

// An empty listing (no news, or an answer that lists none): the error
// screen says so, never the connection's state, and the log says it too.
TEST_F(BCBootstrapTest, AnEmptyListingShowsAndLogsWhyOnTheErrorScreen) {
    testsupport::LogCapture log;
    server.answer("/actu/mobile/arbo/", json(instanceTree(0)));
    launch();
    ASSERT_TRUE(settled());
    ASSERT_TRUE(rootIs<BCErrorViewController>());
    host.layout();
    EXPECT_EQ(connectionText(), "Aucune actualité n'est disponible pour le moment.");
    EXPECT_EQ(log.count("no Instance listed"), 1u) << log.text();
}

// The error screen given no error shows the live connection text and
// follows it.
TEST_F(BCBootstrapTest, TheErrorScreenWithoutAnErrorFollowsTheConnection) {
    auto screen = BCErrorViewController::create();
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    host.layout();
    EXPECT_EQ(screen->connectionStatusLabel()->text(), "Connexion Internet active");
    net::Reachability::setSimulatedStatusForTesting(net::NotReachable);
    ASSERT_TRUE(
        testsupport::runUntil([&] { return screen->connectionStatusLabel()->text() == "Aucune connexion Internet"; }));
    testsupport::keepSnapshot(host, nullptr, "BCErrorViewController.offline");
}

// No server: the loading screen, then the error screen; when the network
// comes back and the server answers, a listing again and the side menu.
TEST_F(BCBootstrapTest, NoServerThenTheErrorScreenAndAListingAgainWhenTheNetworkIsBack) {
    server.answer("/actu/mobile/arbo/",
                  testsupport::FixtureServer::Answer{.drop = testsupport::FixtureServer::Answer::Drop::BeforeAnswer});
    launch();
    EXPECT_TRUE(rootIs<BCLoadingViewController>());
    // Both screens show the launch picture the Info dictionary names, the
    // kit's own (the news application's artwork), not the radio's.
    auto kitPicture = ui::imageNamed("launch_image", brivoKitBundle());
    ASSERT_TRUE(kitPicture);
    ASSERT_NE(kitPicture, ui::imageNamed("launch_image", core::Bundle::mainBundle()));
    auto launchPicture = [](const auto& screen) {
        return screen && screen->isViewLoaded() && screen->imageView() ? screen->imageView()->image() : nullptr;
    };
    EXPECT_EQ(launchPicture(bootstrap->loadingViewController()), kitPicture);
    testsupport::keepSnapshot(host, nullptr, "BCLoadingViewController.launch");
    ASSERT_TRUE(settled());
    ASSERT_TRUE(rootIs<BCErrorViewController>());
    EXPECT_EQ(launchPicture(bootstrap->errorViewController()), kitPicture);
    testsupport::keepSnapshot(host, nullptr, "BCErrorViewController.noServer");

    server.answer("/actu/mobile/arbo/", json(instanceTree(2)));
    net::Reachability::setSimulatedStatusForTesting(net::NotReachable);
    ASSERT_TRUE(testsupport::runUntil([&] { return !bootstrap->errorViewController()->hasInternetConnectivity(); }));
    net::Reachability::setSimulatedStatusForTesting(net::ReachableViaWiFi);
    ASSERT_TRUE(testsupport::runUntil([&] { return listings() == 2 && bootstrap->listingsInFlight() == 0; }));
    EXPECT_TRUE(rootIs<BCSideMenuViewController>());
}

// The error screen's retry as this application wires it (its schedule is
// HSErrorScreenRetry's, tested with it): the service answers errors, the
// error screen lists again 2 s (of the manual clock) after the failure and
// stays on screen meanwhile; becoming active lists at once; once the
// service is back the side menu shows and nothing is tried again, becoming
// active included.
TEST_F(BCBootstrapTest, TheErrorScreenListsAgainByItselfUntilAListingSucceeds) {
    testsupport::ScopedManualClock clock;
    server.answer("/actu/mobile/arbo/", json("{}", 500));
    launch();
    ASSERT_TRUE(settled());
    ASSERT_TRUE(rootIs<BCErrorViewController>());
    double failed = clock.now().secondsSince1970;
    ASSERT_TRUE(testsupport::runUntil([&] { return bootstrap->listingsInFlight() == 1; }));
    EXPECT_NEAR(clock.now().secondsSince1970 - failed, 2, 1e-6);
    EXPECT_TRUE(rootIs<BCErrorViewController>()) << "the error screen stays while it lists again";
    ASSERT_TRUE(settled());
    EXPECT_TRUE(rootIs<BCErrorViewController>());
    EXPECT_EQ(listings(), 2u);

    server.answer("/actu/mobile/arbo/", json(instanceTree(2)));  // the service is back
    auto app = ui::Application::sharedApplication();
    app->resignActive();
    const double before = clock.now().secondsSince1970;
    app->becomeActive();
    EXPECT_EQ(bootstrap->listingsInFlight(), 1) << "at once";
    EXPECT_TRUE(rootIs<BCErrorViewController>());
    ASSERT_TRUE(settled());
    EXPECT_TRUE(rootIs<BCSideMenuViewController>());
    EXPECT_LT(clock.now().secondsSince1970 - before, HSRetrySchedule::FirstInterval);
    testsupport::runFor(120);
    app->resignActive();
    app->becomeActive();
    EXPECT_EQ(bootstrap->listingsInFlight(), 0) << "off the error screen, nothing is listed again";
    EXPECT_EQ(listings(), 3u);
}

TEST_F(BCBootstrapTest, OverlappingListingsEachApplyTheirResultOnce) {
    server.answer("/actu/mobile/arbo/", json(instanceTree(2)));
    launch();
    bootstrap->listInstances();  // a second listing while the first runs
    EXPECT_EQ(bootstrap->listingsInFlight(), 2);
    core::Ref<ui::ViewController> firstRoot;
    ASSERT_TRUE(testsupport::runUntil([&] {
        if (!firstRoot && rootIs<BCSideMenuViewController>()) firstRoot = window->rootViewController();
        return bootstrap->listingsInFlight() == 0;
    }));
    EXPECT_EQ(listings(), 2u);
    EXPECT_EQ(window->rootViewController(), firstRoot) << "the second result keeps the side menu the first made";
    EXPECT_TRUE(changed.empty());
}

TEST_F(BCBootstrapTest, AListingThatChangesTheShownInstancesPostsTheNewListOnce) {
    kittest::storeInstances(2);
    server.answer("/actu/mobile/arbo/", json(instanceTree(3)));
    launch();  // never listed: the listing is due
    auto root = window->rootViewController();
    ASSERT_TRUE(settled());
    EXPECT_EQ(window->rootViewController(), root) << "the root stays";
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].array().size(), 4u) << "the own feed and three news instances";
}

TEST_F(BCBootstrapTest, InstanceListsAreSimilarByTheirIdentifiersInOrder) {
    auto stored = kittest::storeInstances(3);
    auto list = [&](std::vector<int> indexes) {
        core::Array out;
        for (int i : indexes) out.push_back(core::Value(std::static_pointer_cast<core::Object>(stored[i])));
        return out;
    };
    EXPECT_TRUE(BCBootstrapController::instancesAreSimilarTo({}, {}));
    EXPECT_TRUE(BCBootstrapController::instancesAreSimilarTo(list({0, 1}), list({0, 1})));
    EXPECT_FALSE(BCBootstrapController::instancesAreSimilarTo(list({0, 1}), list({0, 1, 2})));
    EXPECT_FALSE(BCBootstrapController::instancesAreSimilarTo(list({0, 1}), list({0, 2})));
}

TEST_F(BCBootstrapTest, ALogoutEmptiesTheOwnFeedAndDeletesTheStoredUsers) {
    ASSERT_TRUE(login().success);
    ASSERT_TRUE(BCUser::currentUser());
    launch();
    auto context = newstest::newsContext();
    auto own = BCThema::getOrCreateUserThemaWithManagedObjectContext(context);
    auto article = context->insertNewObject("Article");
    article->setValueForKey(core::Value(77), "identifier");
    own->setValueForKey(core::Value(core::Set{core::Value(std::static_pointer_cast<core::Object>(article))}),
                        "articleSet");
    core::ErrorPtr error;
    ASSERT_TRUE(context->save(&error));
    post([&](auto done) { BCClient::sharedClient()->logoutCompletion(done); });
    EXPECT_TRUE(newstest::fetch("User").empty());
    EXPECT_TRUE(own->valueForKey("articleSet").isNilOrNull() || own->valueForKey("articleSet").set().empty());
}

// A reader stored from an earlier launch whose password the service now
// refuses: the automatic login fails with the service's message, the reader
// is signed out and the stored password is gone.
TEST_F(BCBootstrapTest, AStoredReaderWhosePasswordIsRefusedIsSignedOutWithTheMessage) {
    ASSERT_TRUE(login().success);
    BCClient::resetSharedClient();
    ASSERT_TRUE(BCClient::sharedClient()->isLoggedIn());
    server.answer("/login/api/connect/", json("{}", 401));
    std::vector<core::Dictionary> failures;
    auto token = core::NotificationCenter::defaultCenter().addObserver(
        BCClientDidFailToLoginNotification, nullptr,
        [&](const core::Notification& n) { failures.push_back(n.userInfo); });
    server.answer("/actu/mobile/arbo/", json(instanceTree(2)));
    launch();
    ASSERT_TRUE(testsupport::runUntil([&] { return !failures.empty(); }));
    core::NotificationCenter::defaultCenter().removeObserver(token);
    const core::Value& error = failures[0].get("error");
    ASSERT_TRUE(error.isDictionary());
    EXPECT_EQ(error["domain"], core::Value(BCAccountErrorDomain));
    EXPECT_EQ(error["code"], core::Value(2));
    EXPECT_EQ(error["userInfo"][core::Error::LocalizedDescriptionKey],
              core::Value("Identifiant ou mot de passe incorrect."));
    EXPECT_FALSE(BCClient::sharedClient()->isLoggedIn());
    EXPECT_FALSE(BCClient::storedAccount()) << "the stored password is removed";
    EXPECT_FALSE(BCUser::currentUser());
}

}  // namespace
