// The track history in the headless host over a real store and the
// development server's clock (a fixed "now"): the last hour's rows newest
// first in capitals, another radio picked in the header, the empty hour, and
// the listings that cannot start or fail, which end their spinner with the
// no-data view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <string>
#include <vector>

#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/text/Label.h"
#include "radio/core/audio/KRRadioPlayerController.h"
#include "radio/core/lists/KRCurrentTrackRemoteObjectController.h"
#include "radio/core/lists/KRTrackHistoryRemoteArrayController.h"
#include "radio/core/model/KRRadio.h"
#include "radio/core/model/KRTrack.h"
#include "radio/core/service/KRClient.h"
#include "radio/screens/history/KRTrackCellController.h"
#include "radio/screens/history/KRWhatTrackViewController.h"
#include "tests/radio/core/RadioTestSupport.h"
#include "tests/radio/screens/RadioProgramScenarioTest.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/screens/ScenarioFixture.h"
#include "tools/devserver/DevServerRadioClock.h"
#include "tools/devserver/DevServerVideos.h"

namespace {

constexpr std::time_t kNow = 1765800000;  // a fixed moment of the clock

// The sample titles are plain ASCII.
std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

class KRWhatTrackTest : public testsupport::ScenarioFixture {
protected:
    KRWhatTrackTest() {
        // The shared radio player as a fresh run finds it: no radio, stopped
        // (earlier tests of this executable may have used it).
        KRRadioPlayerController::sharedInstance()->setRadio(nullptr);
        KRRadioPlayerController::sharedInstance()->stop();
        // Nor a radio of an earlier test's store to read the track of when
        // the footer player switches tracking on.
        KRRadioPlayerController::sharedInstance()->trackRemoteObjectController()->setRadio(nullptr);
        devserver::installRadioClock(server, KESTREL_DEVSERVER_DATA, server.baseURL(), [] { return kNow; });
        devserver::installVideos(server, server.baseURL(), "", [] { return kNow; });
    }
    void TearDown() override {
        KRRadioPlayerController::sharedInstance()->setRadio(nullptr);
        KRRadioPlayerController::sharedInstance()->setTracking(false);
        KRRadioPlayerController::sharedInstance()->trackRemoteObjectController()->setRadio(nullptr);
        testsupport::ScenarioFixture::TearDown();
    }

    core::Ref<KRRadio> addRadio(int identifier) {
        return std::dynamic_pointer_cast<KRRadio>(
            radiotest::insert("Radio", {{"identifier", identifier},
                                        {"title", "Radio " + std::to_string(identifier)},
                                        {"media", server.url("/media/radio-" + std::to_string(identifier) + ".png")},
                                        {"enabled", true}}));
    }

    // The screen as its scenario makes it, its history read from this
    // server ("rows", or "empty" when it answers no track), or ("error") from
    // a host that refuses the connection.
    core::Ref<KRWhatTrackViewController> openHistory(std::string_view state = "rows") {
        if (!openScenario("KRWhatTrackViewController", state, server.baseURL())) return nullptr;
        auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(scenarioRoot());
        if (!navigation || navigation->viewControllers().empty()) return nullptr;
        return std::dynamic_pointer_cast<KRWhatTrackViewController>(navigation->viewControllers().front());
    }

    static bool settled(const KRWhatTrackViewController& screen) { return !screen.activityIndicator()->isAnimating(); }

    // The titles of the rows, top to bottom: the labels of the rows on
    // screen, the tracks' titles in capitals for the rows below them.
    std::vector<std::string> rowTitles(KRWhatTrackViewController& screen) {
        std::vector<std::string> titles;
        auto& table = *screen.tableView();
        const auto& tracks = screen.trackHistoryRemoteArrayController()->arrangedObjects();
        for (long row = 0; row < table.numberOfRowsInSection(0); ++row) {
            auto controller = std::dynamic_pointer_cast<KRTrackCellController>(
                screen.tableController()->cellControllerForRowAtIndexPath({0, row}));
            if (controller && controller->titleLabel()) {
                titles.push_back(controller->titleLabel()->text());
            } else {
                auto track = static_cast<std::size_t>(row) < tracks.size()
                                 ? tracks[static_cast<std::size_t>(row)].objectAs<KRTrack>()
                                 : nullptr;
                titles.push_back(track ? upper(track->title()) : "?");
            }
        }
        return titles;
    }

    // What the clock played on `radio` in the hour before kNow, newest first.
    static std::vector<devserver::ScheduledTrack> lastHour(int radio) {
        std::vector<devserver::ScheduledTrack> out;
        for (const auto& track : devserver::tracksBefore(radio, kNow, 40))
            if (track.start >= kNow - 3600) out.insert(out.begin(), track);
        return out;
    }

