// The podcast player screen in the headless host: the slider's times from
// the audio player, seeking (also from the stopped and failed states), the
// end of the episode (a current time past the duration included), the
// single slider refresh, remote control, the now-playing information, and
// the station's stream restarted on leaving. Scripted players give exact
// times; the scenario's states (the goldens) and one more test play the
// development server's files through GStreamer.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/threads/RunLoop.h"
#include "platform/media/AudioPlayer.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/testing/ControlDrivers.h"
#include "platform/ui/text/Label.h"
#include "radio/core/audio/KRAudioController.h"
#include "radio/core/audio/KRPodcastPlayerController.h"
#include "radio/core/audio/KRRadioPlayerController.h"
#include "radio/core/model/KRPodcast.h"
#include "radio/core/model/KRRadio.h"
#include "radio/core/model/KRShow.h"
#include "radio/screens/base/KRLook.h"
#include "radio/screens/podcasts/KRMediaTime.h"
#include "radio/screens/podcasts/KRPodcastPlayerViewController.h"
#include "radio/screens/scenarios/KRScenarioSupport.h"
#include "tests/radio/core/RadioTestSupport.h"
#include "tests/radio/screens/RadioProgramScenarioTest.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/RunLoopDrivers.h"
#include "tests/support/screens/ScenarioFixture.h"
#include "tests/radio/screens/ScreenDependencies.h"

namespace {

// A player whose times the test sets; it records its seeks and counts the
// reads of its position (one per slider refresh).
class TimedPlayer : public media::AudioPlayer {
public:
    explicit TimedPlayer(core::URL url) : AudioPlayer(std::move(url)) {}
    void play() override { ++plays; }
    void pause() override { ++pauses; }
    double currentTime() const override {
        ++positionReads;
        return current;
    }
    std::optional<double> duration() const override { return length; }
    void seekToTime(double seconds, std::function<void(bool)> completion) override {
        seeks.push_back(seconds);
        current = seconds;
        if (completion) completion(true);
        reportDidSeek();
    }
    void becomeReady() { reportReadyToPlay(); }
    // The item played to its end: the position is the length.
    void end() {
        current = length.value_or(current);
        reportDidPlayToEnd();
    }
    // The episode's host refused the connection, as a real player says it.
    void fail() { reportFailure(errorWithCode(ErrorCodeCannotConnect, "no file")); }

    double current = 0;
    std::optional<double> length;
    mutable int positionReads = 0;
    std::vector<double> seeks;
    int plays = 0;
    int pauses = 0;
};

// A screen for the navigation stack's root, under the podcast screen.
class ShowPage : public ui::ViewController {};

class KRPodcastPlayerTest : public testsupport::ScenarioFixture {
protected:
    void SetUp() override {
        KRAudioController::sharedInstance()->setPlayerFactory([this](const core::URL& url) {
            auto player = std::make_shared<TimedPlayer>(url);
            if (nextLength) player->length = *nextLength;
            return players.emplace_back(player);
        });
    }
    void TearDown() override {
        KRPodcastPlayerController::sharedInstance()->stop();
        KRPodcastPlayerController::sharedInstance()->setPodcast(nullptr);
        KRRadioPlayerController::sharedInstance()->setRadio(nullptr);
        KRAudioController::sharedInstance()->setPlayerFactory({});
        testsupport::ScenarioFixture::TearDown();
    }

    core::Ref<KRPodcast> makePodcast(const std::string& url = "http://127.0.0.1:9/episode.mp3") {
        auto radio = radiotest::insert("Radio", {{"identifier", 1}, {"title", "Kestrel Jazz"}, {"enabled", true}});
        auto show = radiotest::insert(
            "Show", {{"identifier", 100}, {"name", "les matinales d'été"}, {"enabled", true}, {"radio", radio}});
        return std::dynamic_pointer_cast<KRPodcast>(
            radiotest::insert("Podcast", {{"identifier", 7},
                                          {"name", "Épisode 7 : la nuit des étoiles filantes"},
                                          {"url", url},
                                          {"creationDate", core::Date{1434794400.0}},
                                          {"show", show}}));
    }

    // Opens the screen pushed over a show page, as the show page does.
    core::Ref<KRPodcastPlayerViewController> openScreen(const core::Ref<KRPodcast>& podcast) {
        open(std::make_shared<ShowPage>(), {.navigation = true});
        // The application's bar: the station's red under white items.
        navigationController()->navigationBar()->setBarTintColor(kr_navigationBarColor());
        auto screen = KRPodcastPlayerViewController::initWithPodcast(podcast, nullptr, radiotest::sharedPlayers());
        navigationController()->pushViewController(screen, false);
        host().finishAnimations();
        host().layout();
        return screen;
    }

