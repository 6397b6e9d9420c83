// The shows list and a show's page in the headless host, against a real
// store and the fixture server answering the development server's shows
// and podcasts (tools/devserver/DevServerShows.cpp): the rows of the list
// and a listing at each appearance, the page's podcasts and about segments,
// a show without podcasts, a failed listing asked again at the next
// appearance, and a podcast opened from the page reaching the podcast
// player (its sample played through GStreamer, or its failure shown).
#include <gtest/gtest.h>

#include <atomic>

#include "libs/remoteimage/RIRemoteController.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/core/ValueConversions.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/text/Label.h"
#include "radio/core/audio/KRAudioController.h"
#include "radio/core/audio/KRPodcastPlayerController.h"
#include "radio/core/audio/KRRadioPlayerController.h"
#include "radio/core/lists/KRPodcastRemoteArrayController.h"
#include "radio/core/lists/KRShowRemoteArrayController.h"
#include "radio/core/model/KRMedia.h"
#include "radio/core/model/KRPodcast.h"
#include "radio/core/model/KRShow.h"
#include "radio/core/service/KRClient.h"
#include "radio/core/tagging/AudienceTagger.h"
#include "radio/screens/base/KRLook.h"
#include "radio/screens/podcasts/KRPodcastPlayerViewController.h"
#include "radio/screens/shows/KRPodcastCell.h"
#include "radio/screens/shows/KRShowCellController.h"
#include "radio/screens/shows/KRShowDetailsViewController.h"
#include "radio/screens/shows/KRShowsListViewController.h"
#include "tests/radio/core/RadioTestSupport.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/screens/ScreenFixture.h"
#include "tools/devserver/DevServerShows.h"

namespace {

using Answer = testsupport::FixtureServer::Answer;

// The moment the sample podcasts' dates count back from, fixed so that the
// page shows the same dates on every run (2014-05-11 12:00 UTC).
constexpr std::time_t kSampleNow = 1399809600;

// Each test gets a fresh fixture server loaded with the development server's shows and podcasts, a
// client pointed at it, and a reset tagger. Screens are opened through openList or openPage, which
// remember them weakly. TearDown stops the shared players and then waits for any listing still
// under way on those screens. The helpers read rows, podcast cells, sent tags and server requests,
// so the tests can check what a listener would see and what went over the network.
class KRShowsScreensTest : public testsupport::ScreenFixture {
protected:
    KRShowsScreensTest() {
        // The clock given to the server always returns kSampleNow, so the podcast dates in its
        // answers do not change between runs.
        devserver::installShows(server, server.baseURL(), [] { return kSampleNow; });
        client->setHostURL(core::URL::parse(server.baseURL()));
        // The shared tagger outlives each test, so it is cleared here to make tagsNamed count only
        // this test's tags.
        services::AudienceTagger::sharedTagger().reset();
    }
    void TearDown() override {
        // The player controllers are process-wide, so their podcast, radio and playback are
        // cleared before the next test starts.
        KRPodcastPlayerController::sharedInstance()->stop();
        KRPodcastPlayerController::sharedInstance()->setPodcast(nullptr);
        KRRadioPlayerController::sharedInstance()->setRadio(nullptr);
        // Listings under way end here, before this test's store goes away.
        runUntil([&] {
            auto list = shownList.lock();
            auto page = shownPage.lock();
            return (!list || !list->showRemoteArrayController()->isUpdating()) &&
                   (!page || !page->podcastsRemoteArrayController()->isUpdating());
        });
        // The base TearDown runs last, after the waits above, so listings end while the store
        // still exists.
        testsupport::ScreenFixture::TearDown();
    }

    // Gives the bar the radio's colour, makes it opaque, and sets its title font and colour. It is
    // called after open, once the screen sits in a navigation controller.
    void styleBar() {
        navigationController()->navigationBar()->setBarTintColor(kr_navigationBarColor());
        navigationController()->navigationBar()->setTranslucent(false);
        navigationController()->navigationBar()->setTitleTextAttributes(
            core::Dictionary{{"NSFont", core::Value("Gotham-Medium 17")}, {"NSColor", core::Value("#FFFFFF")}});
    }

    core::Ref<KRShowsListViewController> openList() {
        auto list = KRShowsListViewController::create();
        list->setClient(client);
        // The list is held weakly, so TearDown can wait for its listing without keeping the screen
        // alive.
        shownList = list;
        open(list, {.navigation = true});
        styleBar();
        return list;
    }

