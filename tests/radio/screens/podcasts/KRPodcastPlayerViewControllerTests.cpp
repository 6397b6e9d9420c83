// The podcast player screen in the headless host: the slider's times from
// the audio player, seeking (also from the stopped and failed states), the
// end of the episode (a current time past the duration included), the
// single slider refresh, remote control, the now-playing information, and
// the station's stream restarted on leaving. Scripted players give exact
// times; one test plays the development server's file through GStreamer.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/threads/RunLoop.h"
#include "platform/media/AudioPlayer.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/core/Application.h"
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
#include "tests/radio/core/RadioTestSupport.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/RunLoopDrivers.h"
#include "tests/support/screens/ScreenFixture.h"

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
    }
    void becomeReady() { reportReadyToPlay(); }
    void fail() { reportFailure(core::Error::make("test", 1, "no file")); }

    double current = 0;
    std::optional<double> length;
    mutable int positionReads = 0;
    std::vector<double> seeks;
    int plays = 0;
    int pauses = 0;
};

// A screen for the navigation stack's root, under the podcast screen.
class ShowPage : public ui::ViewController {};

class KRPodcastPlayerTest : public testsupport::ScreenFixture {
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
        testsupport::ScreenFixture::TearDown();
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
        auto screen = KRPodcastPlayerViewController::initWithPodcast(podcast, nullptr);
        navigationController()->pushViewController(screen, false);
        host().finishAnimations();
        host().layout();
        return screen;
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
    auto podcast = makePodcast();
    auto screen = openScreen(podcast);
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
    keepSnapshot("KRPodcastPlayerViewController", "playing");
    EXPECT_TRUE(matchesGolden("radio/podcasts", "KRPodcastPlayerViewController", "playing"));

    ASSERT_TRUE(host().tap(*screen->pauseButton()));
    EXPECT_EQ(state(), KRPodcastPlayerStatePaused);
    EXPECT_TRUE(screen->playButton()->isEnabled());
    EXPECT_FALSE(screen->pauseButton()->isEnabled());
    EXPECT_TRUE(matchesGolden("radio/podcasts", "KRPodcastPlayerViewController", "paused"));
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

class KRPodcastPlayerSeekFromTest : public KRPodcastPlayerTest, public testing::WithParamInterface<bool> {};

TEST_P(KRPodcastPlayerSeekFromTest, ASeekFromStoppedOrFailedPlaysFromTheChosenTime) {
    bool failed = GetParam();
    nextLength = 600;
    auto screen = openScreen(makePodcast());
    if (failed) {
        player().fail();
        ASSERT_TRUE(runUntil([&] { return state() == KRPodcastPlayerStateFailed; }));
        EXPECT_TRUE(screen->playButton()->isEnabled());
        EXPECT_FALSE(screen->activityIndicator()->isAnimating());
        EXPECT_TRUE(matchesGolden("radio/podcasts", "KRPodcastPlayerViewController", "failed"));
    } else {
        playWithTimes(*screen, 600, 5);
        KRPodcastPlayerController::sharedInstance()->stop();
        ASSERT_EQ(state(), KRPodcastPlayerStateStopped);
    }
    std::size_t before = players.size();
    screen->slider()->setMaximumValue(600);
    screen->slider()->setValue(120);
    screen->sliderDidChanged(screen->slider().get());
    // The episode is prepared again; once ready it starts at the chosen time.
    ASSERT_EQ(players.size(), before + 1);
    EXPECT_EQ(screen->pendingSeekMilliseconds(), 120000);
    player().becomeReady();
    ASSERT_TRUE(runUntil([&] { return state() == KRPodcastPlayerStatePlaying; }));
    ASSERT_EQ(player().seeks, (std::vector<double>{120.0}));
    EXPECT_FALSE(screen->pendingSeekMilliseconds());
    ASSERT_TRUE(runUntil([&] { return elapsed(*screen) == "02:00"; }));
    EXPECT_TRUE(onScreen(screen));
}

INSTANTIATE_TEST_SUITE_P(States, KRPodcastPlayerSeekFromTest, testing::Bool(),
                         [](const auto& param) { return param.param ? "Failed" : "Stopped"; });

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

TEST_F(KRPodcastPlayerTest, AStopFromTheLockScreenClosesTheScreenAtTheNextRefresh) {
    auto screen = openScreen(makePodcast());
    playWithTimes(*screen, 600, 30);
    ASSERT_TRUE(ui::Application::sharedApplication()->isReceivingRemoteControlEvents());
    ui::Application::sharedApplication()->sendRemoteControlEvent(ui::EventSubtype::RemoteControlPause);
    EXPECT_EQ(state(), KRPodcastPlayerStatePaused);
    ui::Application::sharedApplication()->sendRemoteControlEvent(ui::EventSubtype::RemoteControlTogglePlayPause);
    EXPECT_EQ(state(), KRPodcastPlayerStatePlaying);
    ui::Application::sharedApplication()->sendRemoteControlEvent(ui::EventSubtype::RemoteControlStop);
    EXPECT_EQ(state(), KRPodcastPlayerStateStopped);
    ASSERT_TRUE(runUntil([&] { return !onScreen(screen); }));
    EXPECT_EQ(elapsed(*screen), "00:00");
    EXPECT_EQ(remaining(*screen), "-00:00");
    EXPECT_FALSE(ui::Application::sharedApplication()->isReceivingRemoteControlEvents());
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
}

}  // namespace