    // The screen as its scenario makes it, over the scripted players: the
    // first episode of the first show this server lists, the same show and
    // episode as makePodcast's (no picture; a file on a host that refuses
    // the connection, which the scripted players stand in for). Answers it
    // on top of the stack once its view is loaded.
    core::Ref<KRPodcastPlayerViewController> openScenarioScreen(std::string_view state) {
        listing.answer(
            "/programme/main/get.json/",
            {.contentType = "application/json",
             .body = radiotest::envelope(core::Value(core::Array{core::Value(core::Dictionary{
                 {"model", "emission"}, {"id_type", 100}, {"name", "les matinales d'été"}, {"resum", ""}})}))});
        listing.answer("/podcast/main/get.json/",
                       {.contentType = "application/json",
                        .body = radiotest::envelope(core::Value(core::Array{core::Value(
                            core::Dictionary{{"model", "podcast"},
                                             {"id_type", 7},
                                             {"name", "Épisode 7 : la nuit des étoiles filantes"},
                                             {"type", "audio"},
                                             {"date", core::Dictionary{{"create_at", "2015-06-20 10:00:00"}}},
                                             {"url", "http://127.0.0.1:9/episode.mp3"}})}))});
        auto shownHere = [this](ui::ViewController& screen) {
            if (dynamic_cast<KRPodcastPlayerViewController*>(&screen))
                scenarioScreen = std::static_pointer_cast<KRPodcastPlayerViewController>(screen.shared_from_this());
        };
        if (!openScenario("KRPodcastPlayerViewController", state, listing.baseURL(), shownHere)) return nullptr;
        if (!runUntil([&] {
                auto screen = scenarioScreen.lock();
                return screen && screen->isViewLoaded() && navigationController()->topViewController() == screen.get();
            }))
            return nullptr;
        host().finishAnimations();
        host().layout();
        return scenarioScreen.lock();
    }

    TimedPlayer& player() { return *players.back(); }
    KRPodcastPlayerState state() { return KRPodcastPlayerController::sharedInstance()->state(); }
    bool onScreen(const core::Ref<KRPodcastPlayerViewController>& screen) {
        return navigationController()->topViewController() == screen.get();
    }
    std::string elapsed(KRPodcastPlayerViewController& s) { return s.currentTimeLabel()->text(); }
    std::string remaining(KRPodcastPlayerViewController& s) { return s.remainingTimeLabel()->text(); }

    // Makes the newest player ready and lets the refresh show its times.
    void playWithTimes(KRPodcastPlayerViewController& screen, double length, double current) {
        player().length = length;
        player().current = current;
        player().becomeReady();
        ASSERT_TRUE(runUntil([&] { return state() == KRPodcastPlayerStatePlaying; }));
        screen.play(nullptr);  // refreshes at once (play itself is refused while playing)
    }

