// The home screen in the headless host, over a player controller of the
// test's own with scripted audio players, a real store and the fixture
// server (the current-show answers, the ad host): the show on air in
// capitals over the blurred cover, the strip hidden and shown (a show that
// comes back during the hide animation is not lost), the start radio, and
// the interstitial shown only over a window that is on screen.
#include <gtest/gtest.h>

#include <future>
#include <string_view>

#include "libs/ads/AdCloseButton.h"
#include "libs/ads/AdServer.h"
#include "libs/ads/AdView.h"
#include "libs/environments/HSEnvironment.h"
#include "platform/net/HTTPFetcher.h"
#include "radio/screens/scenarios/KRScenarioSupport.h"
#include "platform/core/files/UserDefaults.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/core/LayoutConstraint.h"
#include "platform/ui/core/ValueConversions.h"
#include "platform/ui/text/Label.h"
#include "radio/core/audio/KRAudioController.h"
#include "radio/core/audio/KRPodcastPlayerController.h"
#include "radio/core/audio/KRRadioPlayerController.h"
#include "radio/core/lists/KRCurrentShowRemoteObjectController.h"
#include "radio/core/lists/KRCurrentTrackRemoteObjectController.h"
#include "radio/core/model/KRRadio.h"
#include "radio/core/model/KRShow.h"
#include "radio/core/service/KRClient.h"
#include "radio/core/tagging/AudienceTagger.h"
#include "radio/screens/base/KRLook.h"
#include "radio/screens/home/KRHomeViewController.h"
#include "radio/screens/player/KRRadioPlayerViewController.h"
#include "radio/screens/shows/KRShowsListViewController.h"
#include "radio/core/lists/KRShowRemoteArrayController.h"
#include "tests/radio/core/RadioTestSupport.h"
#include "tests/radio/core/audio/ScriptedAudioPlayer.h"
#include "tests/radio/screens/RadioProgramScenarioTest.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/RunLoopDrivers.h"
#include "tests/support/screens/ScenarioFixture.h"

namespace {

using Answer = testsupport::FixtureServer::Answer;

class KRHomeScreenTest : public testsupport::ScenarioFixture {
protected:
    KRHomeScreenTest() {
        useScriptedPlayers(*KRAudioController::sharedInstance(), players);
        client->setHostURL(core::URL::parse(server.baseURL()));
        controller->trackRemoteObjectController()->setClient(client);
        services::AudienceTagger::sharedTagger().reset();
        ui::Application::sharedApplication()->setStatusBarHidden(false);
        // No ad host unless a test sets one: the interstitial then fails at once.
        ads::AdServer::configure(1, "");
    }
    void TearDown() override {
        controller->setRadio(nullptr);
        controller->setTracking(false);
        // Reads under way end here, before this test's store goes away.
        runUntil([&] {
            auto home = shownHome.lock();
            bool showsRead = !home || !home->currentShowRemoteObjectController() ||
                             home->currentShowRemoteObjectController()->readsInFlight() == 0;
            return showsRead && controller->trackRemoteObjectController()->readsInFlight() == 0;
        });
        testsupport::ScenarioFixture::TearDown();
        KRAudioController::sharedInstance()->setPlayerFactory(nullptr);
        ads::AdServer::configure(1, "");
    }

    // A radio whose show on air is read from /radio/api/current_show/<id>.json.
    core::Ref<KRRadio> radio(int identifier, bool enabled = true, bool readsShow = true) {
        return std::dynamic_pointer_cast<KRRadio>(radiotest::insert(
            "Radio", {{"identifier", identifier},
                      {"title", "radio n°" + std::to_string(identifier)},
                      {"sourceURL", "http://127.0.0.1/radio-" + std::to_string(identifier) + ".mp3"},
                      {"currentShowURL",
                       readsShow ? "/radio/api/current_show/" + std::to_string(identifier) + ".json" : std::string()},
                      {"enabled", enabled}}));
    }

    // The current-show answer of radio `identifier`: a show named `name`,
    // none when empty; with the picture of the development server's show
    // `picture` when given.
    void answerShow(int identifier, const std::string& name, std::optional<int> picture = std::nullopt) {
        core::Array items;
        if (!name.empty()) {
            core::Dictionary show{{"model", "emission"},
                                  {"id_type", identifier * 10},
                                  {"name", name},
                                  {"resum", "A show."},
                                  {"id_radio", identifier}};
            if (picture)
                show.set("media", core::Value(core::Dictionary{
                                      {"id_galerie_media", *picture}, {"type", "emission"}, {"fingerprint", 1}}));
            items.push_back(core::Value(show));
        }
        std::string body = radiotest::envelope(core::Value(items));
        // The service names its list: an empty list is read as no show.
        if (auto at = body.find("\"items\""); at != std::string::npos) body.replace(at, 7, "\"emissions\"");
        server.answer("/radio/api/current_show/" + std::to_string(identifier) + ".json",
                      Answer{.contentType = "application/json", .body = body});
    }

