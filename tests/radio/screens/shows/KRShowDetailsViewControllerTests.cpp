// A show's page in the headless host: its podcasts newest first and its
// description, the rows' heights, a show without podcasts, and a podcast
// opened from the page reaching the podcast player (its sample played
// through GStreamer, or its failure shown).
#include <gtest/gtest.h>

#include "tests/radio/screens/RadioProgramScenarioTest.h"
#include "tests/radio/screens/shows/ShowsScreensTestSupport.h"

namespace {

using namespace showstest;

// Drives a show's page in the headless host through the shows fixture, either from a stored show
// opened with openPage or from a scenario state opened with openDetails. The loop is then run
// until the page's state moves on from loading to podcasts, infos or no data. Each test reads the
// table footer, the segmented control and the podcast rows to check which footer and mode each
// state installs. The program test compares both scenario states with their goldens. Two tests tap
// a row to reach the podcast player, which either plays the sample or reaches its failed state.
TEST_F(KRShowsScreensTest, APageShowsLoadingUntilItsPodcastsAreListed) {
    auto page = openPage(storedShow(10, "Early Flight", EarlyFlightPresentation));
    EXPECT_EQ(page->state(), ui::ContentStateLoading);
    EXPECT_EQ(page->tableView()->tableFooterView(), page->loadingFooterView());
    EXPECT_EQ(page->loadingLabel()->text(), "Chargement en cours...");
    EXPECT_EQ(page->modeSegmentedControl()->titleForSegmentAtIndex(0), "Les podcasts");
    EXPECT_EQ(page->modeSegmentedControl()->titleForSegmentAtIndex(1), "À propos");
    // The podcasts arrive asynchronously, so the loading footer and segment titles are checked
    // right after openPage, before this wait lets the list finish.
    ASSERT_TRUE(runUntil([&] { return page->state() == KRShowDetailsStatePodcasts; }));
    // Once the podcasts are listed, the loading footer is removed rather than swapped for another.
    EXPECT_EQ(page->tableView()->tableFooterView(), nullptr);
}

TEST_F(KRShowsScreensTest, APageListsItsPodcastsNewestFirst) {
    auto page = openDetails("podcasts");
    ASSERT_TRUE(page);
    ASSERT_TRUE(runUntilScenarioReady());
    EXPECT_EQ(page->state(), KRShowDetailsStatePodcasts);
    // Rows run newest first: the podcast named "Early Flight, spécial printemps" is row 0 and
    // shows in capitals, while episode 1 is last at row 2.
    auto rows = podcastRows(*page);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]->titleLabel()->text(), "EARLY FLIGHT, SPÉCIAL PRINTEMPS");
    EXPECT_EQ(rows[2]->titleLabel()->text(), "EARLY FLIGHT, ÉPISODE 1");
    EXPECT_EQ(rows[1]->descriptionLabel()->text(), "Les boulangers de la ville racontent leur nuit.");
    EXPECT_FALSE(rows[0]->dateLabel()->text().empty());
    EXPECT_EQ(page->tableView()->tableFooterView(), nullptr);
    EXPECT_EQ(tagsNamed("Early Flight"), 1u);
    EXPECT_NE(ui::nameOfImage(page->remoteImageController()->imageView()->image()), "img_logo");
}

TEST_F(KRShowsScreensTest, ItsTabShowsTheDescriptionThenThePodcastsAgain) {
    auto page = openDetails("about");
    ASSERT_TRUE(page);
    ASSERT_TRUE(runUntilScenarioReady());
    EXPECT_EQ(page->state(), KRShowDetailsStateInfos);
    // The infos mode lists no rows; the description lives in the infos footer instead.
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_EQ(page->tableView()->tableFooterView(), page->infosFooterView());
    EXPECT_EQ(page->infosContentLabel()->text(), EarlyFlightPresentation);
    host().layout();

    ASSERT_TRUE(chooseSegment(*page->modeSegmentedControl(), 0));
    EXPECT_EQ(page->state(), KRShowDetailsStatePodcasts);
    EXPECT_EQ(podcastRows(*page).size(), 3u);
}