    std::optional<double> nextLength;
    std::vector<core::Ref<TimedPlayer>> players;
    testsupport::FixtureServer listing;
    std::weak_ptr<KRPodcastPlayerViewController> scenarioScreen;
};

// ---- texts and times -------------------------------------------------------------

struct DurationCase {
    std::int64_t seconds;
    const char* text;
};

class FormatDurationTest : public testing::TestWithParam<DurationCase> {};

TEST_P(FormatDurationTest, MinutesAndSecondsWithoutHours) {
    EXPECT_EQ(KRPodcastPlayerViewController::formatDuration(GetParam().seconds), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Durations, FormatDurationTest,
                         testing::Values(DurationCase{0, "00:00"}, DurationCase{9, "00:09"}, DurationCase{545, "09:05"},
                                         DurationCase{599, "09:59"}, DurationCase{600, "10:00"},
                                         DurationCase{605, "10:05"}, DurationCase{3599, "59:59"},
                                         DurationCase{7530, "125:30"}, DurationCase{-1, "00:00"},
                                         DurationCase{-61, "00:00"}));

struct MediaTimeCase {
    const char* name;
    KRMediaTime time;
    std::optional<std::int64_t> whole;
};
void PrintTo(const MediaTimeCase& c, std::ostream* out) { *out << c.name; }

class KRMediaTimeTest : public testing::TestWithParam<MediaTimeCase> {};

TEST_P(KRMediaTimeTest, WholeSecondsNeverDivideByZero) { EXPECT_EQ(GetParam().time.wholeSeconds(), GetParam().whole); }

INSTANTIATE_TEST_SUITE_P(Times, KRMediaTimeTest,
                         testing::Values(MediaTimeCase{"Milliseconds", {30500, 1000, false}, 30},
                                         MediaTimeCase{"OtherTimescale", {44100 * 3 + 5, 44100, false}, 3},
                                         MediaTimeCase{"TimescaleZero", {5000, 0, false}, std::nullopt},
                                         MediaTimeCase{"NegativeTimescale", {5000, -1000, false}, std::nullopt},
                                         MediaTimeCase{"Indefinite", KRMediaTime::indefiniteTime(), std::nullopt},
                                         MediaTimeCase{"UnknownSeconds", KRMediaTime::fromSeconds(std::nullopt),
                                                       std::nullopt},
                                         MediaTimeCase{"NotFinite", KRMediaTime::fromSeconds(NAN), std::nullopt},
                                         MediaTimeCase{"Infinite", KRMediaTime::fromSeconds(INFINITY), std::nullopt},
                                         MediaTimeCase{"BelowZero", KRMediaTime::fromSeconds(-2.0), std::nullopt},
                                         MediaTimeCase{"FromSeconds", KRMediaTime::fromSeconds(59.999), 59}),
                         [](const auto& param) { return std::string(param.param.name); });

// ---- the screen ----------------------------------------------------------------------

TEST_F(KRPodcastPlayerTest, ShowsTheEpisodeAndItsTimesWhilePlaying) {
    auto screen = openScenarioScreen("playing");
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->title(), "LES MATINALES D'ÉTÉ");
    EXPECT_EQ(screen->titleLabel()->text(), "Épisode 7 : la nuit des étoiles filantes");
    EXPECT_FALSE(screen->dateLabel()->text().empty());
    // Preparing: only the indicator; the labels keep the file's texts.
    EXPECT_EQ(state(), KRPodcastPlayerStatePreparing);
    EXPECT_TRUE(screen->activityIndicator()->isAnimating());
    EXPECT_FALSE(screen->playButton()->isEnabled());
    EXPECT_EQ(elapsed(*screen), "00:00");
    EXPECT_EQ(screen->slider()->maximumValue(), 0);

    playWithTimes(*screen, 3599, 0);
    EXPECT_EQ(elapsed(*screen), "00:00");
    EXPECT_EQ(remaining(*screen), "-59:59");
    EXPECT_EQ(screen->slider()->maximumValue(), 3599);
    EXPECT_FALSE(screen->activityIndicator()->isAnimating());
    EXPECT_FALSE(screen->playButton()->isEnabled());
    EXPECT_TRUE(screen->pauseButton()->isEnabled());
    EXPECT_TRUE(screen->stopButton()->isEnabled());

    player().current = 605.4;
    ASSERT_TRUE(runUntil([&] { return elapsed(*screen) == "10:05"; }));
    EXPECT_EQ(remaining(*screen), "-49:54");
    EXPECT_EQ(screen->slider()->value(), 605);
}

TEST_F(KRPodcastPlayerTest, ThePauseButtonPausesAndOffersPlay) {
    auto screen = openScenarioScreen("paused");
    ASSERT_TRUE(screen);
    playWithTimes(*screen, 3599, 0);
    player().current = 605.4;
    ASSERT_TRUE(runUntil([&] { return elapsed(*screen) == "10:05"; }));

    ASSERT_TRUE(host().tap(*screen->pauseButton()));
    EXPECT_EQ(state(), KRPodcastPlayerStatePaused);
    EXPECT_TRUE(screen->playButton()->isEnabled());
    EXPECT_FALSE(screen->pauseButton()->isEnabled());
}

TEST_F(KRPodcastPlayerTest, SeekingGoesExactlyToTheSliderValueAndPlays) {
    auto screen = openScreen(makePodcast());
    playWithTimes(*screen, 600, 10);
    screen->slider()->setValue(30.5);
    screen->sliderDidChanged(screen->slider().get());
    ASSERT_EQ(player().seeks.size(), 1u);
    EXPECT_DOUBLE_EQ(player().seeks[0], 30.5);
    EXPECT_EQ(player().pauses, 1);
    EXPECT_EQ(state(), KRPodcastPlayerStatePlaying);  // paused, then resumed
    EXPECT_EQ(elapsed(*screen), "00:30");             // refreshed at once
}

// While a person holds the thumb, playback goes on under it: the thumb stays
// under the pointer (and follows it) and the times show the thumb's place;
// the episode seeks where it is let go, once, and the times follow
// playback again from there.
TEST_F(KRPodcastPlayerTest, AHeldThumbFollowsThePointerAndTheEpisodeSeeksAtTheRelease) {
    testsupport::ScopedManualClock clock;
    auto screen = openScreen(makePodcast());
    playWithTimes(*screen, 600, 10);
    ui::Slider& slider = *screen->slider();
    auto thumbTimes = [&](double value) {
        auto at = static_cast<std::int64_t>(value);
        return elapsed(*screen) == KRPodcastPlayerViewController::formatDuration(at) &&
               remaining(*screen) == "-" + KRPodcastPlayerViewController::formatDuration(600 - at);
    };
    ASSERT_TRUE(ui::testing::holdSlider(host(), slider, 300));
    const double held = slider.value();
    EXPECT_NEAR(held, 300, 2);
    EXPECT_TRUE(thumbTimes(held)) << elapsed(*screen);

    const int reads = player().positionReads;
    for (double playing : {11.0, 12.0, 13.0}) {
        player().current = playing;
        core::RunLoop::main().runFor(1.0);
    }
    EXPECT_GE(player().positionReads - reads, 3) << "the refreshes went on";
    EXPECT_EQ(slider.value(), held);
    EXPECT_TRUE(thumbTimes(held)) << elapsed(*screen);
    EXPECT_TRUE(player().seeks.empty());

    host().touchMove(slider.convertPointToView({slider.xForValue(450), slider.bounds().midY()}, nullptr));
    const double moved = slider.value();
    EXPECT_NEAR(moved, 450, 2);
    EXPECT_TRUE(thumbTimes(moved)) << elapsed(*screen);
    player().current = 14;
    core::RunLoop::main().runFor(1.0);
    EXPECT_EQ(slider.value(), moved);
    EXPECT_TRUE(player().seeks.empty());

    host().touchUp();
    ASSERT_EQ(player().seeks.size(), 1u);
    EXPECT_DOUBLE_EQ(player().seeks[0], std::trunc(moved * 1000) / 1000);
    EXPECT_EQ(state(), KRPodcastPlayerStatePlaying);
    EXPECT_EQ(elapsed(*screen), KRPodcastPlayerViewController::formatDuration(static_cast<std::int64_t>(moved)));
    player().current = moved + 5;
    core::RunLoop::main().runFor(1.0);
    EXPECT_EQ(slider.value(), std::floor(moved + 5));
}

// A failed episode says why under the buttons; a seek then prepares it
// again and plays from the chosen time, not from its start, the failure
// gone.
TEST_F(KRPodcastPlayerTest, AFailureShowsWhyAndASeekThenPlaysFromTheChosenTime) {
    nextLength = 600;
    auto screen = openScenarioScreen("failed");
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->errorLabel()->isHidden());
    player().fail();
    ASSERT_TRUE(runUntil([&] { return state() == KRPodcastPlayerStateFailed; }));
    EXPECT_TRUE(screen->playButton()->isEnabled());
    EXPECT_FALSE(screen->activityIndicator()->isAnimating());
    EXPECT_FALSE(screen->errorLabel()->isHidden());
    EXPECT_EQ(screen->errorLabel()->text(), "Lecture impossible : le serveur est injoignable.");
    std::size_t before = players.size();
    screen->slider()->setMaximumValue(600);
    screen->slider()->setValue(120);
    screen->sliderDidChanged(screen->slider().get());
    // The episode is prepared again; once ready it starts at the chosen time.
    ASSERT_EQ(players.size(), before + 1);
    EXPECT_EQ(screen->pendingSeekMilliseconds(), 120000);
    player().becomeReady();
    ASSERT_TRUE(runUntil([&] { return state() == KRPodcastPlayerStatePlaying; }));
    EXPECT_TRUE(screen->errorLabel()->isHidden());
    ASSERT_EQ(player().seeks, (std::vector<double>{120.0}));
    EXPECT_FALSE(screen->pendingSeekMilliseconds());
    ASSERT_TRUE(runUntil([&] { return elapsed(*screen) == "02:00"; }));
    EXPECT_TRUE(onScreen(screen));
}

