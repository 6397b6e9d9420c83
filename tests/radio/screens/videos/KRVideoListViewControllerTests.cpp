// The video list in the headless host over a real store and the development
// server's 40 videos: pages of 30, the more row and the rest; a failed next
// page that keeps the rows; the empty and failed first pages. Then real
// playback of the sample clip through GStreamer inside the rows: one video
// at a time, the station's stream (that of the player controller the list
// is handed, the test's own over scripted players) stopped while a video
// plays and started again after, a reused row that lets go of its video, an
// unknown video back to its thumbnail.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/media/VideoPlayer.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/testing/TableDrivers.h"
#include "platform/ui/text/Label.h"
#include "radio/core/audio/KRAudioController.h"
#include "radio/core/audio/KRPodcastPlayerController.h"
#include "radio/core/audio/KRRadioPlayerController.h"
#include "radio/core/lists/KRCurrentTrackRemoteObjectController.h"
#include "radio/core/lists/KRVideoRemoteArrayController.h"
#include "radio/core/model/KRRadio.h"
#include "radio/core/model/KRVideo.h"
#include "radio/screens/videos/KRVideoCellController.h"
#include "radio/screens/videos/KRVideoListViewController.h"
#include "radio/screens/videos/KRVideoPlayerView.h"
#include "tests/radio/core/RadioTestSupport.h"
#include "tests/radio/core/audio/ScriptedAudioPlayer.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/screens/ScenarioFixture.h"
#include "tools/devserver/DevServerPresent.h"
#include "tools/devserver/DevServerVideos.h"

namespace {

const bool environmentReady = [] {
    setenv("GST_REGISTRY", KESTREL_GST_REGISTRY, 0);
    return true;
}();

constexpr const char* kVideosPath = "/social/api/get_youtube_video.json/argv/id_youtube_user/kestrelradio";
// Real playback of a three-second clip on a loaded machine.
constexpr double kPlayTimeout = 25;

class KRVideoListTest : public testsupport::ScenarioFixture {
protected:
    KRVideoListTest() {
        useScriptedPlayers(*audio, players);
        devserver::installVideos(server, server.baseURL(), KESTREL_SAMPLE_CLIP);
        KRVideoPlayerView::setMediaHostURL(core::URL::parse(server.baseURL()));
    }
    void TearDown() override {
        stream->setRadio(nullptr);
        stream->setTracking(false);
        // Its track reads in flight end before this test's store goes away.
        runUntil([&] { return stream->trackRemoteObjectController()->readsInFlight() == 0; });
        testsupport::ScenarioFixture::TearDown();
        KRVideoPlayerView::setMediaHostURL(std::nullopt);
    }

    // The list as its scenario makes it: the "Vidéos" channel in the
    // radio's navigation, its videos read from this server, over this
    // test's player controller.
    core::Ref<KRVideoListViewController> openList() {
        if (!openScenario("KRVideoListViewController", "list", server.baseURL(), {}, {stream})) return nullptr;
        auto navigation = navigationController();
        if (!navigation || navigation->viewControllers().empty()) return nullptr;
        return std::dynamic_pointer_cast<KRVideoListViewController>(navigation->viewControllers().front());
    }

    static long rows(KRVideoListViewController& screen) { return screen.tableView()->numberOfRowsInSection(0); }

    core::Ref<KRVideoCellController> row(KRVideoListViewController& screen, long index) {
        ui::testing::scrollTableToRow(host(), *screen.tableView(), {0, index}, ui::TableViewScrollPosition::None);
        return std::dynamic_pointer_cast<KRVideoCellController>(
            screen.tableController()->cellControllerForRowAtIndexPath({0, index}));
    }

    // The station's stream, playing through scripted players.
    core::Ref<KRRadio> playStream() {
        auto radio = std::dynamic_pointer_cast<KRRadio>(radiotest::insert(
            "Radio",
            {{"identifier", 1}, {"title", "Radio 1"}, {"sourceURL", server.url("/stream.mp3")}, {"enabled", true}}));
        stream->setRadio(radio);
        EXPECT_TRUE(runUntil([&] { return !players.empty(); }));
        players.back()->becomeReady();
        EXPECT_TRUE(runUntil([&] { return radioState() == KRRadioPlayerStatePlaying; }));
        return radio;
    }
    KRRadioPlayerState radioState() const { return stream->state(); }

    static bool showsThumbnail(const KRVideoCellController& cell) {
        return cell.state() == KRVideoCellStateIdle && !cell.imageView()->isHidden() &&
               !cell.playButton()->isHidden() && cell.playerView()->isHidden();
    }