    // A stored show of the development server's table, without podcasts;
    // its picture from the test's server.
    core::Ref<KRShow> storedShow(int identifier, const std::string& name, const std::string& description) {
        // The media's identifier is ten times the show's: show 12 gets media 120.
        auto media =
            radiotest::insert("Media", {{"identifier", identifier * 10}, {"type", "emission"}, {"fingerprint", 1}});
        auto show = std::dynamic_pointer_cast<KRShow>(radiotest::insert("Show", {{"identifier", identifier},
                                                                                 {"name", name},
                                                                                 {"showDescription", description},
                                                                                 {"enabled", true},
                                                                                 {"media", media}}));
        // Points the show's picture at this test's server, so the picture request reaches the
        // fixture server.
        show->media()->setHostURL(core::URL::parse(server.baseURL() + "/"));
        return show;
    }

    core::Ref<KRShowDetailsViewController> openPage(const core::Ref<KRShow>& show) {
        auto page = KRShowDetailsViewController::initWithShow(show, client);
        // The page is held weakly, so TearDown can wait for its podcast listing without keeping
        // the page alive.
        shownPage = page;
        open(page, {.navigation = true});
        styleBar();
        return page;
    }

    std::vector<std::string> rowNames(KRShowsListViewController& list) {
        // Lays out first, so the table has cell controllers for its rows.
        host().layout();
        std::vector<std::string> names;
        long rows = list.tableView()->numberOfRowsInSection(0);
        // Only rows in section 0 are read. A row whose controller is not a KRShowCellController is
        // skipped, so the result can be shorter than the row count.
        for (long index = 0; index < rows; ++index)
            if (auto row = std::dynamic_pointer_cast<KRShowCellController>(
                    list.tableController()->cellControllerForRowAtIndexPath({0, index})))
                names.push_back(row->nameLabel()->text());
        return names;
    }

    std::vector<core::Ref<KRPodcastCell>> podcastRows(KRShowDetailsViewController& page) {
        // Lays out first, then keeps only the visible cells that are KRPodcastCells, so rows
        // scrolled out of view are not counted.
        host().layout();
        std::vector<core::Ref<KRPodcastCell>> rows;
        for (const auto& cell : page.tableView()->visibleCells())
            if (auto row = std::dynamic_pointer_cast<KRPodcastCell>(cell)) rows.push_back(row);
        return rows;
    }

    static void chooseSegment(ui::SegmentedControl& control, long index) {
        // Sets the index and sends the value-changed event itself, the way the control reports a
        // choice, without any tap.
        control.setSelectedSegmentIndex(index);
        control.sendActionsForControlEvents(ui::ControlEventValueChanged);
    }

    static std::size_t tagsNamed(const std::string& page) {
        std::size_t count = 0;
        // Each sent tag whose page matches adds one, because the comparison adds true as 1.
        for (const auto& tag : services::AudienceTagger::sharedTagger().sentTags()) count += tag.page == page;
        return count;
    }

    std::size_t requestsFor(const std::string& path) {
        std::size_t count = 0;
        // A prefix match: "/programme/main/get.json" also counts requests to
        // "/programme/main/get.json/" and to any longer path.
        for (const auto& request : server.requests()) count += request.path.starts_with(path);
        return count;
    }