TEST_F(KRPodcastPlayerTest, ACurrentTimePastTheDurationShowsZeroLeftAndEndsTheEpisode) {
    auto screen = openScreen(makePodcast());
    playWithTimes(*screen, 100, 90);
    EXPECT_EQ(remaining(*screen), "-00:10");
    player().current = 101.2;  // past the end
    ASSERT_TRUE(runUntil([&] { return !onScreen(screen); }));
    EXPECT_EQ(remaining(*screen), "-00:00");
    EXPECT_EQ(elapsed(*screen), "01:41");
    EXPECT_EQ(state(), KRPodcastPlayerStateStopped);
    EXPECT_EQ(KRPodcastPlayerController::sharedInstance()->podcast(), nullptr);
}

TEST_F(KRPodcastPlayerTest, TimesWithoutWholeSecondsShowNothingAndKeepRefreshing) {
    auto screen = openScreen(makePodcast());
    playWithTimes(*screen, 100, 20);
    EXPECT_EQ(elapsed(*screen), "00:20");
    // A timescale of 0 is never divided by: nothing changes, the screen stays.
    screen->showTimes({5000, 0, false}, {100000, 0, false});
    screen->showTimes(KRMediaTime::indefiniteTime(), KRMediaTime::fromSeconds(100));
    EXPECT_EQ(elapsed(*screen), "00:20");
    EXPECT_EQ(remaining(*screen), "-01:20");
    EXPECT_TRUE(onScreen(screen));
    // ... and the next refresh still comes.
    player().current = 40;
    ASSERT_TRUE(runUntil([&] { return elapsed(*screen) == "00:40"; }));
}

