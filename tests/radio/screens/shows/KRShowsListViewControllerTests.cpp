// The shows list in the headless host: the rows by name in capitals and
// their pages, a listing at each appearance, the stored shows kept without
// network, and a failed listing asked again at the next appearance.
#include <gtest/gtest.h>

#include "tests/radio/screens/shows/ShowsScreensTestSupport.h"

namespace {

using namespace showstest;

TEST_F(KRShowsScreensTest, ListsTheShowsByNameInCapitalsAndOpensTheirPages) {
    auto list = openList();
    ASSERT_TRUE(list);
    // Waits for four rows and for the listing to end, since shows already in the store can appear
    // as rows before the server's answer arrives.
    ASSERT_TRUE(
        runUntil([&] { return rowNames(*list).size() == 4 && !list->showRemoteArrayController()->isUpdating(); }));
    EXPECT_EQ(rowNames(*list),
              (std::vector<std::string>{"EARLY FLIGHT", "NIGHT GLIDE", "OPEN SKIES", "WEEKEND WINGS"}));
    EXPECT_EQ(list->navigationItem()->title(), "LES PODCASTS");
    // One "list" tag for the one appearance so far; the fixture resets the shared tagger for each
    // test, so earlier tests add nothing.
    EXPECT_EQ(tagsNamed("list"), 1u);
    EXPECT_EQ(list->tableView()->rowHeight(), KRShowsListViewController::RowHeight);

    // The pictures, from the server (the sample answers name it).
    for (const auto& object : list->showRemoteArrayController()->arrangedObjects())
        object.objectAs<KRShow>()->media()->setHostURL(core::URL::parse(server.baseURL() + "/"));
    // Rebuilds the rows after their media point at this server, so each row asks this server for
    // its picture.
    list->tableController()->reloadData();
    // True only when at least one row controller exists and each is a KRShowCellController whose
    // image view holds an image; it lays out first so the rows exist.
    auto picturesShown = [&] {
        host().layout();
        const auto& rows = list->tableController()->cellControllers();
        if (rows.empty()) return false;
        for (const auto& controller : rows) {
            auto row = std::dynamic_pointer_cast<KRShowCellController>(controller);
            if (!row || !row->remoteImageController()->imageView()->image()) return false;
        }
        return true;
    };
    ASSERT_TRUE(runUntil(picturesShown));
    EXPECT_TRUE(matchesGolden("list"));
    keepSnapshot("KRShowsListViewController", "list");

    // A row opens the show's page.
    auto first = list->tableView()->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(first);
    ASSERT_TRUE(host().tap(*first));
    host().finishAnimations();
    auto* page = dynamic_cast<KRShowDetailsViewController*>(navigationController()->topViewController());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->show()->name(), "Early Flight");
    EXPECT_EQ(page->navigationItem()->title(), "EARLY FLIGHT");
    // A page opened by a tap is never stored in shownPage, so TearDown would not wait for its
    // podcast listing; this wait covers it.
    runUntil([&] { return !page->podcastsRemoteArrayController()->isUpdating(); });
}

TEST_F(KRShowsScreensTest, EveryAppearanceListsAgainAndAShowGoneFromTheAnswerLeaves) {
    auto list = openList();
    ASSERT_TRUE(list);
    ASSERT_TRUE(
        runUntil([&] { return rowNames(*list).size() == 4 && !list->showRemoteArrayController()->isUpdating(); }));
    // requestsFor matches by prefix, so the trailing-slash path the server answers on is counted
    // too; one request for the first appearance.
    EXPECT_EQ(requestsFor("/programme/main/get.json"), 1u);

    // The next answer holds two of the shows only.
    std::string all = devserver::showsAnswer(server.baseURL(), kSampleNow);
    // Keeps the answer up to the entry with id_type 12 and closes the shows array and the two
    // objects around it with "]}}". Only the shows ahead of that entry remain, which the check
    // below expects to be Early Flight and Open Skies.
    std::string two = all.substr(0, all.find(R"(, {"model": "emission", "id_type": 12)")) + "]}}";
    server.answer("/programme/main/get.json/", Answer{.contentType = "application/json", .body = two});

    // Pushing and popping a blank screen without animation makes the list disappear and appear
    // again, and that appearance starts the second listing.
    navigationController()->pushViewController(std::make_shared<ui::ViewController>(), false);
    navigationController()->popViewController(false);
    host().finishAnimations();
    ASSERT_TRUE(
        runUntil([&] { return rowNames(*list).size() == 2 && !list->showRemoteArrayController()->isUpdating(); }));
    EXPECT_EQ(rowNames(*list), (std::vector<std::string>{"EARLY FLIGHT", "OPEN SKIES"}));
    EXPECT_EQ(requestsFor("/programme/main/get.json"), 2u);
    // A second "list" tag for the second appearance.
    EXPECT_EQ(tagsNamed("list"), 2u);
}

