// The radio player screen, full and footer, over the shared player
// controller with scripted audio players: the state it shows (playing stops
// the spinners, a failed stream shows stopped with its error), the title
// following the current-track answers of the fixture server (with the
// fallback texts), the cover placeholder kept when a cover fails, the
// footer's tap notification, the remote-control events while on screen,
// the now-playing information and the share sheet. The goldens are the
// scenario's states as kestrel-screens draws them: the development server's
// first radio and its track on air, its stream played by GStreamer or
// refused.
#include <gtest/gtest.h>

#include <ctime>
#include <string_view>

#include "libs/remoteimage/RIRemoteController.h"
#include "platform/core/files/Bundle.h"
#include "platform/core/formats/Text.h"
#include "platform/gfx/Font.h"
#include "platform/media/AudioPlayer.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/core/ValueConversions.h"
#include "platform/ui/sheets/ActivityViewController.h"
#include "platform/ui/text/Label.h"
#include "radio/core/audio/KRAudioController.h"
#include "radio/core/audio/KRPodcastPlayerController.h"
#include "radio/core/audio/KRRadioPlayerController.h"
#include "radio/core/lists/KRCurrentTrackRemoteObjectController.h"
#include "radio/core/model/KRRadio.h"
#include "radio/core/model/KRShareProtocol.h"
#include "radio/core/model/KRTrack.h"
#include "radio/core/service/KRClient.h"
#include "radio/screens/player/KRRadioPlayerViewController.h"
#include "radio/screens/player/KRPlayerScenarioSupport.h"
#include "tests/radio/core/RadioTestSupport.h"
#include "tools/devserver/DevServerRadioClock.h"
#include "tests/radio/core/audio/ScriptedAudioPlayer.h"
#include "tests/radio/screens/RadioProgramScenarioTest.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/RunLoopDrivers.h"
#include "tests/support/screens/ScenarioFixture.h"

namespace {

using Answer = testsupport::FixtureServer::Answer;

std::string httpDate(core::Date date) {
    std::time_t time = static_cast<std::time_t>(date.secondsSince1970);
    std::tm parts{};
    gmtime_r(&time, &parts);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &parts);
    return text;
}

// Both sets of buttons offer play; no spinner turns.
bool showsStoppedButtons(const KRRadioPlayerViewController& player) {
    return !player.playButton()->isSelected() && player.playButton()->isEnabled() &&
           !player.activityIndicator()->isAnimating() && !player.footerPlayButton()->isSelected() &&
           !player.footerActivityIndicator()->isAnimating();
}

class KRRadioPlayerScreenTest : public testsupport::ScenarioFixture {
protected:
    KRRadioPlayerScreenTest() {
        useScriptedPlayers(*KRAudioController::sharedInstance(), players);
        auto client = std::make_shared<KRClient>();
        client->setHostURL(core::URL::parse(server.baseURL()));
        controller->trackRemoteObjectController()->setClient(client);
        media::NowPlayingInfoCenter::defaultCenter()->setNowPlayingInfo({});
    }
    void TearDown() override {
        controller->setRadio(nullptr);
        controller->setTracking(false);
        // A read under way ends here, before this test's store goes away.
        runUntil([&] { return controller->trackRemoteObjectController()->readsInFlight() == 0; });
        testsupport::ScenarioFixture::TearDown();
        KRAudioController::sharedInstance()->setPlayerFactory(nullptr);
    }

    // Opens the player's scenario in `state` (in its host, in the radio's
    // navigation stack; "footer.…" the footer), over this test's player
    // controller, which the test drives into that state.
    core::Ref<KRRadioPlayerViewController> openPlayer(std::string_view state = "full.playing") {
        core::Ref<KRRadioPlayerViewController> player;
        auto shown = [&](ui::ViewController& screen) {
            if (auto* made = dynamic_cast<KRRadioPlayerViewController*>(&screen))
                player = std::static_pointer_cast<KRRadioPlayerViewController>(made->shared_from_this());
        };
        if (!openScenario("KRRadioPlayerViewController", state, server.baseURL(), shown, {controller}) || !player)
            return nullptr;
        EXPECT_TRUE(runUntil([&] { return player->isViewVisible() && player->syncPlayerTrack(); }));
        return player;
    }