TEST_F(KRPodcastPlayerTest, EachRefreshReplacesThePendingOne) {
    testsupport::ScopedManualClock clock;
    auto screen = openScreen(makePodcast());
    playWithTimes(*screen, 600, 1);
    // Play pressed over and over (refused by the player while it plays, but
    // each press refreshes at once) leaves one refresh a second, not one per press.
    for (int i = 0; i < 4; ++i) screen->play(nullptr);
    int reads = player().positionReads;
    core::RunLoop::main().runFor(3.0);
    EXPECT_EQ(player().positionReads - reads, 3);
}

// However the episode stops while on screen (the lock screen's stop, the
// end of the item), the screen closes at once, back to the show page only,
// with the times it last had: never "00:00 / -00:00" of no player, and
// never left standing in the stopped state when no refresh was pending.
struct EndCase {
    const char* name;
    bool pausedFirst;  // paused and played again from the lock screen first
    bool toTheEnd;     // the item plays to its end, else the lock screen stops it
    const char* elapsed;
    const char* remaining;
};
void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

class KRPodcastPlayerEndTest : public KRPodcastPlayerTest, public testing::WithParamInterface<EndCase> {};

TEST_P(KRPodcastPlayerEndTest, TheScreenClosesAtOnceWithItsLastTimes) {
    const EndCase& c = GetParam();
    testsupport::ScopedManualClock clock;  // no refresh comes unless the test turns the clock
    auto screen = openScreen(makePodcast());
    playWithTimes(*screen, 100, 30);
    const auto& application = ui::Application::sharedApplication();
    ASSERT_TRUE(application->isReceivingRemoteControlEvents());
    if (c.pausedFirst) {
        application->sendRemoteControlEvent(ui::EventSubtype::RemoteControlPause);
        EXPECT_EQ(state(), KRPodcastPlayerStatePaused);
        application->sendRemoteControlEvent(ui::EventSubtype::RemoteControlTogglePlayPause);
        EXPECT_EQ(state(), KRPodcastPlayerStatePlaying);
    }
    player().current = 61.4;
    clock.advance(1.0);  // the refresh goes on after a play from outside
    testsupport::drainMainLoop();
    EXPECT_EQ(elapsed(*screen), "01:01");

    if (c.toTheEnd)
        player().end();
    else
        application->sendRemoteControlEvent(ui::EventSubtype::RemoteControlStop);
    EXPECT_EQ(state(), KRPodcastPlayerStateStopped);
    testsupport::drainMainLoop();  // the clock stands still: no refresh comes
    EXPECT_FALSE(onScreen(screen)) << "closed at once, not at a later refresh";
    host().finishAnimations();
    ASSERT_EQ(navigationController()->viewControllers().size(), 1u) << "one screen closed, not two";
    EXPECT_NE(dynamic_cast<ShowPage*>(navigationController()->topViewController()), nullptr);
    EXPECT_EQ(elapsed(*screen), c.elapsed);
    EXPECT_EQ(remaining(*screen), c.remaining);
    EXPECT_EQ(KRPodcastPlayerController::sharedInstance()->podcast(), nullptr);
    EXPECT_FALSE(application->isReceivingRemoteControlEvents());
}

INSTANTIATE_TEST_SUITE_P(Ends, KRPodcastPlayerEndTest,
                         testing::Values(EndCase{"PlayedToTheEnd", false, true, "01:40", "-00:00"},
                                         EndCase{"PlayedToTheEndAfterAPauseFromOutside", true, true, "01:40", "-00:00"},
                                         EndCase{"StoppedFromTheLockScreen", false, false, "01:01", "-00:39"},
                                         EndCase{"StoppedFromTheLockScreenAfterAPause", true, false, "01:01",
                                                 "-00:39"}),
                         [](const auto& param) { return std::string(param.param.name); });

