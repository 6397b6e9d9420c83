// The live radio against a real streaming server: icecast2 started by the
// test on a free loopback port (testsupport::IcecastServer), fed by a real
// MP3 source, played by the real player through the radio player, its
// screen and its media controls (MPRIS on a session bus of the test's own,
// under the application's name, asked with playerctl -p kestrel-radio).
// The source stops, the server stalls and comes back, the server dies and
// comes back: each time the screen, the player's state and the desktop's
// controls say what happens. The network time-out is made short (the
// players' default time-out, which the program sets from its setting)
// rather than waited for.
// Skipped only when icecast2 (or the bus daemon, or playerctl) is missing;
// scripts/install-deps.sh installs them, so CI runs it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/media/MPRISService.h"
#include "platform/media/PlaybinAudioPlayer.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/text/Label.h"
#include "radio/app/KestrelRadioAppDelegate.h"
#include "radio/core/audio/KRAudioController.h"
#include "radio/core/audio/KRPodcastPlayerController.h"
#include "radio/core/audio/KRRadioPlayerController.h"
#include "radio/core/model/KRRadio.h"
#include "radio/screens/player/KRRadioPlayerViewController.h"
#include "tests/radio/core/RadioTestSupport.h"
#include "tests/support/IcecastServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PrivateSessionBus.h"
#include "tests/support/RunLoopDrivers.h"
#include "tests/support/screens/ScenarioFixture.h"

namespace {

// Generous: the stream starts at real speed on a loaded CI machine.
constexpr double kTimeout = 60;
constexpr const char* kEnded = "Lecture impossible : la diffusion de la radio s'est interrompue.";

class KRRadioPlayerLiveStreamTest : public testsupport::ScenarioFixture {
protected:
    void SetUp() override {
        testsupport::ScenarioFixture::SetUp();
        if (!testsupport::IcecastServer::isInstalled())
            GTEST_SKIP() << "icecast2 is not installed (scripts/install-deps.sh installs it)";
        if (!bus.isRunning()) GTEST_SKIP() << bus.failure();
        if (!testsupport::isProgramInstalled("playerctl"))
            GTEST_SKIP() << "playerctl is not installed (scripts/install-deps.sh installs it)";
        setenv("GST_REGISTRY", KESTREL_GST_REGISTRY, 0);
        KRAudioController::sharedInstance()->setPlayerFactory(nullptr);  // the real player

        ASSERT_TRUE(icecast.start()) << icecast.failure();
        ASSERT_TRUE(icecast.startSource()) << icecast.failure();

        mpris = media::MPRISService::create({.name = KestrelRadioAppDelegate::ApplicationName,
                                             .identity = KestrelRadioAppDelegate::DisplayName,
                                             .desktopEntry = KestrelRadioAppDelegate::ApplicationName});
        ASSERT_TRUE(mpris->start(bus.address()));
        ASSERT_TRUE(runUntil([&] { return mpris->ownsBusName(); }));

        // The full player as its scenario shows it, acting through this test's
        // controller; it reads nothing of a data server (the stream is icecast's).
        ASSERT_TRUE(openScenario("KRRadioPlayerViewController", "full.playing", "http://127.0.0.1:1",
                                 [&](ui::ViewController& made) {
                                     if (auto* player = dynamic_cast<KRRadioPlayerViewController*>(&made))
                                         screen = std::static_pointer_cast<KRRadioPlayerViewController>(
                                             player->shared_from_this());
                                 },
                                 {controller}));
        ASSERT_TRUE(screen);
        ASSERT_TRUE(runUntil([&] { return screen->isViewVisible() && screen->syncPlayerTrack(); }));
        station = std::dynamic_pointer_cast<KRRadio>(radiotest::insert(
            "Radio",
            {{"identifier", 1}, {"title", "Radio Icecast"}, {"sourceURL", icecast.streamURL()}, {"enabled", true}}));
    }
    void TearDown() override {
        controller->setRadio(nullptr);
        if (mpris) mpris->stop();
        media::PlaybinAudioPlayer::setDefaultNetworkTimeout(media::PlaybinAudioPlayer::DefaultNetworkTimeout);
        testsupport::ScenarioFixture::TearDown();
    }

    // The network time-out of the players made from now on.
    static void setNetworkTimeout(double seconds) { media::PlaybinAudioPlayer::setDefaultNetworkTimeout(seconds); }