    core::Ref<KRRadio> radio(int identifier, const std::string& sourceURL, bool followsTrack = false) {
        std::string trackPath = "/radio/api/current_track/" + std::to_string(identifier) + ".json";
        return std::dynamic_pointer_cast<KRRadio>(
            radiotest::insert("Radio", {{"identifier", identifier},
                                        {"title", "Radio " + std::to_string(identifier)},
                                        {"sourceURL", sourceURL},
                                        {"currentTrackURL", followsTrack ? trackPath : std::string()},
                                        {"enabled", true}}));
    }

    // A current-track answer: `fields` over an event that ends in `endsIn` seconds.
    static Answer trackAnswer(int identifier, core::Dictionary fields, double endsIn) {
        core::Date now = core::Date::now();
        core::Dictionary item{{"model", "radio_event"},
                              {"id_type", identifier},
                              {"id_radio", 1},
                              {"date_created", now.secondsSince1970 - 60},
                              {"date_end", now.secondsSince1970 + endsIn}};
        for (const auto& [key, value] : fields) item.set(key.string(), value);
        return Answer{.contentType = "application/json",
                      .body = radiotest::envelope(core::Value(core::Array{core::Value(item)})),
                      .headers = {{"Date", httpDate(now)}}};
    }

    // A player controller of the test's own over the shared audio controller:
    // the shared one would keep the first test's store for its track reads.
    core::Ref<KRRadioPlayerController> controller = std::make_shared<KRRadioPlayerController>(
        KRAudioController::sharedInstance(),
        std::make_shared<KRPodcastPlayerController>(KRAudioController::sharedInstance()));
    std::vector<core::Ref<ScriptedAudioPlayer>> players;
    testsupport::FixtureServer server;
};

TEST_F(KRRadioPlayerScreenTest, WithoutARadioItShowsTheStationsNameAndWaits) {
    auto player = openPlayer("full.noradio");
    ASSERT_TRUE(player);
    EXPECT_TRUE(matchesGolden("full.noradio"));
    EXPECT_EQ(player->trackTitleLabel()->text(), "KESTREL RADIO");
    EXPECT_TRUE(player->shareButton()->isHidden());
}

TEST_F(KRRadioPlayerScreenTest, AChosenRadioPreparesThenPlays) {
    auto player = openPlayer("full.playing");
    ASSERT_TRUE(player);
    controller->setRadio(radio(1, "http://127.0.0.1/radio-1.mp3"));
    EXPECT_EQ(controller->state(), KRRadioPlayerStatePreparing);
    controller->radio()->setCurrentTrack(std::dynamic_pointer_cast<KRTrack>(radiotest::insert(
        "Track", {{"identifier", 101}, {"title", "Cantaloupe Island"}, {"artist", "Herbie Hancock"}})));
    EXPECT_EQ(player->trackTitleLabel()->text(), "CANTALOUPE ISLAND");
    EXPECT_FALSE(player->shareButton()->isHidden());
    EXPECT_TRUE(player->activityIndicator()->isAnimating());
    EXPECT_FALSE(player->playButton()->isEnabled());

    players.back()->becomeReady();  // prepared, then playing at once
    ASSERT_EQ(controller->state(), KRRadioPlayerStatePlaying);
    EXPECT_FALSE(player->activityIndicator()->isAnimating());
    EXPECT_TRUE(player->playButton()->isSelected());
    EXPECT_TRUE(player->footerPlayButton()->isSelected()) << "both sets follow the state";
}

TEST_F(KRRadioPlayerScreenTest, PressingStopShowsStoppedAndPlayPreparesAgain) {
    auto player = openPlayer("full.stopped");
    ASSERT_TRUE(player);
    controller->setRadio(radio(1, "http://127.0.0.1/radio-1.mp3"));
    controller->radio()->setCurrentTrack(std::dynamic_pointer_cast<KRTrack>(radiotest::insert(
        "Track", {{"identifier", 101}, {"title", "Cantaloupe Island"}, {"artist", "Herbie Hancock"}})));
    players.back()->becomeReady();
    ASSERT_EQ(controller->state(), KRRadioPlayerStatePlaying);

    ASSERT_TRUE(host().tap(*player->playButton()));
    EXPECT_EQ(controller->state(), KRRadioPlayerStateStopped);
    EXPECT_TRUE(showsStoppedButtons(*player));

    ASSERT_TRUE(host().tap(*player->playButton()));  // from stopped: prepares again
    EXPECT_EQ(controller->state(), KRRadioPlayerStatePreparing);
    EXPECT_EQ(players.size(), 2u);
}