// The page as the program shows it (kestrel-screens
// KRShowDetailsViewController podcasts | about): the development server's
// first show, its podcasts dated from the screens' moment, its presentation.
class KRShowDetailsProgramTest : public radiotest::ProgramScenarioTest,
                                 public testing::WithParamInterface<const char*> {
protected:
    void TearDown() override {
        // Waits for any podcast update still running to settle before the base teardown, so it
        // does not end while a fetch is in flight.
        if (auto page = loadedScenarioScreen<KRShowDetailsViewController>(0))
            runUntil([&] { return !page->podcastsRemoteArrayController()->isUpdating(); });
        radiotest::ProgramScenarioTest::TearDown();
    }
};

TEST_P(KRShowDetailsProgramTest, TheProgramsPageIsTheGolden) {
    // The parameter, "podcasts" or "about", names the scenario state as well as the golden and the
    // snapshot.
    const std::string state = GetParam();
    ASSERT_TRUE(openScenarioAsTheProgramDoes("KRShowDetailsViewController", state));
    ASSERT_TRUE(runUntilScenarioReady());
    host().layout();
    auto page = loadedScenarioScreen<KRShowDetailsViewController>();
    ASSERT_TRUE(page);
    if (state == "about") {
        EXPECT_EQ(page->state(), KRShowDetailsStateInfos);
        // The expected text is read from the page's own show, so the check holds whatever
        // description the development server gives it.
        EXPECT_EQ(page->infosContentLabel()->text(), page->show()->showDescription());
    } else {
        EXPECT_EQ(page->state(), KRShowDetailsStatePodcasts);
        EXPECT_GT(page->tableView()->numberOfRowsInSection(0), 0);
    }
    EXPECT_TRUE(matchesGolden(state));
    keepSnapshot(state);
}

INSTANTIATE_TEST_SUITE_P(States, KRShowDetailsProgramTest, testing::Values("podcasts", "about"));

TEST_F(KRShowsScreensTest, RowHeightsFollowTheDescription) {
    // An empty presentation; the fixture lists two podcasts for this show, the second of them
    // without a description.
    auto show = storedShow(11, "Open Skies", "");
    auto page = openPage(show);
    ASSERT_TRUE(runUntil([&] { return page->state() == KRShowDetailsStatePodcasts; }));
    const auto& podcasts = page->podcastsRemoteArrayController()->arrangedObjects();
    ASSERT_EQ(podcasts.size(), 2u);
    auto withText = podcasts[0].objectAs<KRPodcast>();
    auto withoutText = podcasts[1].objectAs<KRPodcast>();
    ASSERT_TRUE(withoutText->podcastDescription().empty());
    // The description label's top in the template cell is the base height: for example, a top of
    // 30 gives max(44, 30) = 44 without text, and a top of 60 gives 60.
    double top = page->tempPodcastCell()->descriptionLabel()->frame().origin.y;
    EXPECT_EQ(page->heightForPodcast(withoutText), std::max(44.0, top));
    // A description adds its laid-out text height below that top, here more than 10 points.
    EXPECT_GT(page->heightForPodcast(withText), top + 10.0);
}