    core::Ref<KRHomeViewController> openHome() {
        auto home = KRHomeViewController::create({.radioPlayerController = controller, .client = client});
        shownHome = home;
        open(home, {.navigation = true});
        // The application's bar: the station's red under white items.
        navigationController()->navigationBar()->setBarTintColor(kr_navigationBarColor());
        navigationController()->navigationBar()->setTranslucent(false);
        navigationController()->navigationBar()->setTitleTextAttributes(
            core::Dictionary{{"NSFont", core::Value("Gotham-Medium 17")}, {"NSColor", core::Value("#FFFFFF")}});
        return home;
    }

    // The screen as its scenario makes it (in the radio's navigation stack,
    // its show read from this server), over this test's player controller.
    core::Ref<KRHomeViewController> openHomeScenario(std::string_view state) {
        auto shown = [this](ui::ViewController& screen) {
            if (auto* home = dynamic_cast<KRHomeViewController*>(&screen))
                shownHome = std::static_pointer_cast<KRHomeViewController>(home->shared_from_this());
        };
        if (!openScenario("KRHomeViewController", state, server.baseURL(), shown, {controller})) return nullptr;
        return shownHome.lock();
    }

    static bool headerShown(const KRHomeViewController& home) {
        return !home.headerView()->isHidden() && home.headerView()->alpha() == 1.0 &&
               home.currentShowViewHeightConstraint()->constant() == KRHomeViewController::HeaderHeight;
    }
    static bool headerHidden(const KRHomeViewController& home) {
        return home.headerView()->isHidden() && home.currentShowViewHeightConstraint()->constant() == 0.0;
    }

    std::int64_t storedRadio() {
        return core::UserDefaults::standardUserDefaults()->integerForKey(KRHomeViewController::LastPickedRadioKey);
    }

    static std::size_t tagsNamed(const std::string& page) {
        std::size_t count = 0;
        for (const auto& tag : services::AudienceTagger::sharedTagger().sentTags()) count += tag.page == page;
        return count;
    }

    core::Ref<KRRadioPlayerController> controller = std::make_shared<KRRadioPlayerController>(
        KRAudioController::sharedInstance(),
        std::make_shared<KRPodcastPlayerController>(KRAudioController::sharedInstance()));
    std::vector<core::Ref<ScriptedAudioPlayer>> players;
    std::weak_ptr<KRHomeViewController> shownHome;
    testsupport::FixtureServer server{KESTREL_DEVSERVER_DATA};
    core::Ref<KRClient> client = std::make_shared<KRClient>();
};

TEST_F(KRHomeScreenTest, ShowsTheShowOnAirInCapitalsOverTheBlurredCover) {
    radio(1);
    answerShow(1, "les matinales d'été");
    auto home = openHomeScenario("show");
    ASSERT_TRUE(home);
    ASSERT_EQ(controller->radio(), KRRadio::radioWithIdentifier(core::Value(1), radiotest::radioContext()));
    ASSERT_TRUE(runUntil([&] { return headerShown(*home); }));
    EXPECT_EQ(home->currentShowTitleLabel()->text(), "LES MATINALES D'ÉTÉ");
    EXPECT_EQ(home->radioTitleLabel()->text(), "RADIO N°1");
    EXPECT_EQ(home->menuTitleLabel()->text(), "NOS RADIOS");
    EXPECT_EQ(home->radioPickerViewController()->selectedRadio(), controller->radio());
    EXPECT_EQ(storedRadio(), 1);
    EXPECT_EQ(tagsNamed("home"), 1u);
    // The strip takes its room above the player.
    host().layout();
    EXPECT_EQ(home->playerContainerView()->frame().origin.y, KRHomeViewController::HeaderHeight);

    // The background is the player's cover, blurred, and follows it.
    auto cover = home->trackPlayerViewController()->currentTrackImageView();
    const auto& background = home->currentTrackBackgroundImageView();
    ASSERT_TRUE(background->image());
    auto placeholderBlur = background->image();
    auto picture = ui::imageNamed("img_logo");
    cover->setImage(picture);
    ASSERT_TRUE(background->image());
    EXPECT_NE(background->image(), placeholderBlur);
    EXPECT_NE(background->image(), picture) << "a blurred copy, not the cover itself";
    EXPECT_EQ(background->image()->size(), picture->size());

    players.back()->becomeReady();
    EXPECT_EQ(controller->state(), KRRadioPlayerStatePlaying);

    // A tap on the strip opens the list of all the shows.
    ASSERT_TRUE(host().tap(*home->headerView()));
    host().finishAnimations();
    auto* list = dynamic_cast<KRShowsListViewController*>(navigationController()->topViewController());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->trackPlayerViewController()->radioPlayerController(), controller);
    ASSERT_TRUE(runUntil([&] { return !list->showRemoteArrayController()->isUpdating(); }));
}