TEST_F(KRRadioPlayerScreenTest, APlayerThatComesBackWhileThePlayerPlaysStopsItsSpinners) {
    auto player = openPlayer();
    ASSERT_TRUE(player);
    controller->setRadio(radio(2, "http://127.0.0.1/radio-2.mp3"));
    ASSERT_TRUE(player->activityIndicator()->isAnimating());

    // Another screen covers the player while the stream becomes ready.
    auto cover = std::make_shared<ui::ViewController>();
    navigationController()->pushViewController(cover, false);
    ASSERT_TRUE(runUntil([&] { return !player->syncPlayerTrack(); }));
    players.back()->becomeReady();
    ASSERT_EQ(controller->state(), KRRadioPlayerStatePlaying);
    EXPECT_TRUE(player->activityIndicator()->isAnimating()) << "not on screen: the state is not followed";

    navigationController()->popViewController(false);
    ASSERT_TRUE(runUntil([&] { return player->syncPlayerTrack(); }));
    EXPECT_FALSE(player->activityIndicator()->isAnimating());
    EXPECT_FALSE(player->footerActivityIndicator()->isAnimating());
    EXPECT_TRUE(player->playButton()->isSelected());
}

TEST_F(KRRadioPlayerScreenTest, AStreamThatCannotPlayShowsStoppedWithItsError) {
    auto player = openPlayer("full.failed");
    ASSERT_TRUE(player);
    controller->setRadio(radio(3, "http://127.0.0.1/radio-3.mp3"));
    // The player's own reason, a sentence as the audio player gives it.
    players.back()->fail(core::Error::make("test", 7, "La diffusion de la radio s'est interrompue."));
    ASSERT_EQ(controller->state(), KRRadioPlayerStateFailed);
    EXPECT_TRUE(showsStoppedButtons(*player));
    EXPECT_FALSE(player->errorLabel()->isHidden());
    EXPECT_EQ(player->errorLabel()->text(), "Lecture impossible : la diffusion de la radio s'est interrompue.");

    // A radio whose stream address is unusable fails at once: never "playing".
    controller->setRadio(radio(4, "not a url"));
    EXPECT_EQ(controller->state(), KRRadioPlayerStateFailed);
    EXPECT_TRUE(showsStoppedButtons(*player));
    EXPECT_FALSE(player->errorLabel()->isHidden());

    // Playing again takes the error away.
    controller->setRadio(radio(5, "http://127.0.0.1/radio-5.mp3"));
    players.back()->becomeReady();
    EXPECT_TRUE(player->errorLabel()->isHidden());
}