TEST_F(KRShowsScreensTest, WithNoNetworkTheStoredShowsStayWithoutAMessage) {
    storedShow(40, "les matinales d'été", "");
    // The "error" scenario points the list at a host that refuses the connection, so only the show
    // stored just above can appear.
    auto list = openList("error");  // nothing listens there
    ASSERT_TRUE(list);
    EXPECT_EQ(rowNames(*list), (std::vector<std::string>{"LES MATINALES D'ÉTÉ"})) << "stored shows at once";
    ASSERT_TRUE(runUntil([&] { return !list->showRemoteArrayController()->isUpdating(); }));
    EXPECT_EQ(rowNames(*list), (std::vector<std::string>{"LES MATINALES D'ÉTÉ"}));
    // No footer means the failed listing shows no message.
    EXPECT_EQ(list->tableView()->tableFooterView(), nullptr);
}

TEST_F(KRShowsScreensTest, AFailedListingIsAskedAgainAtTheNextAppearance) {
    // The count is atomic because the server's handler increments it while the test body reads it.
    std::atomic<int> asked{0};
    std::string baseURL = server.baseURL();
    server.answer("/podcast/main/get.json/", [&asked, baseURL](const testsupport::FixtureServer::Request&) {
        // Post-increment: the first request sees 0 and gets a 503. Each later request sees 1 or
        // more and gets show 12's podcasts.
        if (asked++ == 0) return Answer{.status = 503, .body = "down for a moment"};
        return Answer{.contentType = "application/json", .body = devserver::podcastsAnswer(12, baseURL, kSampleNow)};
    });
    auto show = storedShow(12, "Night Glide", "De la musique douce pour les heures tardives.");
    auto page = openPage(show);
    // After the failed first listing the page settles on the description, with the podcasts
    // segment off.
    ASSERT_TRUE(runUntil([&] { return page->state() == KRShowDetailsStateInfos; }));
    EXPECT_FALSE(page->modeSegmentedControl()->isEnabled()) << "no podcast yet";
    EXPECT_EQ(page->listings(), 1);

    // The listener comes back to the page: it lists again, and the podcasts
    // segment works again.
    navigationController()->pushViewController(std::make_shared<ui::ViewController>(), false);
    navigationController()->popViewController(false);
    host().finishAnimations();
    // The second listing is already counted once the page reappears, before any wait.
    EXPECT_EQ(page->listings(), 2);
    ASSERT_TRUE(runUntil([&] { return page->modeSegmentedControl()->isEnabled(); }));
    EXPECT_EQ(page->state(), KRShowDetailsStateInfos) << "the description stays until the listener switches";
    // This chooseSegment taps the centre of segment 0 and returns whether the tap landed.
    ASSERT_TRUE(chooseSegment(*page->modeSegmentedControl(), 0));
    EXPECT_EQ(page->state(), KRShowDetailsStatePodcasts);
    EXPECT_EQ(podcastRows(*page).size(), 2u);

    // A listing that succeeded is not asked again.
    navigationController()->pushViewController(std::make_shared<ui::ViewController>(), false);
    navigationController()->popViewController(false);
    host().finishAnimations();
    EXPECT_EQ(page->listings(), 2);
    // One failed and one successful request; the third appearance asked nothing.
    EXPECT_EQ(asked.load(), 2);
}

}  // namespace