// An end that comes while a person holds the thumb (the item played to its
// end, or a refresh past the duration) waits for the release: the screen
// stays under the pointer; let go before the end, the episode plays from
// there (prepared again once its item had ended); let go at the end, the
// screen closes then.
struct HeldEndCase {
    const char* name;
    bool playedToTheEnd;  // else the time runs past the duration
    double letGoAt;       // the slider's value where the thumb is let go
    bool closes;
};
void PrintTo(const HeldEndCase& c, std::ostream* out) { *out << c.name; }

class KRPodcastPlayerHeldEndTest : public KRPodcastPlayerTest, public testing::WithParamInterface<HeldEndCase> {};

TEST_P(KRPodcastPlayerHeldEndTest, TheEndWaitsForTheThumbsRelease) {
    const HeldEndCase& c = GetParam();
    auto screen = openScreen(makePodcast());
    playWithTimes(*screen, 100, 90);
    ui::Slider& slider = *screen->slider();
    ASSERT_TRUE(ui::testing::holdSlider(host(), slider, 95));
    const double held = slider.value();

    auto& ended = player();
    if (c.playedToTheEnd) {
        ended.end();
        ASSERT_TRUE(runUntil([&] { return state() == KRPodcastPlayerStateStopped; }));
    } else {
        const int reads = ended.positionReads;
        ended.current = 101.2;
        ASSERT_TRUE(runUntil([&] { return ended.positionReads > reads; })) << "a refresh past the duration";
    }
    testsupport::drainMainLoop();
    EXPECT_TRUE(onScreen(screen)) << "not closed under the pointer";
    EXPECT_EQ(slider.value(), held);
    EXPECT_TRUE(ended.seeks.empty());

    const std::size_t playersBefore = players.size();
    // Past the track's end the thumb stays at the end.
    const double x = c.letGoAt >= 100 ? slider.xForValue(100) + 40 : slider.xForValue(c.letGoAt);
    host().touchMove(slider.convertPointToView({x, slider.bounds().midY()}, nullptr));
    host().touchUp();
    testsupport::drainMainLoop();
    if (c.closes) {
        EXPECT_FALSE(onScreen(screen));
        EXPECT_TRUE(ended.seeks.empty()) << "the release seeks nothing";
        EXPECT_EQ(players.size(), playersBefore);
        EXPECT_EQ(KRPodcastPlayerController::sharedInstance()->podcast(), nullptr);
        return;
    }
    EXPECT_TRUE(onScreen(screen));
    if (c.playedToTheEnd) {
        ASSERT_EQ(players.size(), playersBefore + 1) << "the ended item is prepared again";
        player().length = 100;
        player().becomeReady();
    }
    ASSERT_TRUE(runUntil([&] { return state() == KRPodcastPlayerStatePlaying && !player().seeks.empty(); }));
    EXPECT_NEAR(player().seeks.back(), c.letGoAt, 2);
    EXPECT_TRUE(onScreen(screen));
}

INSTANTIATE_TEST_SUITE_P(Ends, KRPodcastPlayerHeldEndTest,
                         testing::Values(HeldEndCase{"PlayedToTheEndLetGoBefore", true, 30, false},
                                         HeldEndCase{"PlayedToTheEndLetGoAtTheEnd", true, 100, true},
                                         HeldEndCase{"PastTheDurationLetGoBefore", false, 30, false},
                                         HeldEndCase{"PastTheDurationLetGoAtTheEnd", false, 100, true}),
                         [](const auto& param) { return std::string(param.param.name); });

// The desktop's media controls seek the episode's player (the one the
// now-playing center holds): paused, the screen shows the new time at once
// and then stands still until playing again.
TEST_F(KRPodcastPlayerTest, ASeekFromTheDesktopWhilePausedShowsAtOnce) {
    testsupport::ScopedManualClock clock;
    auto screen = openScreen(makePodcast());
    playWithTimes(*screen, 600, 10);
    ASSERT_TRUE(host().tap(*screen->pauseButton()));
    ASSERT_EQ(state(), KRPodcastPlayerStatePaused);
    const auto& desktopsPlayer = media::NowPlayingInfoCenter::defaultCenter()->player();
    ASSERT_EQ(desktopsPlayer, players.back());
    desktopsPlayer->seekToTime(95.0);
    EXPECT_EQ(elapsed(*screen), "01:35");
    EXPECT_EQ(remaining(*screen), "-08:25");
    EXPECT_EQ(screen->slider()->value(), 95);
    EXPECT_EQ(state(), KRPodcastPlayerStatePaused) << "a seek from outside does not play";
    int reads = player().positionReads;
    clock.advance(3.0);
    testsupport::drainMainLoop();
    EXPECT_EQ(player().positionReads, reads) << "no refresh while paused";
    EXPECT_TRUE(onScreen(screen));
}