// A failed stream shows no track as if on air: the look of a radio without
// a track, the error under it, even when the track is read again meanwhile.
// The button then stops (the stopped look shows the track again) and the
// next tap prepares the stream; the track shows once it plays.
TEST_F(KRRadioPlayerScreenTest, AFailedStreamShowsNoTrackUntilItPlaysAgain) {
    auto player = openPlayer("full.failed");
    ASSERT_TRUE(player);
    controller->setRadio(radio(11, "http://127.0.0.1/radio-11.mp3"));
    controller->radio()->setCurrentTrack(std::dynamic_pointer_cast<KRTrack>(
        radiotest::insert("Track", {{"identifier", 1101},
                                    {"title", "Cantaloupe Island"},
                                    {"artist", "Herbie Hancock"},
                                    {"coverURLString", server.baseURL() + "/ui/dot.png"}})));
    players.back()->becomeReady();
    auto cover = [&] { return ui::nameOfImage(player->trackImageView()->image()); };
    ASSERT_TRUE(runUntil([&] { return cover() != "current_track_placeholder"; }));

    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        players.back()->fail(media::AudioPlayer::errorWithCode(media::AudioPlayer::ErrorCodeCannotConnect, "refused"));
        ASSERT_EQ(controller->state(), KRRadioPlayerStateFailed);
        EXPECT_EQ(player->trackTitleLabel()->text(), "KESTREL RADIO");
        EXPECT_EQ(player->artistLabel()->text(), "");
        EXPECT_EQ(cover(), "current_track_placeholder");
        EXPECT_TRUE(player->shareButton()->isHidden());
        EXPECT_EQ(player->errorLabel()->text(), "Lecture impossible : le serveur de la radio est injoignable.");
        // The track read again meanwhile does not show either.
        controller->radio()->setCurrentTrack(std::dynamic_pointer_cast<KRTrack>(radiotest::insert(
            "Track", {{"identifier", 1101 + attempt}, {"title", "Watermelon Man"}, {"artist", "Herbie Hancock"}})));
        EXPECT_EQ(player->trackTitleLabel()->text(), "KESTREL RADIO");
        EXPECT_TRUE(player->shareButton()->isHidden());

        ASSERT_TRUE(host().tap(*player->playButton()));
        ASSERT_EQ(controller->state(), KRRadioPlayerStateStopped);
        EXPECT_TRUE(player->errorLabel()->isHidden());
        EXPECT_EQ(player->trackTitleLabel()->text(), "WATERMELON MAN");
        std::size_t made = players.size();
        ASSERT_TRUE(host().tap(*player->playButton()));
        EXPECT_EQ(controller->state(), KRRadioPlayerStatePreparing);
        EXPECT_EQ(players.size(), made + 1);
        players.back()->becomeReady();
        ASSERT_EQ(controller->state(), KRRadioPlayerStatePlaying);
        EXPECT_EQ(player->trackTitleLabel()->text(), "WATERMELON MAN");
        EXPECT_EQ(player->artistLabel()->text(), "Herbie Hancock");
        EXPECT_FALSE(player->shareButton()->isHidden());
    }
}

// Why the stream stopped, said of the radio: the network's failures name
// the radio's server or its broadcast; the others keep the player's words.
TEST_F(KRRadioPlayerScreenTest, TheFailureLineSaysWhatHappenedToTheRadio) {
    using Player = media::AudioPlayer;
    const std::pair<Player::ErrorCode, const char*> cases[] = {
        {Player::ErrorCodeCannotConnect, "Lecture impossible : le serveur de la radio est injoignable."},
        {Player::ErrorCodeNoAnswer, "Lecture impossible : le serveur de la radio ne répond pas."},
        {Player::ErrorCodeTimedOut, "Lecture impossible : le serveur de la radio ne répond plus."},
        {Player::ErrorCodeConnectionLost, "Lecture impossible : la connexion au serveur de la radio a été perdue."},
        {Player::ErrorCodeStreamEnded, "Lecture impossible : la diffusion de la radio s'est interrompue."},
        {Player::ErrorCodeNotFound, "Lecture impossible : le média est introuvable."},
        {Player::ErrorCodeUnsupported, "Lecture impossible : ce média ne peut pas être lu."},
    };
    auto player = openPlayer();
    ASSERT_TRUE(player);
    int identifier = 20;
    for (const auto& [code, text] : cases) {
        controller->setRadio(radio(++identifier, "http://127.0.0.1/radio.mp3"));
        players.back()->becomeReady();
        players.back()->fail(Player::errorWithCode(code, "what the library said"));
        ASSERT_EQ(controller->state(), KRRadioPlayerStateFailed) << text;
        EXPECT_EQ(player->errorLabel()->text(), text);
    }
    // Another sentence after the colon starts in lower case too, an
    // accented capital included.
    controller->setRadio(radio(++identifier, "http://127.0.0.1/radio.mp3"));
    players.back()->becomeReady();
    players.back()->fail(core::Error::make("diz.tenvora.test", 1, "Échec du décodeur."));
    EXPECT_EQ(player->errorLabel()->text(), "Lecture impossible : échec du décodeur.");
}