// The strip shows the picture of the show on air, as the list of the shows
// does; a show without a picture shows the logo, not the one before.
TEST_F(KRHomeScreenTest, TheStripShowsTheShowsPictureAndTheLogoForAShowWithout) {
    // The media host of the settings is the development server's data here.
    auto mediaHost =
        core::URL::parse(HSEnvironment::sharedEnvironment()->settings()["kestrelradio.media.hostname"].stringOr(""));
    ASSERT_TRUE(mediaHost);
    net::HTTPFetcher::setConnectToForTesting(
        {server.connectToEntry(mediaHost->host(), mediaHost->port().value_or(80))});
    radio(1);
    auto r2 = radio(2);
    answerShow(1, "les matinales d'été", 100);
    answerShow(2, "la nuit sans image");
    auto home = openHome();
    auto picture = home->currentShowRemoteImageController()->imageView();
    ASSERT_TRUE(picture);
    ASSERT_TRUE(runUntil([&] { return headerShown(*home) && krscenarios::imageShown(picture, "img_logo"); }, 60));
    EXPECT_EQ(picture->image()->size(), (gfx::Size{400, 266})) << "the development server's picture of show 100";

    controller->setRadio(r2);
    ASSERT_TRUE(runUntil([&] { return home->currentShowTitleLabel()->text() == "LA NUIT SANS IMAGE"; }, 60));
    ASSERT_TRUE(runUntil([&] { return picture->image() && ui::nameOfImage(picture->image()) == "img_logo"; }, 60));
    net::HTTPFetcher::setConnectToForTesting({});
}

// The home as the program shows it (kestrel-screens KRHomeViewController
// show): the development server's radios listed, the first played by the
// shared player over GStreamer (the development server's stream), its show
// on air and its track's cover.
class KRHomeProgramTest : public radiotest::ProgramScenarioTest {};

TEST_F(KRHomeProgramTest, TheProgramsHomeIsTheGolden) {
    ASSERT_TRUE(openScenarioAsTheProgramDoes("KRHomeViewController", "show"));
    ASSERT_TRUE(runUntilScenarioReady());
    auto home = loadedScenarioScreen<KRHomeViewController>();
    ASSERT_TRUE(home);
    const auto& player = KRRadioPlayerController::sharedInstance();
    ASSERT_TRUE(player->radio());
    EXPECT_EQ(player->radio()->identifier(), core::Value(1));
    EXPECT_EQ(home->radioPickerViewController()->selectedRadio(), player->radio());
    EXPECT_FALSE(home->currentShowTitleLabel()->text().empty());
    EXPECT_FALSE(home->headerView()->isHidden());
    EXPECT_TRUE(matchesGolden("show"));
    keepSnapshot("show");
}