// The share sheet comes over the screen, which stays on screen beneath it:
// the episode plays on, and the screen's own stop still closes it after.
TEST_F(KRPodcastPlayerTest, SharingKeepsTheEpisodePlayingAndTheScreenWorking) {
    auto screen = openScreen(makePodcast());
    playWithTimes(*screen, 600, 30);
    screen->share(nullptr);
    host().finishAnimations();
    auto* sheet = navigationController()->presentedViewController();
    ASSERT_NE(sheet, nullptr) << "the share sheet";
    EXPECT_EQ(state(), KRPodcastPlayerStatePlaying);
    EXPECT_NE(KRPodcastPlayerController::sharedInstance()->podcast(), nullptr);
    sheet->dismissViewController(false);
    host().finishAnimations();
    EXPECT_EQ(state(), KRPodcastPlayerStatePlaying);
    EXPECT_TRUE(ui::Application::sharedApplication()->isReceivingRemoteControlEvents());
    ASSERT_TRUE(host().tap(*screen->stopButton()));
    host().finishAnimations();
    EXPECT_FALSE(onScreen(screen));
    EXPECT_EQ(KRPodcastPlayerController::sharedInstance()->podcast(), nullptr);
}

// The album is the episode's show; the desktop's controls seek the
// episode's player, which the audio controller gives the center.
TEST_F(KRPodcastPlayerTest, FillsTheNowPlayingInformationWithTheShowAndThePlayer) {
    auto screen = openScreen(makePodcast());
    const auto& center = media::NowPlayingInfoCenter::defaultCenter();
    const auto& info = center->nowPlayingInfo();
    EXPECT_EQ(info[media::NowPlayingInfoCenter::TitleKey], core::Value("Épisode 7 : la nuit des étoiles filantes"));
    EXPECT_EQ(info[media::NowPlayingInfoCenter::AlbumTitleKey], core::Value("les matinales d'été"));
    EXPECT_EQ(center->player(), players.back());
}

// ---- the station's stream --------------------------------------------------------

class KRPodcastPlayerStreamTest : public KRPodcastPlayerTest, public testing::WithParamInterface<bool> {};

TEST_P(KRPodcastPlayerStreamTest, LeavingRestartsTheStreamOnlyWhenItWasOn) {
    bool streamOn = GetParam();
    auto radio =
        std::dynamic_pointer_cast<KRRadio>(radiotest::insert("Radio", {{"identifier", 2},
                                                                       {"title", "Kestrel Rock"},
                                                                       {"sourceURL", "http://127.0.0.1:9/live.mp3"},
                                                                       {"enabled", true}}));
    auto radios = KRRadioPlayerController::sharedInstance();
    radios->setRadio(radio);
    player().becomeReady();
    ASSERT_TRUE(runUntil([&] { return radios->state() == KRRadioPlayerStatePlaying; }));
    if (!streamOn) radios->stop();

    auto screen = openScreen(makePodcast());
    EXPECT_EQ(radios->state(), KRRadioPlayerStateStopped);  // the episode took the audio
    EXPECT_EQ(screen->radioWasPlaying(), streamOn);
    std::size_t before = players.size();
    navigationController()->popViewController(false);
    host().finishAnimations();
    EXPECT_EQ(state(), KRPodcastPlayerStateStopped);
    if (streamOn) {
        ASSERT_EQ(players.size(), before + 1);
        EXPECT_EQ(player().url().absoluteString(), "http://127.0.0.1:9/live.mp3");
        EXPECT_EQ(radios->state(), KRRadioPlayerStatePreparing);
    } else {
        EXPECT_EQ(players.size(), before);
        EXPECT_EQ(radios->state(), KRRadioPlayerStateStopped);
    }
}

INSTANTIATE_TEST_SUITE_P(Stream, KRPodcastPlayerStreamTest, testing::Bool(),
                         [](const auto& param) { return param.param ? "WasOn" : "WasOff"; });

// ---- the real player -----------------------------------------------------------------