    bool reaches(KRRadioPlayerState state) {
        return runUntil([&] { return controller->state() == state; }, kTimeout);
    }
    // What the desktop's controls read: playerctl finds the player by the
    // application's name.
    std::optional<std::string> desktopStatus() { return bus.run({"playerctl", "-p", "kestrel-radio", "status"}); }
    // The desktop hears of a change after the player made it: waits until it reads `status`.
    ::testing::AssertionResult desktopReads(const std::string& status) {
        std::optional<std::string> read;
        if (runUntil([&] { return (read = desktopStatus()) == status; }, 30)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the desktop reads " << read.value_or("nothing") << ", not " << status;
    }
    std::string failureLine() const { return screen->errorLabel()->isHidden() ? "" : screen->errorLabel()->text(); }

    // Plays the station until its sound flows, as the screen and the
    // desktop's controls show it.
    void playsFromTheStart() {
        if (controller->radio() != station)
            controller->setRadio(station);
        else
            controller->play();
        ASSERT_TRUE(reaches(KRRadioPlayerStatePlaying)) << "state " << controller->state() << " " << failureLine();
        EXPECT_TRUE(screen->playButton()->isSelected());
        EXPECT_EQ(failureLine(), "");
        EXPECT_TRUE(desktopReads("Playing"));
    }

    testsupport::PrivateSessionBus bus;
    testsupport::IcecastServer icecast;
    core::Ref<media::MPRISService> mpris;
    core::Ref<KRRadioPlayerController> controller = std::make_shared<KRRadioPlayerController>(
        KRAudioController::sharedInstance(),
        std::make_shared<KRPodcastPlayerController>(KRAudioController::sharedInstance()));
    core::Ref<KRRadioPlayerViewController> screen;
    core::Ref<KRRadio> station;
};

// The station's source stops: the broadcast is over for the listener, who
// did not stop it. The player fails, says so under the title and to the
// desktop, and the log tells; once the source is back, play plays again.
TEST_F(KRRadioPlayerLiveStreamTest, TheBroadcastThatEndsIsAFailureSaidUnderTheTitle) {
    testsupport::LogCapture log;
    playsFromTheStart();

    icecast.stopSource();
    ASSERT_TRUE(reaches(KRRadioPlayerStateFailed)) << "state " << controller->state();
    EXPECT_EQ(failureLine(), kEnded);
    EXPECT_FALSE(screen->playButton()->isSelected());
    EXPECT_FALSE(screen->activityIndicator()->isAnimating());
    EXPECT_TRUE(desktopReads("Stopped"));
    EXPECT_TRUE(log.contains("the live stream ended")) << log.text();

    ASSERT_TRUE(icecast.startSource()) << icecast.failure();
    playsFromTheStart();
}

// The server stalls (SIGSTOP): while no data comes the player shows that it
// waits (preparing, the indicator turning; the desktop reads "Paused", not
// "Playing" and not "Stopped"); the server going on again, the stream plays
// on. The desktop never offers to pause the live radio, only to stop it.
TEST_F(KRRadioPlayerLiveStreamTest, AStalledServerShowsTheWaitAndPlaysOnWhenItGoesOn) {
    setNetworkTimeout(60);
    playsFromTheStart();

    icecast.pause();
    ASSERT_TRUE(reaches(KRRadioPlayerStatePreparing)) << "state " << controller->state() << " " << failureLine();
    EXPECT_TRUE(screen->activityIndicator()->isAnimating());
    EXPECT_FALSE(screen->playButton()->isEnabled());
    EXPECT_EQ(failureLine(), "");
    EXPECT_TRUE(desktopReads("Paused"));
    EXPECT_EQ(
        bus.run({"gdbus", "call", "--session", "--dest", mpris->busName(), "--object-path", "/org/mpris/MediaPlayer2",
                 "--method", "org.freedesktop.DBus.Properties.Get", "org.mpris.MediaPlayer2.Player", "CanPause"}),
        "(<false>,)");

    icecast.resume();
    ASSERT_TRUE(reaches(KRRadioPlayerStatePlaying)) << "state " << controller->state() << " " << failureLine();
    EXPECT_FALSE(screen->activityIndicator()->isAnimating());
    EXPECT_TRUE(desktopReads("Playing"));
}

// A server that stays stalled: once the network time-out has passed with
// no data, the player fails with a French sentence; the server restarted,
// play plays again.
TEST_F(KRRadioPlayerLiveStreamTest, AServerThatStaysStalledFailsOnceTheNetworkTimeOutPasses) {
    playsFromTheStart();
    // The short time-out is the playing player's only: the first play may
    // take longer than that to get its data on a loaded machine.
    auto playing =
        std::dynamic_pointer_cast<media::PlaybinAudioPlayer>(KRAudioController::sharedInstance()->avPlayer());
    ASSERT_TRUE(playing);
    playing->setNetworkTimeout(1.5);

    icecast.pause();
    ASSERT_TRUE(reaches(KRRadioPlayerStatePreparing)) << "state " << controller->state() << " " << failureLine();
    EXPECT_NE(desktopStatus(), "Playing");
    ASSERT_TRUE(reaches(KRRadioPlayerStateFailed)) << "state " << controller->state();
    EXPECT_EQ(failureLine(), "Lecture impossible : le serveur de la radio ne répond plus.");
    EXPECT_FALSE(screen->activityIndicator()->isAnimating());
    EXPECT_TRUE(desktopReads("Stopped"));

    icecast.kill();
    ASSERT_TRUE(icecast.start()) << icecast.failure();
    ASSERT_TRUE(icecast.startSource()) << icecast.failure();
    playsFromTheStart();
}

// The server dies: the stream ends for its listener; asked to play while
// the server is down, the player says that the radio's server cannot be
// reached (not that the media cannot be played); the server back, it plays.
TEST_F(KRRadioPlayerLiveStreamTest, AServerThatIsGoneCannotBeReachedAndPlaysAgainOnceBack) {
    playsFromTheStart();

    icecast.kill();
    ASSERT_TRUE(reaches(KRRadioPlayerStateFailed)) << "state " << controller->state();
    std::string gone = failureLine();
    EXPECT_TRUE(gone == kEnded || gone == "Lecture impossible : la connexion au serveur de la radio a été perdue.")
        << gone;
    EXPECT_TRUE(desktopReads("Stopped"));

    controller->play();
    ASSERT_TRUE(
        runUntil([&] { return controller->state() == KRRadioPlayerStateFailed && failureLine() != gone; }, kTimeout))
        << "state " << controller->state() << " " << failureLine();
    EXPECT_EQ(failureLine(), "Lecture impossible : le serveur de la radio est injoignable.");

    ASSERT_TRUE(icecast.start()) << icecast.failure();
    ASSERT_TRUE(icecast.startSource()) << icecast.failure();
    playsFromTheStart();
}

}  // namespace