TEST_F(KRHomeScreenTest, TheStripHidesWithoutAShowAndAShowDuringTheHideAnimationIsNotLost) {
    radio(2);
    answerShow(2, "Night Glide");
    auto home = openHome();
    ASSERT_TRUE(runUntil([&] { return headerShown(*home); }));

    // The answer becomes empty: the strip fades out.
    answerShow(2, "");
    home->reloadShow();
    ASSERT_TRUE(runUntil([&] { return !controller->radio()->currentShow(); }));
    host().finishAnimations();
    EXPECT_TRUE(headerHidden(*home));
    EXPECT_EQ(home->currentShowTitleLabel()->text(), "");
    host().layout();
    EXPECT_EQ(home->playerContainerView()->frame().origin.y, 0.0) << "the player takes the strip's room";

    // A show comes back while the strip is still fading out.
    answerShow(2, "Night Glide");
    home->hideHeaderView(false, false);
    ASSERT_TRUE(headerShown(*home));
    home->hideHeaderView(true, true);  // the fade out starts...
    EXPECT_FALSE(home->headerView()->isHidden());
    home->reloadShow();  // ...and the show is read again before it ends
    ASSERT_TRUE(runUntil([&] { return !(home->currentShowRemoteObjectController()->readsInFlight() > 0); }));
    host().finishAnimations();
    EXPECT_TRUE(headerShown(*home)) << "the end of the hide animation must not hide the show that came back";
    EXPECT_EQ(home->currentShowTitleLabel()->text(), "NIGHT GLIDE");

    // A view shorter than 416 points has no room for the strip.
    home->view()->setFrame({0, 0, 375, 400});
    home->view()->layoutIfNeeded();
    host().finishAnimations();
    EXPECT_TRUE(headerHidden(*home));
    home->view()->setFrame({0, 0, 375, 416});
    home->view()->layoutIfNeeded();
    host().finishAnimations();
    EXPECT_TRUE(headerShown(*home));

    // A radio with no current-show path hides the strip without a request.
    server.clearRequests();
    auto silent = radio(3, true, false);
    controller->setRadio(silent);
    host().finishAnimations();
    EXPECT_TRUE(headerHidden(*home));
    EXPECT_EQ(server.requestCount(), 0u);
}

struct StartCase {
    const char* name;
    std::int64_t stored;  // -1: nothing stored
    std::int64_t expected;
};

class KRHomeStartRadioTest : public KRHomeScreenTest, public testing::WithParamInterface<StartCase> {};