TEST_F(KRShowsScreensTest, AShowWithoutPodcastsShowsItsDescriptionAndTheEmptyTexts) {
    auto show = storedShow(13, "Weekend Wings", "Vos demandes et nos invités.");
    auto page = openPage(show);
    // The empty text is checked before the wait, since it is already set while the page is
    // loading.
    EXPECT_EQ(page->noPodcastLabel()->text(), "Aucun podcast\npour cette émission...");
    // With no podcasts, the page falls back to infos: segment 1 is selected and the control is
    // disabled so podcasts cannot be chosen.
    ASSERT_TRUE(runUntil([&] { return page->state() == KRShowDetailsStateInfos; }));
    EXPECT_EQ(page->modeSegmentedControl()->selectedSegmentIndex(), 1);
    EXPECT_FALSE(page->modeSegmentedControl()->isEnabled());
    EXPECT_EQ(page->tableView()->tableFooterView(), page->infosFooterView());
    EXPECT_EQ(page->infosContentLabel()->text(), "Vos demandes et nos invités.");
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 0);

    // Asking for the podcasts segment while nothing is listed: the no-data footer.
    page->modeSegmentedControl()->setEnabled(true);
    // The control was enabled by hand on the line above, because the page had disabled it.
    // Choosing podcasts while nothing is listed yields the no-data state and its footer.
    ASSERT_TRUE(chooseSegment(*page->modeSegmentedControl(), 0));
    EXPECT_EQ(page->state(), ui::ContentStateNoData);
    EXPECT_EQ(page->tableView()->tableFooterView(), page->noDataFooterView());
    host().layout();
    keepSnapshot("KRShowDetailsViewController", "nodata");
}

TEST_F(KRShowsScreensTest, APodcastOpenedFromThePageReachesThePodcastPlayerAndPlays) {
    KRAudioController::sharedInstance()->setPlayerFactory({});  // real GStreamer players
    auto show = storedShow(10, "Early Flight", "");
    auto page = openPage(show);
    ASSERT_TRUE(runUntil([&] { return page->state() == KRShowDetailsStatePodcasts; }));
    auto rows = podcastRows(*page);
    ASSERT_FALSE(rows.empty());
    ASSERT_TRUE(host().tap(*rows[0]));
    host().finishAnimations();
    auto* player = dynamic_cast<KRPodcastPlayerViewController*>(navigationController()->topViewController());
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->podcast()->name(), "Early Flight, spécial printemps");
    // The slider's maximum stays at 0 until the player knows the duration. It then holds the
    // sample's length, about 6 seconds within a tolerance of 1.
    ASSERT_TRUE(runUntil([&] { return player->slider()->maximumValue() > 0; }));
    EXPECT_NEAR(player->slider()->maximumValue(), 6, 1) << "the show's six-second sample";
    ASSERT_TRUE(
        runUntil([&] { return KRPodcastPlayerController::sharedInstance()->state() == KRPodcastPlayerStatePlaying; }));
}

TEST_F(KRShowsScreensTest, APodcastWhoseAudioFailsShowsThePlayersFailedState) {
    KRAudioController::sharedInstance()->setPlayerFactory({});
    // Replaces the show's podcast list with a single audio podcast whose URL points at this
    // server's /streams/no-such-episode.mp3.
    std::string broken = R"({"errno_tab": {"sess": {"errno": 1}}, "root_tab": {"podcasts": [{"model": "podcast", )"
                         R"("id_type": 9901, "name": "A lost episode", "description": "Its file is gone.", )"
                         R"("type": "audio", "date": {"create_at": "2014-06-01 08:00:00"}, "url": ")" +
                         server.baseURL() + R"(/streams/no-such-episode.mp3"}]}})";
    // The override applies to the podcast list request, so the page opened next lists only the
    // broken episode.
    server.answer("/podcast/main/get.json/", Answer{.contentType = "application/json", .body = broken});
    auto show = storedShow(14, "Lost and Found", "");
    auto page = openPage(show);
    ASSERT_TRUE(runUntil([&] { return page->state() == KRShowDetailsStatePodcasts; }));
    auto rows = podcastRows(*page);
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_TRUE(host().tap(*rows[0]));
    host().finishAnimations();
    auto* player = dynamic_cast<KRPodcastPlayerViewController*>(navigationController()->topViewController());
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(
        runUntil([&] { return KRPodcastPlayerController::sharedInstance()->state() == KRPodcastPlayerStateFailed; }));
    host().layout();
    // After a failure, the play button is shown again and the player stays on top of the
    // navigation stack instead of being popped.
    EXPECT_FALSE(player->playButton()->isHidden()) << "play offered again";
    EXPECT_EQ(navigationController()->topViewController(), player) << "a failed episode keeps the screen";
}

}  // namespace