    std::size_t historyRequests() {
        std::size_t n = 0;
        for (const auto& request : server.requests())
            if (request.path.find("get_all_events") != std::string::npos) ++n;
        return n;
    }

    testsupport::FixtureServer server{KESTREL_DEVSERVER_DATA};
};

TEST_F(KRWhatTrackTest, ListsThePlayingRadiosLastHourNewestFirstInCapitals) {
    auto radio = addRadio(1);
    addRadio(2);
    KRRadioPlayerController::sharedInstance()->setRadio(radio);
    auto screen = openHistory();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->radio(), radio);
    EXPECT_EQ(screen->radioPickerViewController()->selectedRadio(), radio);
    EXPECT_EQ(screen->navigationItem()->title(), "C'EST QUOI CE TITRE ?");
    ASSERT_TRUE(runUntil([&] { return settled(*screen) && screen->tableView()->numberOfRowsInSection(0) > 0; }));

    auto expected = lastHour(1);
    ASSERT_GE(expected.size(), 15u);
    auto titles = rowTitles(*screen);
    ASSERT_EQ(titles.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(titles[i], upper(expected[i].title)) << i;

    auto first = std::dynamic_pointer_cast<KRTrackCellController>(
        screen->tableController()->cellControllerForRowAtIndexPath({0, 0}));
    auto track = first->objectController()->content().objectAs<KRTrack>();
    ASSERT_TRUE(track);
    EXPECT_EQ(first->artistLabel()->text(), upper(expected[0].artist));
    EXPECT_EQ(first->playedTime()->text(), track->playedTime());
    EXPECT_EQ(first->playedTime()->text().size(), 5u);  // "HH:mm"
    EXPECT_FALSE(screen->tableView()->allowsSelection());
    EXPECT_TRUE(screen->noDataView()->isHidden());
    auto header = std::dynamic_pointer_cast<ui::Label>(screen->viewForHeaderInSection(*screen->tableController(), 0));
    EXPECT_EQ(header->text(), "AUJOURD'HUI");
    EXPECT_EQ(header->frame().size.height, KRWhatTrackViewController::HeaderHeight);
    // Every row on screen shows its cover.
    ASSERT_TRUE(runUntil([&] {
        for (long row = 0; row < 5; ++row) {
            auto c = std::dynamic_pointer_cast<KRTrackCellController>(
                screen->tableController()->cellControllerForRowAtIndexPath({0, row}));
            if (!c || !c->remoteImageController()->imageView()->image()) return false;
        }
        return true;
    }));
    testsupport::keepSnapshot(host(), nullptr, "KRWhatTrackViewController.rows");
}

TEST_F(KRWhatTrackTest, PickingAnotherRadioListsItsHistoryAndLeavesThePlayingOne) {
    auto one = addRadio(1), two = addRadio(2);
    KRRadioPlayerController::sharedInstance()->setRadio(one);
    auto screen = openHistory();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(runUntil([&] { return settled(*screen) && screen->tableView()->numberOfRowsInSection(0) > 0; }));
    server.clearRequests();

    screen->didPickRadio(*screen->radioPickerViewController(), two);
    ASSERT_TRUE(
        runUntil([&] { return settled(*screen) && rowTitles(*screen).front() == upper(lastHour(2)[0].title); }));
    EXPECT_EQ(rowTitles(*screen).size(), lastHour(2).size());
    EXPECT_EQ(screen->radioPickerViewController()->selectedRadio(), two);
    EXPECT_EQ(KRRadioPlayerController::sharedInstance()->radio(), one);
    EXPECT_EQ(historyRequests(), 1u);

    // The same radio again: no new listing.
    screen->setRadio(two);
    EXPECT_FALSE(screen->activityIndicator()->isAnimating());
    EXPECT_EQ(historyRequests(), 1u);
}

TEST_F(KRWhatTrackTest, AnEmptyHourShowsTheHeaderOverAnEmptyList) {
    server.answer("/radio/api/get_all_events/",
                  {.contentType = "application/json", .body = radiotest::envelope(core::Value(core::Array{}))});
    KRRadioPlayerController::sharedInstance()->setRadio(addRadio(1));
    // Ready once answered and the picker's logo loaded (the tree does not depend on timing).
    auto screen = openHistory("empty");
    ASSERT_TRUE(screen);
    ASSERT_TRUE(runUntilScenarioReady());
    EXPECT_GT(historyRequests(), 0u);
    host().layout();
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_TRUE(screen->noDataView()->isHidden());
    auto header = std::dynamic_pointer_cast<ui::Label>(screen->viewForHeaderInSection(*screen->tableController(), 0));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->text(), "AUJOURD'HUI");
}