    // The fixture server reads its answers from KESTREL_DEVSERVER_DATA, and the constructor
    // installs the shows on it.
    testsupport::FixtureServer server{KESTREL_DEVSERVER_DATA};
    // The client is shared with the screens opened here; the constructor points it at the fixture
    // server.
    core::Ref<KRClient> client = std::make_shared<KRClient>();
    std::weak_ptr<KRShowsListViewController> shownList;
    std::weak_ptr<KRShowDetailsViewController> shownPage;
};

// ---- the shows list ----------------------------------------------------------------------

TEST_F(KRShowsScreensTest, ListsTheShowsByNameInCapitalsAndOpensTheirPages) {
    auto list = openList();
    ASSERT_TRUE(
        runUntil([&] { return rowNames(*list).size() == 4 && !list->showRemoteArrayController()->isUpdating(); }));
    EXPECT_EQ(rowNames(*list),
              (std::vector<std::string>{"EARLY FLIGHT", "NIGHT GLIDE", "OPEN SKIES", "WEEKEND WINGS"}));
    EXPECT_EQ(list->navigationItem()->title(), "LES PODCASTS");
    EXPECT_EQ(tagsNamed("list"), 1u);
    EXPECT_EQ(list->tableView()->rowHeight(), KRShowsListViewController::RowHeight);

    // The pictures, from the server (the sample answers name it).
    for (const auto& object : list->showRemoteArrayController()->arrangedObjects())
        object.objectAs<KRShow>()->media()->setHostURL(core::URL::parse(server.baseURL() + "/"));
    // Rebuilds the rows after each show's media points at this server, so the pictures load from
    // it.
    list->tableController()->reloadData();
    // True only when rows exist and each row controller is a KRShowCellController whose image view
    // holds an image.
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
    // Compares the laid-out list, pictures included, with its stored image under radio/shows.
    EXPECT_TRUE(matchesGolden("radio/shows", "KRShowsListViewController", "list"));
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
    // The tapped page is not in shownPage, so TearDown would not wait for its listing; this wait
    // covers it.
    runUntil([&] { return !page->podcastsRemoteArrayController()->isUpdating(); });
}

TEST_F(KRShowsScreensTest, EveryAppearanceListsAgainAndAShowGoneFromTheAnswerLeaves) {
    auto list = openList();
    ASSERT_TRUE(
        runUntil([&] { return rowNames(*list).size() == 4 && !list->showRemoteArrayController()->isUpdating(); }));
    // Exactly one listing request after the first appearance.
    EXPECT_EQ(requestsFor("/programme/main/get.json"), 1u);

    // The next answer holds two of the shows only.
    std::string all = devserver::showsAnswer(server.baseURL(), kSampleNow);
    // Cuts the answer just before the entry with id_type 12 and closes it with "]}}", leaving the
    // shows ahead of that entry: Early Flight and Open Skies by the check below.
    std::string two = all.substr(0, all.find(R"(, {"model": "emission", "id_type": 12)")) + "]}}";
    server.answer("/programme/main/get.json/", Answer{.contentType = "application/json", .body = two});

    // A push and pop without animation makes the list appear again, which lists again and sends
    // another "list" tag.
    navigationController()->pushViewController(std::make_shared<ui::ViewController>(), false);
    navigationController()->popViewController(false);
    host().finishAnimations();
    ASSERT_TRUE(
        runUntil([&] { return rowNames(*list).size() == 2 && !list->showRemoteArrayController()->isUpdating(); }));
    EXPECT_EQ(rowNames(*list), (std::vector<std::string>{"EARLY FLIGHT", "OPEN SKIES"}));
    EXPECT_EQ(requestsFor("/programme/main/get.json"), 2u);
    EXPECT_EQ(tagsNamed("list"), 2u);
}

TEST_F(KRShowsScreensTest, WithNoNetworkTheStoredShowsStayWithoutAMessage) {
    storedShow(40, "les matinales d'été", "");
    // The host is changed before openList, so the very first listing goes to this address and
    // fails.
    client->setHostURL(core::URL::parse("http://127.0.0.1:9/"));  // nothing listens there
    auto list = openList();
    // The stored show is already a row before any wait, with its name in capitals.
    EXPECT_EQ(rowNames(*list), (std::vector<std::string>{"LES MATINALES D'ÉTÉ"})) << "stored shows at once";
    ASSERT_TRUE(runUntil([&] { return !list->showRemoteArrayController()->isUpdating(); }));
    EXPECT_EQ(rowNames(*list), (std::vector<std::string>{"LES MATINALES D'ÉTÉ"}));
    // After the failure the list shows no footer, so no message appears.
    EXPECT_EQ(list->tableView()->tableFooterView(), nullptr);
}

// ---- a show's page -------------------------------------------------------------------------

TEST_F(KRShowsScreensTest, APageListsItsPodcastsNewestFirstAndShowsTheDescription) {
    auto show = storedShow(10, "Early Flight", "De la musique et des nouvelles pour bien commencer la journée.");
    auto page = openPage(show);
    // Right after opening, before any answer, the page is loading and shows the loading footer and
    // its text.
    EXPECT_EQ(page->state(), KRShowDetailsStateLoading);
    EXPECT_EQ(page->tableView()->tableFooterView(), page->loadingFooterView());
    EXPECT_EQ(page->loadingLabel()->text(), "Chargement en cours...");
    EXPECT_EQ(page->modeSegmentedControl()->titleForSegmentAtIndex(0), "Les podcasts");
    EXPECT_EQ(page->modeSegmentedControl()->titleForSegmentAtIndex(1), "À propos");

    // The state turns to podcasts once the listing arrives with podcasts.
    ASSERT_TRUE(runUntil([&] { return page->state() == KRShowDetailsStatePodcasts; }));
    auto rows = podcastRows(*page);
    ASSERT_EQ(rows.size(), 3u);
    // Titles are in capitals and newest first: the spring special comes before episode 1.
    EXPECT_EQ(rows[0]->titleLabel()->text(), "EARLY FLIGHT, SPÉCIAL PRINTEMPS");
    EXPECT_EQ(rows[2]->titleLabel()->text(), "EARLY FLIGHT, ÉPISODE 1");
    EXPECT_EQ(rows[1]->descriptionLabel()->text(), "Les boulangers de la ville racontent leur nuit.");
    EXPECT_FALSE(rows[0]->dateLabel()->text().empty());
    EXPECT_EQ(page->tableView()->tableFooterView(), nullptr);
    // Opening the page sends one tag named after the show.
    EXPECT_EQ(tagsNamed("Early Flight"), 1u);
    // Waits until the header image is no longer the one named img_logo, so the golden image holds
    // the show's picture.
    ASSERT_TRUE(
        runUntil([&] { return ui::nameOfImage(page->remoteImageController()->imageView()->image()) != "img_logo"; }));
    EXPECT_TRUE(matchesGolden("radio/shows", "KRShowDetailsViewController", "podcasts"));
    keepSnapshot("KRShowDetailsViewController", "podcasts");

    // The about segment drops every row and puts the description in the infos footer.
    chooseSegment(*page->modeSegmentedControl(), 1);
    EXPECT_EQ(page->state(), KRShowDetailsStateInfos);
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_EQ(page->tableView()->tableFooterView(), page->infosFooterView());
    EXPECT_EQ(page->infosContentLabel()->text(), "De la musique et des nouvelles pour bien commencer la journée.");
    host().layout();
    EXPECT_TRUE(matchesGolden("radio/shows", "KRShowDetailsViewController", "about"));
    keepSnapshot("KRShowDetailsViewController", "about");

    // Back on segment 0 the three podcast rows return without another wait.
    chooseSegment(*page->modeSegmentedControl(), 0);
    EXPECT_EQ(page->state(), KRShowDetailsStatePodcasts);
    EXPECT_EQ(podcastRows(*page).size(), 3u);
}

TEST_F(KRShowsScreensTest, RowHeightsFollowTheDescription) {
    auto show = storedShow(11, "Open Skies", "");
    auto page = openPage(show);
    ASSERT_TRUE(runUntil([&] { return page->state() == KRShowDetailsStatePodcasts; }));
    const auto& podcasts = page->podcastsRemoteArrayController()->arrangedObjects();
    ASSERT_EQ(podcasts.size(), 2u);
    auto withText = podcasts[0].objectAs<KRPodcast>();
    auto withoutText = podcasts[1].objectAs<KRPodcast>();
    ASSERT_TRUE(withoutText->podcastDescription().empty());
    // The template cell's description label starts at this y offset.
    double top = page->tempPodcastCell()->descriptionLabel()->frame().origin.y;
    // With no description, the height is the label's top, but at least 44: a top of 30 gives 44,
    // and a top of 50 gives 50.
    EXPECT_EQ(page->heightForPodcast(withoutText), std::max(44.0, top));
    // A description adds more than 10 points below the label's top.
    EXPECT_GT(page->heightForPodcast(withText), top + 10.0);
}

TEST_F(KRShowsScreensTest, AShowWithoutPodcastsShowsItsDescriptionAndTheEmptyTexts) {
    auto show = storedShow(13, "Weekend Wings", "Vos demandes et nos invités.");
    auto page = openPage(show);
    // The empty text is set before any listing ends.
    EXPECT_EQ(page->noPodcastLabel()->text(), "Aucun podcast\npour cette émission...");
    ASSERT_TRUE(runUntil([&] { return page->state() == KRShowDetailsStateInfos; }));
    // With no podcasts the page lands on segment 1, the about segment, and turns the segment
    // control off.
    EXPECT_EQ(page->modeSegmentedControl()->selectedSegmentIndex(), 1);
    EXPECT_FALSE(page->modeSegmentedControl()->isEnabled());
    EXPECT_EQ(page->tableView()->tableFooterView(), page->infosFooterView());
    EXPECT_EQ(page->infosContentLabel()->text(), "Vos demandes et nos invités.");
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 0);