    testsupport::FixtureServer server{KESTREL_DEVSERVER_DATA};
    std::vector<core::Ref<ScriptedAudioPlayer>> players;
    core::Ref<KRAudioController> audio = std::make_shared<KRAudioController>();
    // The station's stream that the list and its rows are handed.
    core::Ref<KRRadioPlayerController> stream =
        std::make_shared<KRRadioPlayerController>(audio, std::make_shared<KRPodcastPlayerController>(audio));
};

TEST_F(KRVideoListTest, ListsThirtyThenTheMoreRowThenTheRest) {
    auto screen = openList();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->navigationItem()->title(), "Vidéos");
    EXPECT_EQ(screen->dataState(), ui::ContentStateLoading);
    EXPECT_EQ(screen->loadingLabel()->text(), "Chargement en cours...");
    ASSERT_TRUE(runUntil([&] { return screen->dataState() == ui::ContentStateData; }));
    EXPECT_EQ(rows(*screen), 31);  // 30 videos and the more row
    EXPECT_FALSE(screen->moreArticlesTitleLabel()->isHidden());
    auto first = row(*screen, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->nameLabel()->text(), "SESSION LIVE : THE TERN QUARTET #1");
    EXPECT_TRUE(showsThumbnail(*first));

    ASSERT_TRUE(ui::testing::selectRow(host(), *screen->tableView(), {0, 30}));
    EXPECT_TRUE(screen->moreArticlesActivityIndicator()->isAnimating());
    EXPECT_TRUE(screen->moreArticlesTitleLabel()->isHidden());
    // A second tap while the page loads does nothing.
    screen->loadMore();
    ASSERT_TRUE(runUntil([&] {
        return screen->videoRemoteArrayController()->hasRetrievedAll() &&
               !screen->moreArticlesActivityIndicator()->isAnimating();
    }));
    host().layout();
    EXPECT_EQ(rows(*screen), 40);  // the more row is gone
    EXPECT_FALSE(screen->moreArticlesActivityIndicator()->isAnimating());
    EXPECT_TRUE(screen->moreArticlesTitleLabel()->isHidden());
    std::vector<std::string> offsets;
    for (const auto& request : server.requests())
        if (request.path.find("get_youtube_video") != std::string::npos) offsets.push_back(request.query);
    ASSERT_EQ(offsets.size(), 2u);
    EXPECT_NE(offsets[1].find("de=30"), std::string::npos) << offsets[1];
    // Everything came: the more handler does nothing more.
    screen->loadMore();
    EXPECT_FALSE(screen->moreArticlesActivityIndicator()->isAnimating());
}

TEST_F(KRVideoListTest, AFailedNextPageKeepsTheRowsListed) {
    auto screen = openList();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(runUntil([&] { return screen->dataState() == ui::ContentStateData; }));
    server.answer(kVideosPath, {.status = 500, .body = "down"});
    screen->loadMore();
    ASSERT_TRUE(runUntil([&] { return !screen->moreArticlesActivityIndicator()->isAnimating(); }));
    host().layout();
    EXPECT_EQ(screen->dataState(), ui::ContentStateData);
    EXPECT_EQ(rows(*screen), 31);  // the rows, and the more row to try again
    EXPECT_FALSE(screen->moreArticlesTitleLabel()->isHidden());
}

struct FirstPage {
    const char* name;
    int status;
    const char* body;
    bool errorText;  // the no-data label holds the error's text
};

class KRVideoListFirstPageTest : public KRVideoListTest, public testing::WithParamInterface<FirstPage> {};

TEST_P(KRVideoListFirstPageTest, ShowsTheNoDataView) {
    const FirstPage& c = GetParam();
    server.answer(kVideosPath, {.status = c.status, .contentType = "application/json", .body = c.body});
    auto screen = openList();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(runUntil([&] { return screen->dataState() == ui::ContentStateNoData; }));
    EXPECT_TRUE(screen->noDataView()->superview() == screen->contentContainerView().get());
    EXPECT_EQ(screen->tableView()->superview(), nullptr);
    if (c.errorText)
        EXPECT_NE(screen->noDataViewLabel()->text(), "Aucune vidéo disponible");
    else
        EXPECT_EQ(screen->noDataViewLabel()->text(), "Aucune vidéo disponible");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KRVideoListFirstPageTest,
    testing::Values(FirstPage{"Empty", 200, R"({"errno_tab": {"sess": {"errno": 1}}, "root_tab": {"videos": []}})",
                              false},
                    FirstPage{"ServerError", 500, "{}", true}),
    [](const testing::TestParamInfo<FirstPage>& param) { return param.param.name; });