TEST_F(KRPodcastPlayerTest, PlaysTheDevelopmentServersFileThroughGStreamer) {
    KRAudioController::sharedInstance()->setPlayerFactory({});
    testsupport::FixtureServer server{KESTREL_DEVSERVER_DATA};
    auto screen = openScreen(makePodcast(server.url("/streams/kestrel.mp3")));
    ASSERT_TRUE(runUntil([&] { return screen->slider()->maximumValue() > 0; }));
    // The sample is a 20-second tone.
    EXPECT_NEAR(screen->slider()->maximumValue(), 20, 1);
    ASSERT_TRUE(runUntil([&] { return state() == KRPodcastPlayerStatePlaying; }));
    screen->slider()->setValue(15);
    screen->sliderDidChanged(screen->slider().get());
    ASSERT_TRUE(runUntil([&] { return screen->slider()->value() >= 15; }));
    EXPECT_EQ(state(), KRPodcastPlayerStatePlaying);
    // Near the end: the screen closes by itself, back on the show page,
    // showing what it last played, nothing left.
    screen->slider()->setValue(18);
    screen->sliderDidChanged(screen->slider().get());
    ASSERT_TRUE(runUntil([&] { return !onScreen(screen); }, 60)) << "two seconds of sound, on a busy machine too";
    host().finishAnimations();
    EXPECT_EQ(navigationController()->viewControllers().size(), 1u);
    EXPECT_EQ(remaining(*screen), "-00:00");
    EXPECT_NE(elapsed(*screen), "00:00");
    EXPECT_EQ(KRPodcastPlayerController::sharedInstance()->podcast(), nullptr);
}

// ---- the scenario's states, as kestrel-screens draws them -----------------------------

// The podcast player's scenario as the program opens it, over the
// development server's shows (its first show's first episode, its
// six-second file played by GStreamer; the show's picture from the media
// host, which that server answers), no player handed by the test.
struct PodcastScenarioCase {
    const char* state;
    KRPodcastPlayerState playerState;
    const char* elapsed;
    const char* remaining;
};

class KRPodcastPlayerScenarioTest : public radiotest::ProgramScenarioTest,
                                    public testing::WithParamInterface<PodcastScenarioCase> {
protected:
    void SetUp() override {
        radiotest::ProgramScenarioTest::SetUp();
        KRAudioController::sharedInstance()->setPlayerFactory({});  // the real player
    }
    void TearDown() override {
        KRPodcastPlayerController::sharedInstance()->stop();
        KRPodcastPlayerController::sharedInstance()->setPodcast(nullptr);
        radiotest::ProgramScenarioTest::TearDown();
    }
};

TEST_P(KRPodcastPlayerScenarioTest, PlaysTheFirstEpisodeOfTheDevelopmentServer) {
    const PodcastScenarioCase& c = GetParam();
    ASSERT_TRUE(openScenarioAsTheProgramDoes("KRPodcastPlayerViewController", c.state));
    ASSERT_TRUE(runUntilScenarioReady());
    auto screen = loadedScenarioScreen<KRPodcastPlayerViewController>();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->title(), "EARLY FLIGHT");
    EXPECT_EQ(screen->titleLabel()->text(), "Early Flight, spécial printemps");
    EXPECT_TRUE(krscenarios::imageShown(screen->remoteImageController()->imageView(), "img_logo"))
        << "the show's picture";
    ASSERT_EQ(screen->podcastPlayerController()->state(), c.playerState);
    if (c.playerState == KRPodcastPlayerStateFailed) {
        EXPECT_FALSE(screen->errorLabel()->isHidden());
        EXPECT_EQ(screen->errorLabel()->text(), "Lecture impossible : le serveur est injoignable.");
        EXPECT_TRUE(screen->playButton()->isEnabled());
    } else {
        EXPECT_TRUE(screen->errorLabel()->isHidden());
        EXPECT_EQ(screen->currentTimeLabel()->text(), c.elapsed);
        EXPECT_EQ(screen->remainingTimeLabel()->text(), c.remaining);
        bool playing = c.playerState == KRPodcastPlayerStatePlaying;
        EXPECT_EQ(screen->playButton()->isEnabled(), !playing);
        EXPECT_EQ(screen->pauseButton()->isEnabled(), playing);
    }
    keepSnapshot(c.state);
    EXPECT_TRUE(matchesGolden(c.state));
}

INSTANTIATE_TEST_SUITE_P(States, KRPodcastPlayerScenarioTest,
                         testing::Values(PodcastScenarioCase{"playing", KRPodcastPlayerStatePlaying, "00:00", "-00:06"},
                                         PodcastScenarioCase{"paused", KRPodcastPlayerStatePaused, "00:03", "-00:03"},
                                         PodcastScenarioCase{"failed", KRPodcastPlayerStateFailed, "", ""}),
                         [](const testing::TestParamInfo<PodcastScenarioCase>& param) {
                             return std::string(param.param.state);
                         });

}  // namespace