// The footer is narrow beside its buttons: a failure takes the place of the
// title and the artist, and every reason's whole line is read there on a
// phone (375 points wide), within the label's lines, never cut.
TEST_F(KRRadioPlayerScreenTest, TheFooterShowsTheWholeFailureLineAtThePhonesWidth) {
    using Player = media::AudioPlayer;
    auto player = openPlayer("footer.failed");
    ASSERT_TRUE(player);
    ASSERT_EQ(window()->bounds().width(), 375);
    const auto& line = player->footerErrorLabel();
    int identifier = 40;
    bool first = true;
    // The radio's stream ended first.
    for (Player::ErrorCode code :
         {Player::ErrorCodeStreamEnded, Player::ErrorCodePlaybackFailed, Player::ErrorCodeNotFound,
          Player::ErrorCodeCannotConnect, Player::ErrorCodeRefused, Player::ErrorCodeNoAnswer,
          Player::ErrorCodeTimedOut, Player::ErrorCodeConnectionLost, Player::ErrorCodeUnsupported}) {
        SCOPED_TRACE(code);
        controller->setRadio(radio(++identifier, "http://127.0.0.1/radio.mp3"));
        players.back()->becomeReady();
        EXPECT_FALSE(player->footerTrackTitleLabel()->isHidden());
        EXPECT_TRUE(line->isHidden());
        players.back()->fail(Player::errorWithCode(code, "what the library said"));
        ASSERT_EQ(controller->state(), KRRadioPlayerStateFailed);
        host().layout();
        EXPECT_FALSE(line->isHidden());
        EXPECT_TRUE(player->footerTrackTitleLabel()->isHidden());
        EXPECT_TRUE(player->footerArtistLabel()->isHidden());
        ASSERT_TRUE(line->text().starts_with("Lecture impossible : ")) << line->text();
        gfx::Rect bounds = line->bounds();
        int lines = line->font()->lineCount(line->text(), bounds.width());
        EXPECT_LE(lines, line->numberOfLines()) << line->text();
        EXPECT_LE(line->font()->measure(line->text(), bounds.width()).height, bounds.height() + 0.5) << line->text();
        if (first) {
            EXPECT_EQ(line->text(), "Lecture impossible : la diffusion de la radio s'est interrompue.");
            first = false;
        }
    }
}

// A stream waiting for its data shows the preparing state: the indicator
// turns and the button waits; it plays on once the data flows.
TEST_F(KRRadioPlayerScreenTest, AStalledStreamShowsThatItWaits) {
    auto player = openPlayer();
    ASSERT_TRUE(player);
    controller->setRadio(radio(30, "http://127.0.0.1/radio-30.mp3"));
    players.back()->becomeReady();
    ASSERT_EQ(controller->state(), KRRadioPlayerStatePlaying);
    players.back()->waitForData(true);
    EXPECT_EQ(controller->state(), KRRadioPlayerStatePreparing);
    EXPECT_TRUE(player->activityIndicator()->isAnimating());
    EXPECT_FALSE(player->playButton()->isEnabled());
    EXPECT_TRUE(player->errorLabel()->isHidden());
    players.back()->waitForData(false);
    EXPECT_EQ(controller->state(), KRRadioPlayerStatePlaying);
    EXPECT_FALSE(player->activityIndicator()->isAnimating());
    EXPECT_TRUE(player->playButton()->isSelected());
}

TEST_F(KRRadioPlayerScreenTest, TitleFollowsTheCurrentTrackAnswerWithTheFallbackTexts) {
    std::atomic<int> served{0};
    std::string coverURL = server.baseURL() + "/no-such-cover.jpg";
    server.answer("/radio/api/current_track/6.json", [&](const testsupport::FixtureServer::Request&) {
        switch (served++) {
            case 0:  // ends in a second: read again then
                return trackAnswer(61, {{"title", "feeling good"}, {"artist", "Nina"}, {"cover", coverURL}}, 1);
            default:  // no title, no artist
                return trackAnswer(62, {}, 3600);
        }
    });
    auto player = openPlayer();
    ASSERT_TRUE(player);
    auto station = radio(6, "http://127.0.0.1/radio-6.mp3", true);
    controller->setRadio(station);
    players.back()->becomeReady();
    ASSERT_TRUE(runUntil([&] { return player->trackTitleLabel()->text() == "FEELING GOOD"; }));
    EXPECT_EQ(player->artistLabel()->text(), "Nina");
    EXPECT_FALSE(player->shareButton()->isHidden());

    // The now-playing information of the on-screen player.
    const core::Dictionary& info = media::NowPlayingInfoCenter::defaultCenter()->nowPlayingInfo();
    using Center = media::NowPlayingInfoCenter;
    EXPECT_EQ(info.get(Center::TitleKey), core::Value("feeling good"));
    EXPECT_EQ(info.get(Center::ArtistKey), core::Value("Nina"));
    EXPECT_EQ(info.get(Center::AlbumTitleKey), core::Value("Radio 6"));
    EXPECT_FALSE(info.get(Center::ArtworkKey).isNilOrNull());
    EXPECT_EQ(info.get(Center::PlaybackDurationKey), core::Value(61.0));
    EXPECT_EQ(info.get(Center::ArtworkURLKey), core::Value(coverURL)) << "for the desktop's controls";

    // The next answer has neither title nor artist.
    ASSERT_TRUE(runUntil([&] { return player->trackTitleLabel()->text() == "KESTREL RADIO"; }));
    EXPECT_EQ(player->artistLabel()->text(), "");
    EXPECT_EQ(ui::nameOfImage(player->trackImageView()->image()), "current_track_placeholder");
    EXPECT_TRUE(media::NowPlayingInfoCenter::defaultCenter()->nowPlayingInfo().get(Center::TitleKey).isNil());
}