TEST_P(KRHomeStartRadioTest, ChoosesTheRadioPickedLastElseTheFirstEnabledOne) {
    radio(4);
    radio(5);
    radio(6, false);  // in the store, no longer enabled
    const StartCase& c = GetParam();
    if (c.stored >= 0)
        core::UserDefaults::standardUserDefaults()->setInteger(c.stored, KRHomeViewController::LastPickedRadioKey);
    auto home = openHome();
    ASSERT_TRUE(controller->radio());
    EXPECT_EQ(controller->radio()->identifier().integerValue(), c.expected);
    EXPECT_EQ(home->radioPickerViewController()->selectedRadio(), controller->radio());
    EXPECT_EQ(storedRadio(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, KRHomeStartRadioTest,
                         testing::Values(StartCase{"FirstLaunch", -1, 4}, StartCase{"Stored", 5, 5},
                                         StartCase{"StoredButDisabled", 6, 6}, StartCase{"StoredButGone", 99, 4}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(KRHomeScreenTest, WithoutRadiosNothingPlaysAndTheRadioPickedLastIsKept) {
    core::UserDefaults::standardUserDefaults()->setInteger(7, KRHomeViewController::LastPickedRadioKey);
    auto home = openHome();
    host().finishAnimations();
    EXPECT_EQ(controller->radio(), nullptr);
    EXPECT_EQ(home->radioPickerViewController()->selectedRadio(), nullptr);
    EXPECT_TRUE(home->headerView()->isHidden());
    EXPECT_EQ(storedRadio(), 7) << "kept for when the radios are listed again";
}

TEST_F(KRHomeScreenTest, OnlyAPickWritesTheRadioPickedLastAPlayerLeftWithoutARadioKeepsIt) {
    auto first = radio(31, true, false);
    auto second = radio(32, true, false);
    auto home = openHome();
    ASSERT_EQ(controller->radio(), first);
    home->didPickRadio(*home->radioPickerViewController(), second);
    EXPECT_EQ(storedRadio(), 32);
    // The audio stopped at exit, or another player taking the audio: no radio, no choice.
    controller->setRadio(nullptr);
    EXPECT_EQ(home->radioPickerViewController()->selectedRadio(), nullptr);
    EXPECT_EQ(storedRadio(), 32);
    // Any other choice is written: the side menu sets the player's radio.
    controller->setRadio(first);
    EXPECT_EQ(storedRadio(), 31);
}

TEST_F(KRHomeScreenTest, TheInterstitialShowsOverAVisibleWindowOnce) {
    server.answer("/ads", Answer{.contentType = "application/json",
                                 .body = R"({"image": "/media/ad-sample.png", "link": "https://example.org/offer"})"});
    ads::AdServer::configure(1, server.baseURL());
    radio(21, true, false);
    auto home = openHome();
    auto ad = home->adInterstitial();
    ASSERT_TRUE(ad);
    ASSERT_TRUE(runUntil([&] { return ad->state() == ads::AdView::State::Loaded; }));
    EXPECT_EQ(ad->superview(), window().get()) << "on top of the window";
    EXPECT_EQ(window()->subviews().back(), ad);
    EXPECT_TRUE(home->prefersStatusBarHidden());
    EXPECT_TRUE(ui::Application::sharedApplication()->isStatusBarHidden());
    EXPECT_EQ(tagsNamed("interstitial"), 1u);
    EXPECT_EQ(ad->frame(), window()->bounds()) << "the whole window";
    host().layout();
    EXPECT_EQ(navigationController()->navigationBar()->frame().origin.y, 0) << "no status bar above it";

    // The listener closes it with its cross. From the first frame of its
    // fade the home shows through where it stays: under the status bar.
    const auto& cross = ad->closeButton();
    ASSERT_TRUE(cross);
    ASSERT_TRUE(host().tap(*cross));
    ASSERT_EQ(ad->superview(), window().get()) << "still fading";
    EXPECT_FALSE(ui::Application::sharedApplication()->isStatusBarHidden());
    host().layout();
    EXPECT_EQ(navigationController()->navigationBar()->frame().origin.y, 20);
    EXPECT_EQ(home->view()->frame().origin.y, 64);
    host().finishAnimations();
    ASSERT_TRUE(runUntil([&] { return ad->superview() == nullptr; }));
    EXPECT_TRUE(ui::Application::sharedApplication()->openedURLs().empty()) << "the cross opens no link";
    EXPECT_FALSE(home->prefersStatusBarHidden());
    EXPECT_FALSE(ui::Application::sharedApplication()->isStatusBarHidden());
    EXPECT_EQ(tagsNamed("interstitial"), 1u);
}

TEST_F(KRHomeScreenTest, AFailedInterstitialIsDismissedAndLeavesTheStatusBarAlone) {
    std::promise<void> ready;
    std::shared_future<void> readyFuture = ready.get_future().share();
    server.answer("/ads", [readyFuture](const testsupport::FixtureServer::Request&) {
        readyFuture.wait();
        return Answer{.status = 404, .body = "no ad today"};
    });
    ads::AdServer::configure(1, server.baseURL());
    radio(23, true, false);
    auto home = openHome();
    auto ad = home->adInterstitial();
    ASSERT_TRUE(ad);
    ui::Application::sharedApplication()->setStatusBarHidden(true);  // as something else set it
    ready.set_value();
    ASSERT_TRUE(runUntil([&] { return ad->state() == ads::AdView::State::Dismissed; }));
    host().finishAnimations();
    testsupport::drainMainLoop();  // the disappearance is told on a later turn
    EXPECT_EQ(ad->superview(), nullptr);
    EXPECT_TRUE(ui::Application::sharedApplication()->isStatusBarHidden()) << "not touched";
    EXPECT_EQ(tagsNamed("interstitial"), 0u);
    ui::Application::sharedApplication()->setStatusBarHidden(false);
}

TEST_F(KRHomeScreenTest, AnInterstitialLoadedOffScreenIsDroppedWithoutSideEffects) {
    // The ad host answers only once the home screen is covered.
    std::promise<void> covered;
    std::shared_future<void> coveredFuture = covered.get_future().share();
    server.answer("/ads", [coveredFuture](const testsupport::FixtureServer::Request&) {
        coveredFuture.wait();
        return Answer{.contentType = "application/json", .body = R"({"image": "/media/ad-sample.png"})"};
    });
    ads::AdServer::configure(1, server.baseURL());
    radio(22, true, false);
    auto home = openHome();
    auto ad = home->adInterstitial();
    ASSERT_TRUE(ad);
    navigationController()->pushViewController(std::make_shared<ui::ViewController>(), false);
    host().finishAnimations();
    ASSERT_FALSE(home->isOnVisibleWindow());
    covered.set_value();

    ASSERT_TRUE(runUntil([&] { return home->adInterstitial() == nullptr; }));
    host().finishAnimations();
    EXPECT_EQ(ad->superview(), nullptr);
    EXPECT_FALSE(home->prefersStatusBarHidden());
    EXPECT_FALSE(ui::Application::sharedApplication()->isStatusBarHidden());
    EXPECT_EQ(tagsNamed("interstitial"), 0u);

    // Back on screen: nothing comes back (one interstitial per run).
    navigationController()->popViewController(false);
    host().finishAnimations();
    EXPECT_EQ(home->adInterstitial(), nullptr);
    EXPECT_FALSE(ui::Application::sharedApplication()->isStatusBarHidden());
}

}  // namespace