TEST_F(KRVideoListTest, OneVideoPlaysAtATimeAndTheStreamStaysStoppedAfterTheSecond) {
    ASSERT_TRUE(environmentReady);
    playStream();
    auto screen = openList();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(runUntil([&] { return screen->dataState() == ui::ContentStateData; }));
    auto first = row(*screen, 0), second = row(*screen, 1);
    ASSERT_TRUE(first && second);

    ASSERT_TRUE(host().tap(*first->playButton()));
    ASSERT_TRUE(runUntil([&] { return first->state() == KRVideoCellStatePlaying; }, kPlayTimeout));
    EXPECT_TRUE(first->shouldRestartRadioPlayer());
    EXPECT_EQ(radioState(), KRRadioPlayerStateStopped);
    ASSERT_TRUE(runUntil([&] { return first->playerView()->currentFrame() != nullptr; }, kPlayTimeout));

    ASSERT_TRUE(host().tap(*second->playButton()));
    // The first row paused its video at once and shows its thumbnail.
    EXPECT_TRUE(showsThumbnail(*first));
    EXPECT_EQ(first->playerView()->playerState(), KRVideoPlayerStatePaused);
    ASSERT_TRUE(runUntil([&] { return second->state() == KRVideoCellStatePlaying; }, kPlayTimeout));
    // Its own stream.
    ASSERT_TRUE(second->playerView()->videoURL());
    EXPECT_EQ(second->playerView()->videoURL()->absoluteString(), server.baseURL() + "/videos/kr-video-2.webm");
    EXPECT_EQ(first->playerView()->videoURL()->absoluteString(), server.baseURL() + "/videos/kr-video-1.webm");
    EXPECT_NE(first->playerView()->player(), second->playerView()->player());
    EXPECT_FALSE(second->shouldRestartRadioPlayer());
    ASSERT_TRUE(runUntil([&] { return second->playerView()->currentFrame() != nullptr; }, kPlayTimeout));
    host().finishAnimations();
    testsupport::keepSnapshot(host(), nullptr, "KRVideoListViewController.playing");

    // The second video ends: its row shows the thumbnail; the stream, which
    // it did not stop, stays stopped.
    ASSERT_TRUE(runUntil([&] { return showsThumbnail(*second); }, kPlayTimeout));
    EXPECT_EQ(second->playerView()->player(), nullptr);
    EXPECT_EQ(radioState(), KRRadioPlayerStateStopped);
}

TEST_F(KRVideoListTest, TheStreamStartsAgainWhenItsVideoEnds) {
    playStream();
    auto screen = openList();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(runUntil([&] { return screen->dataState() == ui::ContentStateData; }));
    auto first = row(*screen, 0);
    std::size_t streams = players.size();
    ASSERT_TRUE(host().tap(*first->playButton()));
    ASSERT_TRUE(runUntil([&] { return first->state() == KRVideoCellStatePlaying; }, kPlayTimeout));
    EXPECT_EQ(radioState(), KRRadioPlayerStateStopped);
    ASSERT_TRUE(runUntil([&] { return showsThumbnail(*first); }, kPlayTimeout));
    // Prepared again: a new stream player.
    EXPECT_EQ(players.size(), streams + 1);
    EXPECT_NE(radioState(), KRRadioPlayerStateStopped);
    EXPECT_FALSE(first->shouldRestartRadioPlayer());
}

TEST_F(KRVideoListTest, AReusedRowLetsGoOfItsVideoAndStartsTheStreamAgain) {
    playStream();
    auto screen = openList();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(runUntil([&] { return screen->dataState() == ui::ContentStateData; }));
    auto first = row(*screen, 0);
    auto video = first->objectController()->content();
    ASSERT_TRUE(host().tap(*first->playButton()));
    ASSERT_TRUE(runUntil([&] { return first->state() == KRVideoCellStatePlaying; }, kPlayTimeout));
    auto player = first->playerView()->player();
    ASSERT_TRUE(player);

    // Far down the list: the first row's cell shows another video.
    row(*screen, 25);
    ASSERT_TRUE(runUntil([&] { return !first->objectController()->content().isEqual(video); }));
    EXPECT_TRUE(player->isDropped());
    EXPECT_EQ(first->playerView()->player(), nullptr);
    EXPECT_TRUE(first->playerView()->videoId().empty());
    EXPECT_TRUE(showsThumbnail(*first));
    EXPECT_NE(radioState(), KRRadioPlayerStateStopped);
}

TEST_F(KRVideoListTest, AnUnknownVideoEndsInTheErrorCallbackWithTheRowBackToItsThumbnail) {
    std::string page = devserver::videosAnswer(0, 1, server.baseURL(), devserver::presentMoment());
    auto at = page.find("kr-video-1");
    page.replace(at, 10, "kr-video-404");
    server.answer(kVideosPath, {.contentType = "application/json", .body = page});
    auto screen = openList();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(runUntil([&] { return screen->dataState() == ui::ContentStateData; }));
    auto first = row(*screen, 0);
    ASSERT_TRUE(host().tap(*first->playButton()));
    EXPECT_EQ(first->playerView()->videoId(), "kr-video-404");
    ASSERT_TRUE(runUntil([&] { return first->playerView()->player() == nullptr; }, kPlayTimeout));
    EXPECT_TRUE(showsThumbnail(*first));
    EXPECT_FALSE(first->activityIndicator()->isAnimating());
}

// Identifiers that are not plain words never reach a URL.
TEST(KRVideoPlayerViewAddress, OnlyPlainIdentifiersMakeAnAddress) {
    KRVideoPlayerView::setMediaHostURL(core::URL::parse("http://media.test/"));
    EXPECT_EQ(KRVideoPlayerView::videoURLForIdentifier("kr-video_7")->absoluteString(),
              "http://media.test/videos/kr-video_7.webm");
    for (const char* bad : {"", "../secret", "a/b", "a?b=c", "a b", "é"})
        EXPECT_FALSE(KRVideoPlayerView::videoURLForIdentifier(bad)) << bad;
    KRVideoPlayerView::setMediaHostURL(std::nullopt);
}

}  // namespace