TEST_F(KRRadioPlayerScreenTest, ACoverThatFailsLeavesThePlaceholder) {
    struct CoverCase {
        const char* path;
        Answer answer;
    };
    const CoverCase cases[] = {
        {"/covers/missing.jpg", Answer{.status = 404, .body = "no"}},
        {"/covers/text.jpg", Answer{.contentType = "image/jpeg", .body = "this is no picture"}},
    };
    auto player = openPlayer();
    ASSERT_TRUE(player);
    auto station = radio(7, "http://127.0.0.1/radio-7.mp3");
    controller->setRadio(station);
    int identifier = 700;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        server.answer(c.path, c.answer);
        server.clearRequests();
        auto track = std::dynamic_pointer_cast<KRTrack>(radiotest::insert(
            "Track", {{"identifier", ++identifier}, {"title", "t"}, {"coverURLString", server.baseURL() + c.path}}));
        station->setCurrentTrack(track);
        ASSERT_TRUE(
            runUntil([&] { return server.requestCount() >= 1 && !player->remoteImageController()->loading(); }));
        testsupport::drainMainLoop();
        EXPECT_EQ(ui::nameOfImage(player->trackImageView()->image()), "current_track_placeholder");
    }
}

TEST_F(KRRadioPlayerScreenTest, FooterTapPostsTheNotificationAndItsButtonsKeepTheirActions) {
    int taps = 0;
    auto token = core::NotificationCenter::defaultCenter().addObserver(
        KRRadioPlayerViewControllerDidSelectFooterNotificationName, nullptr, [&](const core::Notification& n) {
            EXPECT_EQ(n.object, nullptr);
            EXPECT_TRUE(n.userInfo.empty());
            ++taps;
        });
    auto player = openPlayer("footer.playing");
    ASSERT_TRUE(player);
    controller->setRadio(radio(8, "http://127.0.0.1/radio-8.mp3"));
    players.back()->becomeReady();
    auto track = std::dynamic_pointer_cast<KRTrack>(
        radiotest::insert("Track", {{"identifier", 801}, {"title", "Blue in green"}, {"artist", "Miles Davis"}}));
    controller->radio()->setCurrentTrack(track);
    EXPECT_EQ(player->footerTrackTitleLabel()->text(), "BLUE IN GREEN");

    ASSERT_TRUE(host().tap(*player->footerView()));  // its centre: the title, outside the buttons
    EXPECT_EQ(taps, 1);
    ASSERT_TRUE(host().tap(*player->footerPlayButton()));
    EXPECT_EQ(taps, 1) << "the play button keeps its own action";
    EXPECT_EQ(controller->state(), KRRadioPlayerStateStopped);
    core::NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(KRRadioPlayerScreenTest, RemoteControlEventsReachOnlyThePlayerOnScreen) {
    auto player = openPlayer();
    ASSERT_TRUE(player);
    auto& application = ui::Application::sharedApplication();
    controller->setRadio(radio(9, "http://127.0.0.1/radio-9.mp3"));
    players.back()->becomeReady();
    ASSERT_EQ(controller->state(), KRRadioPlayerStatePlaying);

    struct Step {
        ui::EventSubtype event;
        KRRadioPlayerState after;
        bool ready;  // the newest stream then becomes ready
    };
    const Step steps[] = {
        {ui::EventSubtype::RemoteControlPause, KRRadioPlayerStateStopped, false},  // a pause stops
        {ui::EventSubtype::RemoteControlPlay, KRRadioPlayerStatePreparing, true},  // prepared again from the start
        {ui::EventSubtype::RemoteControlStop, KRRadioPlayerStateStopped, false},
        {ui::EventSubtype::RemoteControlTogglePlayPause, KRRadioPlayerStatePreparing, true},
        {ui::EventSubtype::RemoteControlNextTrack, KRRadioPlayerStatePlaying, false},  // ignored
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(static_cast<int>(step.event));
        application->sendRemoteControlEvent(step.event);
        EXPECT_EQ(controller->state(), step.after);
        if (step.ready) players.back()->becomeReady();
    }

    // Covered by another screen, the player takes no more events.
    navigationController()->pushViewController(std::make_shared<ui::ViewController>(), false);
    ASSERT_TRUE(runUntil([&] { return !player->canReceiveRemoteControlEvents(); }));
    application->sendRemoteControlEvent(ui::EventSubtype::RemoteControlStop);
    EXPECT_EQ(controller->state(), KRRadioPlayerStatePlaying);
}

TEST_F(KRRadioPlayerScreenTest, ShareOffersTheTracksTexts) {
    auto player = openPlayer();
    ASSERT_TRUE(player);
    controller->setRadio(radio(10, "http://127.0.0.1/radio-10.mp3"));
    auto track = std::dynamic_pointer_cast<KRTrack>(
        radiotest::insert("Track", {{"identifier", 1001}, {"title", "So What"}, {"artist", "Miles Davis"}}));
    controller->radio()->setCurrentTrack(track);
    ASSERT_FALSE(player->shareButton()->isHidden());
    ASSERT_TRUE(host().tap(*player->shareButton()));
    host().finishAnimations();
    auto* sheet = dynamic_cast<ui::ActivityViewController*>(player->presentedViewController());
    ASSERT_TRUE(sheet);
    auto share = KRShareProtocol::forObject(track, controller->radio());
    // The texts name the radio of the player the screen was handed.
    EXPECT_EQ(share->facebookText(), "#now playing  Miles Davis - So What sur Radio 10");
    EXPECT_EQ(sheet->availableActivityTypes(),
              (std::vector<std::string>{ui::ActivityTypePostToFacebook, ui::ActivityTypePostToTwitter}));
    EXPECT_EQ(sheet->itemsForActivityType(ui::ActivityTypePostToFacebook),
              (std::vector<core::Value>{core::Value(share->facebookText())}));
    EXPECT_EQ(sheet->itemsForActivityType(ui::ActivityTypePostToTwitter),
              (std::vector<core::Value>{core::Value(share->twitterText())}));
    sheet->cancel();
    host().finishAnimations();
}

// The screen reads the audio through the player controller it was handed:
// the failure it shows is that controller's audio's, not the shared one's.
TEST_F(KRRadioPlayerScreenTest, TheErrorShownIsThatOfTheScreensOwnPlayer) {
    controller->setRadio(radio(7, "http://127.0.0.1/radio-7.mp3"));
    players.back()->fail(core::Error::make("test", 8, "the shared stream broke"));
    ASSERT_EQ(controller->state(), KRRadioPlayerStateFailed);

    auto audio = std::make_shared<KRAudioController>();
    std::vector<core::Ref<ScriptedAudioPlayer>> ownPlayers;
    useScriptedPlayers(*audio, ownPlayers);
    auto own = std::make_shared<KRRadioPlayerController>(audio, std::make_shared<KRPodcastPlayerController>(audio));
    auto player = KRRadioPlayerViewController::initWithMode(KRRadioPlayerModeFull, own);
    open(std::make_shared<KRPlayerHostViewController>(player), {.navigation = true});
    ASSERT_TRUE(runUntil([&] { return player->isViewVisible() && player->syncPlayerTrack(); }));
    own->setRadio(radio(8, "http://127.0.0.1/radio-8.mp3"));
    ownPlayers.back()->fail(core::Error::make("test", 9, "its own stream broke"));
    ASSERT_EQ(own->state(), KRRadioPlayerStateFailed);
    EXPECT_EQ(player->errorLabel()->text(), "Lecture impossible : its own stream broke");
    own->setRadio(nullptr);
}

// ---- the scenario's states, as kestrel-screens draws them -----------------------------

// The player's scenario as the program opens it, over the development
// server's data (its radios and its clock, pinned at the screens' moment),
// no player handed by the test: the scenario hands the shared player the
// server's first radio, whose stream the real GStreamer player plays, or its
// own player whose streams a refusing host serves.
struct ScenarioCase {
    const char* state;
    KRRadioPlayerState playerState;
};

class KRRadioPlayerScenarioTest : public radiotest::ProgramScenarioTest,
                                  public testing::WithParamInterface<ScenarioCase> {
protected:
    void SetUp() override {
        radiotest::ProgramScenarioTest::SetUp();
        KRAudioController::sharedInstance()->setPlayerFactory(nullptr);  // the real player
    }
    void TearDown() override {
        // The failed states' player is the scenario's own, not the shared one.
        if (player) {
            const auto& controller = player->radioPlayerController();
            controller->setRadio(nullptr);
            runUntil([&] { return controller->trackRemoteObjectController()->readsInFlight() == 0; });
        }
        player.reset();
        radiotest::ProgramScenarioTest::TearDown();
    }

    core::Ref<KRRadioPlayerViewController> player;
};

TEST_P(KRRadioPlayerScenarioTest, ShowsTheFirstRadioOfTheDevelopmentServer) {
    const ScenarioCase& c = GetParam();
    ASSERT_TRUE(openScenarioAsTheProgramDoes("KRRadioPlayerViewController", c.state));
    ASSERT_TRUE(runUntilScenarioReady());
    auto playerHost = loadedScenarioScreen<KRPlayerHostViewController>();
    ASSERT_TRUE(playerHost);
    player = playerHost->player();
    ASSERT_TRUE(player);
    const auto& controller = player->radioPlayerController();
    ASSERT_TRUE(controller->radio());
    EXPECT_EQ(controller->radio()->title(), "Kestrel Radio");
    ASSERT_EQ(controller->state(), c.playerState);
    bool footer = std::string_view(c.state).starts_with("footer");
    const auto& title = footer ? player->footerTrackTitleLabel() : player->trackTitleLabel();
    const auto& artist = footer ? player->footerArtistLabel() : player->artistLabel();
    if (c.playerState == KRRadioPlayerStateFailed) {
        // The refusing host: the radio's server is out of reach.
        const auto& line = footer ? player->footerErrorLabel() : player->errorLabel();
        EXPECT_FALSE(line->isHidden());
        EXPECT_EQ(line->text(), "Lecture impossible : le serveur de la radio est injoignable.");
        EXPECT_TRUE(showsStoppedButtons(*player));
        if (!footer) {
            EXPECT_EQ(title->text(), "KESTREL RADIO");
        }
    } else {
        // The track on air at the screens' moment, its cover shown.
        devserver::ScheduledTrack onAir = devserver::trackAt(1, static_cast<std::time_t>(testsupport::ScreenMoment));
        EXPECT_EQ(title->text(), core::uppercasedText(onAir.title));
        EXPECT_EQ(artist->text(), onAir.artist);
        EXPECT_NE(ui::nameOfImage(player->currentTrackImageView()->image()), "current_track_placeholder");
        bool playing = c.playerState == KRRadioPlayerStatePlaying;
        EXPECT_EQ(player->playButton()->isSelected(), playing);
        EXPECT_EQ(player->footerPlayButton()->isSelected(), playing);
        if (!playing) {
            EXPECT_TRUE(showsStoppedButtons(*player));
        }
    }
    keepSnapshot(c.state);
    EXPECT_TRUE(matchesGolden(c.state));
}

INSTANTIATE_TEST_SUITE_P(States, KRRadioPlayerScenarioTest,
                         testing::Values(ScenarioCase{"full.playing", KRRadioPlayerStatePlaying},
                                         ScenarioCase{"footer.playing", KRRadioPlayerStatePlaying},
                                         ScenarioCase{"full.stopped", KRRadioPlayerStateStopped},
                                         ScenarioCase{"full.failed", KRRadioPlayerStateFailed},
                                         ScenarioCase{"footer.failed", KRRadioPlayerStateFailed}),
                         [](const testing::TestParamInfo<ScenarioCase>& param) {
                             std::string name;
                             for (char ch : std::string(param.param.state)) name += ch == '.' ? '_' : ch;
                             return name;
                         });

}  // namespace