    // Asking for the podcasts segment while nothing is listed: the no-data footer.
    page->modeSegmentedControl()->setEnabled(true);
    chooseSegment(*page->modeSegmentedControl(), 0);
    EXPECT_EQ(page->state(), KRShowDetailsStateNoData);
    EXPECT_EQ(page->tableView()->tableFooterView(), page->noDataFooterView());
    host().layout();
    keepSnapshot("KRShowDetailsViewController", "nodata");
}

TEST_F(KRShowsScreensTest, AFailedListingIsAskedAgainAtTheNextAppearance) {
    // Atomic, because the server's handler increments it while the test body reads it.
    std::atomic<int> asked{0};
    std::string baseURL = server.baseURL();
    server.answer("/podcast/main/get.json/", [&asked, baseURL](const testsupport::FixtureServer::Request&) {
        // The first request sees 0 and gets a 503; each later request gets show 12's podcasts.
        if (asked++ == 0) return Answer{.status = 503, .body = "down for a moment"};
        return Answer{.contentType = "application/json", .body = devserver::podcastsAnswer(12, baseURL, kSampleNow)};
    });
    auto show = storedShow(12, "Night Glide", "De la musique douce pour les heures tardives.");
    auto page = openPage(show);
    // After the failure the page shows the description, with the podcasts segment off.
    ASSERT_TRUE(runUntil([&] { return page->state() == KRShowDetailsStateInfos; }));
    EXPECT_FALSE(page->modeSegmentedControl()->isEnabled()) << "no podcast yet";
    EXPECT_EQ(page->listings(), 1);

    // The listener comes back to the page: it lists again, and the podcasts
    // segment works again.
    navigationController()->pushViewController(std::make_shared<ui::ViewController>(), false);
    navigationController()->popViewController(false);
    host().finishAnimations();
    // The second listing is counted at the reappearance itself, before any wait.
    EXPECT_EQ(page->listings(), 2);
    ASSERT_TRUE(runUntil([&] { return page->modeSegmentedControl()->isEnabled(); }));
    // Getting podcasts on the second listing turns the segment back on but does not switch the
    // page to them.
    EXPECT_EQ(page->state(), KRShowDetailsStateInfos) << "the description stays until the listener switches";
    chooseSegment(*page->modeSegmentedControl(), 0);
    EXPECT_EQ(page->state(), KRShowDetailsStatePodcasts);
    EXPECT_EQ(podcastRows(*page).size(), 2u);

    // A listing that succeeded is not asked again.
    navigationController()->pushViewController(std::make_shared<ui::ViewController>(), false);
    navigationController()->popViewController(false);
    host().finishAnimations();
    EXPECT_EQ(page->listings(), 2);
    // Two requests in all: the failed one and the successful one. The third appearance asked
    // nothing.
    EXPECT_EQ(asked.load(), 2);
}