// The empty hour as the program shows it (kestrel-screens
// KRWhatTrackViewController empty): the development server's radios
// listed, the first one's history asked after the server was asked for an
// hour that played nothing.
class KRWhatTrackProgramTest : public radiotest::ProgramScenarioTest {};

TEST_F(KRWhatTrackProgramTest, TheProgramsEmptyHourIsTheGolden) {
    ASSERT_TRUE(openScenarioAsTheProgramDoes("KRWhatTrackViewController", "empty"));
    ASSERT_TRUE(runUntilScenarioReady());
    host().layout();
    auto screen = loadedScenarioScreen<KRWhatTrackViewController>();
    ASSERT_TRUE(screen && screen->radio());
    EXPECT_EQ(screen->radio()->identifier(), core::Value(1));
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_TRUE(screen->noDataView()->isHidden());
    EXPECT_TRUE(matchesGolden("empty"));
}

// Once the empty hour is answered, the server's history is the clock's
// again: the next listing shows the radio's last hour.
TEST_F(KRWhatTrackProgramTest, TheSilentHourIsTheNextHistoryOnly) {
    ASSERT_TRUE(openScenarioAsTheProgramDoes("KRWhatTrackViewController", "empty"));
    ASSERT_TRUE(runUntilScenarioReady());
    auto screen = loadedScenarioScreen<KRWhatTrackViewController>();
    ASSERT_TRUE(screen);
    auto radios = KRRadio::orderedRadios();
    ASSERT_TRUE(radios && radios->size() >= 2u);
    screen->didPickRadio(*screen->radioPickerViewController(), (*radios)[1]);
    ASSERT_TRUE(runUntil([&] { return screen->tableView()->numberOfRowsInSection(0) > 0; }));
}

// A listing that cannot start, or that fails with nothing held: the spinner
// stops and the no-data view says which (no radio: nothing to list; an
// unreachable server: the failure, never an empty hour).
struct CannotList {
    const char* name;
    bool withRadio;
    bool unreachableHost;
    const char* text;
};

class KRWhatTrackCannotListTest : public KRWhatTrackTest, public testing::WithParamInterface<CannotList> {};

TEST_P(KRWhatTrackCannotListTest, EndsTheSpinnerWithTheNoDataView) {
    const CannotList& c = GetParam();
    if (c.withRadio) KRRadioPlayerController::sharedInstance()->setRadio(addRadio(1));
    auto screen = openHistory(c.unreachableHost ? "error" : "rows");
    ASSERT_TRUE(screen);
    ASSERT_TRUE(runUntil([&] { return settled(*screen) && !screen->noDataView()->isHidden(); }));
    EXPECT_EQ(screen->noDataViewLabel()->text(), c.text);
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, KRWhatTrackCannotListTest,
                         testing::Values(CannotList{"NoRadio", false, false, "Aucun titre disponible"},
                                         CannotList{"NoNetwork", true, true, "Impossible de se connecter au serveur."}),
                         [](const testing::TestParamInfo<CannotList>& param) { return param.param.name; });

// A failed listing, then one that answers: the failure gives way to the
// rows, and a later radio without tracks says nothing of the old failure.
TEST_F(KRWhatTrackTest, AFailureGivesWayToTheNextListing) {
    auto one = addRadio(1), two = addRadio(2);
    KRRadioPlayerController::sharedInstance()->setRadio(one);
    auto screen = openHistory("error");
    ASSERT_TRUE(screen);
    ASSERT_TRUE(runUntil([&] { return settled(*screen) && !screen->noDataView()->isHidden(); }));
    EXPECT_EQ(screen->noDataViewLabel()->text(), "Impossible de se connecter au serveur.");

    auto client = std::make_shared<KRClient>();
    client->setHostURL(core::URL::parse(server.baseURL()));
    screen->trackHistoryRemoteArrayController()->setClient(client);
    screen->didPickRadio(*screen->radioPickerViewController(), two);
    ASSERT_TRUE(runUntil([&] { return settled(*screen) && screen->tableView()->numberOfRowsInSection(0) > 0; }));
    EXPECT_TRUE(screen->noDataView()->isHidden());

    screen->setRadio(nullptr);
    EXPECT_FALSE(screen->noDataView()->isHidden());
    EXPECT_EQ(screen->noDataViewLabel()->text(), "Aucun titre disponible");
}

}  // namespace