TEST_F(KRShowsScreensTest, APodcastOpenedFromThePageReachesThePodcastPlayerAndPlays) {
    // An empty factory makes the audio controller build real GStreamer players, so the sample
    // actually plays.
    KRAudioController::sharedInstance()->setPlayerFactory({});  // real GStreamer players
    auto show = storedShow(10, "Early Flight", "");
    auto page = openPage(show);
    ASSERT_TRUE(runUntil([&] { return page->state() == KRShowDetailsStatePodcasts; }));
    auto rows = podcastRows(*page);
    ASSERT_FALSE(rows.empty());
    ASSERT_TRUE(host().tap(*rows[0]));
    host().finishAnimations();
    // Tapping a podcast row pushes the podcast player screen onto the stack.
    auto* player = dynamic_cast<KRPodcastPlayerViewController*>(navigationController()->topViewController());
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->podcast()->name(), "Early Flight, spécial printemps");
    ASSERT_TRUE(runUntil([&] { return player->slider()->maximumValue() > 0; }));
    // The slider's maximum matches the sample's length: about six seconds, give or take one.
    EXPECT_NEAR(player->slider()->maximumValue(), 6, 1) << "the show's six-second sample";
    ASSERT_TRUE(
        runUntil([&] { return KRPodcastPlayerController::sharedInstance()->state() == KRPodcastPlayerStatePlaying; }));
}

TEST_F(KRShowsScreensTest, APodcastWhoseAudioFailsShowsThePlayersFailedState) {
    KRAudioController::sharedInstance()->setPlayerFactory({});
    // One podcast, id 9901, whose URL points at a path on this server that serves no file.
    std::string broken = R"({"errno_tab": {"sess": {"errno": 1}}, "root_tab": {"podcasts": [{"model": "podcast", )"
                         R"("id_type": 9901, "name": "A lost episode", "description": "Its file is gone.", )"
                         R"("type": "audio", "date": {"create_at": "2014-06-01 08:00:00"}, "url": ")" +
                         server.baseURL() + R"(/streams/no-such-episode.mp3"}]}})";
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
    EXPECT_FALSE(player->playButton()->isHidden()) << "play offered again";
    // The player screen stays on top of the stack after the failure.
    EXPECT_EQ(navigationController()->topViewController(), player) << "a failed episode keeps the screen";
}

}  // namespace
