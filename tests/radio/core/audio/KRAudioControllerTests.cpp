// The audio controller's state machine against scripted players, and its
// audio session and now-playing duties.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/media/AudioSession.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "radio/core/audio/KRAudioController.h"
#include "tests/radio/core/audio/AudioNotificationRecorder.h"
#include "tests/radio/core/audio/ScriptedAudioPlayer.h"
#include "tests/support/LogCapture.h"

namespace {

using media::AudioSession;

class KRAudioControllerTest : public testing::Test {
protected:
    // The constructor body runs after every field is initialised. From here on, each player the
    // controller makes for a preparation shows up at the back of players. Every players.back() in
    // these tests relies on that.
    KRAudioControllerTest() { useScriptedPlayers(*controller, players); }

    // liveStream decides how the end of the item is read. Ended live streams post did-fail; an
    // episode's end posts did-stop.
    void prepare(bool liveStream = false) {
        // The literal is a fixed loopback address, so the dereference of the parsed URL relies on
        // it always parsing. No request is expected to reach it, since the players are scripted.
        controller->prepareAudioWithURL(*core::URL::parse("http://127.0.0.1/live.mp3"), liveStream);
    }

    // Fields are initialised in declaration order. The controller must come before notifications,
    // which binds to *controller as it is built.
    core::Ref<KRAudioController> controller = std::make_shared<KRAudioController>();
    // Records the names of the controller's notifications in the order they are posted. The tables
    // compare against this.
    AudioNotificationRecorder notifications{*controller};
    // Holds every player made during a test, the oldest first. Players that are no longer current
    // stay here so the test can check they were dropped.
    std::vector<core::Ref<ScriptedAudioPlayer>> players;
};

// ---- the state machine, as tables of event sequences ---------------------

enum class Event {
    // Prepares the fixed URL as an episode, not a live stream.
    Prepare,
    PrepareLive,  // a live stream
    Stall,        // the newest player waits for data
    FlowAgain,    // its data flows again
    Ready,        // the newest player becomes ready to play
    Fail,         // the newest player fails
    End,          // the newest player's item plays to its end
    Play,
    Pause,
    Resume,
    Stop,
    Toggle,
    InterruptionBegan,
    InterruptionEnded,
    InterruptionEndedShouldResume,
    HeadphonesUnplugged,
    HeadphonesPluggedIn,
    EndOfPreviousPlayer,  // the player made before the newest one sends its end of item regardless
};

// One row of the table. Its events are applied in order, then the final state, the full list of
// notification names, the current player and its play count are compared.
struct Sequence {
    const char* name;
    std::vector<Event> events;
    KRAudioState state;
    std::vector<std::string> notifications;
    bool hasPlayer;  // whether the newest player is still the current one
    int plays;       // play calls the newest player got
};

// GoogleTest uses this to print a row in failure messages, so a failing case shows by its name and
// not as raw bytes.
void PrintTo(const Sequence& s, std::ostream* out) { *out << s.name; }

// Adds the row-driven apply step to the plain fixture. Each row runs on a fresh controller and a
// fresh player list.
class KRAudioControllerSequenceTest : public KRAudioControllerTest, public testing::WithParamInterface<Sequence> {
protected:
    // Maps each event to exactly one call, on the controller, on the newest scripted player, or on
    // the process-wide audio session.
    void apply(Event event) {
        auto* session = AudioSession::sharedInstance().get();
        switch (event) {
            case Event::Prepare:
                return prepare();
            case Event::PrepareLive:
                return prepare(/*liveStream=*/true);
            case Event::Stall:
                // Stall, FlowAgain, Ready, Fail and End all act on players.back(). A row must
                // prepare at least once before using any of them.
                return players.back()->waitForData(true);
            case Event::FlowAgain:
                return players.back()->waitForData(false);
            case Event::Ready:
                return players.back()->becomeReady();
            case Event::Fail:
                // Every Fail uses the same error. The rows only check that did-fail is posted, not
                // what the error says.
                return players.back()->fail(core::Error::make("test", 7, "the stream broke"));
            case Event::End:
                return players.back()->reachEnd();
            case Event::Play:
                return controller->play();
            case Event::Pause:
                return controller->pause();
            case Event::Resume:
                return controller->resume();
            case Event::Stop:
                return controller->stop();
            case Event::Toggle:
                return controller->playPauseToggle();
            case Event::InterruptionBegan:
                // Session events are posted on the shared session rather than called on the
                // controller. This is how the controller hears them in use.
                return session->postInterruptionBegan();
            case Event::InterruptionEnded:
                return session->postInterruptionEnded(false);
            case Event::InterruptionEndedShouldResume:
                return session->postInterruptionEnded(true);
            case Event::HeadphonesUnplugged:
                // An old device becoming unavailable stands for unplugged headphones. A new device
                // becoming available stands for plugged-in headphones.
                return session->postRouteChange(AudioSession::RouteChangeReasonOldDeviceUnavailable);
            case Event::HeadphonesPluggedIn:
                return session->postRouteChange(AudioSession::RouteChangeReasonNewDeviceAvailable);
            case Event::EndOfPreviousPlayer:
                // This needs at least two preparations. With fewer, size() - 2 wraps around as an
                // unsigned value, and at() throws std::out_of_range.
                return players.at(players.size() - 2)->postEndRegardless();
        }
    }
};

// Checks the final state and notifications of one row. When any player was made, it also checks
// which player is current and that every replaced one was let go of.
TEST_P(KRAudioControllerSequenceTest, GivesItsStatesAndNotifications) {
    const Sequence& s = GetParam();
    for (Event event : s.events) apply(event);

    EXPECT_EQ(controller->state(), s.state);
    // isPlaying() must agree with the state: it is true only in the Playing state.
    EXPECT_EQ(controller->isPlaying(), s.state == KRAudioStatePlaying);
    EXPECT_EQ(notifications.names(), s.notifications);
    // No preparation means no player was ever made. The controller must hold none, and hasPlayer
    // and plays are not checked.
    if (players.empty()) {
        EXPECT_EQ(controller->avPlayer(), nullptr);
        return;
    }
    EXPECT_EQ(controller->avPlayer(), s.hasPlayer ? players.back() : nullptr);
    // Only the newest player's play calls are counted. In ReplacedPlayerIsNotHeard, play is called
    // twice, but the second player got just 1.
    EXPECT_EQ(players.back()->plays, s.plays);
    // Every player that is no longer current is stopped for good and no
    // longer observed.
    for (const auto& player : players) {
        // The current player is skipped. It is the only one allowed to stay alive and observed.
        if (player == controller->avPlayer()) continue;
        EXPECT_TRUE(player->isDropped());
        EXPECT_FALSE(player->hasObservers());
    }
}

using E = Event;
// The notification names as the recorder reports them. The rows list them in posting order.
const std::string kWill = "will-prepare", kPrepared = "did-prepare", kStart = "did-start", kStop = "did-stop",
                  kPause = "did-pause", kFail = "did-fail", kStall = "did-stall";

// Each row's name becomes its test name through the lambda below, so names must be unique
// identifiers. Example, PreparationStopsThePlayingPlayer: Prepare, Ready, Play, Prepare gives
// will-prepare, did-prepare, did-start, will-prepare, did-stop. The first player's stop comes
// after the second will-prepare, and the new player is current with 0 plays.
INSTANTIATE_TEST_SUITE_P(
    AudioController, KRAudioControllerSequenceTest,
    testing::Values(
        Sequence{"PlayBeforeAnyPreparation", {E::Play, E::Toggle, E::Stop}, KRAudioStateStopped, {}, false, 0},
        Sequence{"PrepareIsReadyThenPlays",
                 {E::Prepare, E::Ready, E::Play},
                 KRAudioStatePlaying,
                 {kWill, kPrepared, kStart},
                 true,
                 1},
        Sequence{"ReadyWhilePlayingIsNotAnnounced",
                 {E::Prepare, E::Play, E::Ready},
                 KRAudioStatePlaying,
                 {kWill, kStart},
                 true,
                 1},
        Sequence{"PausingTwicePausesOnce",
                 {E::Prepare, E::Ready, E::Play, E::Pause, E::Pause},
                 KRAudioStatePaused,
                 {kWill, kPrepared, kStart, kPause},
                 true,
                 1},
        Sequence{"ResumeAfterPause",
                 {E::Prepare, E::Ready, E::Play, E::Pause, E::Resume},
                 KRAudioStatePlaying,
                 {kWill, kPrepared, kStart, kPause, kStart},
                 true,
                 2},
        Sequence{"ResumeOnlyWhenPaused",
                 {E::Prepare, E::Ready, E::Resume},
                 KRAudioStateStopped,
                 {kWill, kPrepared},
                 true,
                 0},
        Sequence{"ToggleAlternates",
                 {E::Prepare, E::Ready, E::Toggle, E::Toggle, E::Toggle},
                 KRAudioStatePlaying,
                 {kWill, kPrepared, kStart, kPause, kStart},
                 true,
                 2},
        Sequence{"StoppingTwiceStopsOnce",
                 {E::Prepare, E::Ready, E::Play, E::Stop, E::Stop},
                 KRAudioStateStopped,
                 {kWill, kPrepared, kStart, kStop},
                 false,
                 1},
        Sequence{"StopBeforePlayingKeepsThePreparedPlayer",
                 {E::Prepare, E::Ready, E::Stop},
                 KRAudioStateStopped,
                 {kWill, kPrepared},
                 true,
                 0},
        Sequence{"PausedThenStopped",
                 {E::Prepare, E::Ready, E::Play, E::Pause, E::Stop},
                 KRAudioStateStopped,
                 {kWill, kPrepared, kStart, kPause, kStop},
                 false,
                 1},
        Sequence{"EndOfItemStopsAndDropsThePlayer",
                 {E::Prepare, E::Ready, E::Play, E::End},
                 KRAudioStateStopped,
                 {kWill, kPrepared, kStart, kStop},
                 false,
                 1},
        // A station's stream has no end: its end is its source's or its
        // server's failure, not a stop the listener asked for.
        Sequence{"EndOfALiveStreamIsAFailure",
                 {E::PrepareLive, E::Ready, E::Play, E::End},
                 KRAudioStateStopped,
                 {kWill, kPrepared, kStart, kFail},
                 true,
                 1},
        Sequence{"StalledPlaybackWaitsThenPlaysOn",
                 {E::PrepareLive, E::Ready, E::Play, E::Stall, E::FlowAgain},
                 KRAudioStatePlaying,
                 {kWill, kPrepared, kStart, kStall, kStart},
                 true,
                 1},
        Sequence{"StalledPlaybackThatFails",
                 {E::PrepareLive, E::Ready, E::Play, E::Stall, E::Fail},
                 KRAudioStateStopped,
                 {kWill, kPrepared, kStart, kStall, kFail},
                 true,
                 1},
        // A wait that begins before playback is announced after its start.
        Sequence{"WaitAtTheStartIsAnnouncedAfterIt",
                 {E::Prepare, E::Ready, E::Stall, E::Play},
                 KRAudioStatePlaying,
                 {kWill, kPrepared, kStart, kStall},
                 true,
                 1},
        Sequence{"WaitWhilePausedIsNotAnnounced",
                 {E::Prepare, E::Ready, E::Play, E::Pause, E::Stall, E::FlowAgain},
                 KRAudioStatePaused,
                 {kWill, kPrepared, kStart, kPause},
                 true,
                 1},
        Sequence{"InterruptionThatShouldResume",
                 {E::Prepare, E::Ready, E::Play, E::InterruptionBegan, E::InterruptionEndedShouldResume},
                 KRAudioStatePlaying,
                 {kWill, kPrepared, kStart, kPause, kStart},
                 true,
                 2},
        Sequence{"InterruptionWithoutResumeStaysPaused",
                 {E::Prepare, E::Ready, E::Play, E::InterruptionBegan, E::InterruptionEnded},
                 KRAudioStatePaused,
                 {kWill, kPrepared, kStart, kPause},
                 true,
                 1},
        // What the listener paused is not resumed by the end of a call.
        Sequence{"InterruptionDoesNotResumeWhatTheListenerPaused",
                 {E::Prepare, E::Ready, E::Play, E::Pause, E::InterruptionBegan, E::InterruptionEndedShouldResume},
                 KRAudioStatePaused,
                 {kWill, kPrepared, kStart, kPause},
                 true,
                 1},
        Sequence{"ResumingInterruptionWhileStoppedDoesNothing",
                 {E::Prepare, E::Ready, E::InterruptionEndedShouldResume},
                 KRAudioStateStopped,
                 {kWill, kPrepared},
                 true,
                 0},
        Sequence{"HeadphonesUnpluggedPause",
                 {E::Prepare, E::Ready, E::Play, E::HeadphonesUnplugged},
                 KRAudioStatePaused,
                 {kWill, kPrepared, kStart, kPause},
                 true,
                 1},
        Sequence{"HeadphonesPluggedInChangeNothing",
                 {E::Prepare, E::Ready, E::Play, E::HeadphonesPluggedIn},
                 KRAudioStatePlaying,
                 {kWill, kPrepared, kStart},
                 true,
                 1},
        Sequence{"FailureWhilePlayingKeepsTheFailedPlayer",
                 {E::Prepare, E::Ready, E::Play, E::Fail},
                 KRAudioStateStopped,
                 {kWill, kPrepared, kStart, kFail},
                 true,
                 1},
        // A failed player cannot be started by any road.
        Sequence{"FailedPlayerDoesNotPlay",
                 {E::Prepare, E::Fail, E::Play, E::Toggle, E::Resume},
                 KRAudioStateStopped,
                 {kWill, kFail},
                 true,
                 0},
        Sequence{"FailedPlayerDoesNotPlayAfterAnInterruption",
                 {E::Prepare, E::Ready, E::Play, E::Fail, E::InterruptionEndedShouldResume, E::Play},
                 KRAudioStateStopped,
                 {kWill, kPrepared, kStart, kFail},
                 true,
                 1},
        Sequence{"PreparationAfterFailurePlays",
                 {E::Prepare, E::Fail, E::Prepare, E::Ready, E::Play},
                 KRAudioStatePlaying,
                 {kWill, kFail, kWill, kPrepared, kStart},
                 true,
                 1},
        Sequence{"PreparationStopsThePlayingPlayer",
                 {E::Prepare, E::Ready, E::Play, E::Prepare},
                 KRAudioStateStopped,
                 {kWill, kPrepared, kStart, kWill, kStop},
                 true,
                 0},
        // Players that are no longer current are not listened to, however they went.
        Sequence{"ReplacedPlayerIsNotHeard",
                 {E::Prepare, E::Ready, E::Play, E::Prepare, E::Ready, E::Play, E::EndOfPreviousPlayer},
                 KRAudioStatePlaying,
                 {kWill, kPrepared, kStart, kWill, kStop, kPrepared, kStart},
                 true,
                 1},
        Sequence{"StoppedPlayerIsNotHeard",
                 {E::Prepare, E::Ready, E::Play, E::Stop, E::Prepare, E::Ready, E::Play, E::EndOfPreviousPlayer},
                 KRAudioStatePlaying,
                 {kWill, kPrepared, kStart, kStop, kWill, kPrepared, kStart},
                 true,
                 1},
        Sequence{"FailedPlayerIsNotHeardAfterReplacement",
                 {E::Prepare, E::Fail, E::Prepare, E::Ready, E::Play, E::EndOfPreviousPlayer},
                 KRAudioStatePlaying,
                 {kWill, kFail, kWill, kPrepared, kStart},
                 true,
                 1}),
    [](const testing::TestParamInfo<Sequence>& param) { return std::string(param.param.name); });

// ---- further duties --------------------------------------------------------

TEST_F(KRAudioControllerTest, FailureKeepsItsErrorUntilTheNextPreparation) {
    // The first preparation is never made ready; the failure arrives while it is still preparing.
    prepare();
    auto error = core::Error::make("test", 7, "the stream broke");
    players.back()->fail(error);
    // The controller keeps the very error its player failed with as its last error.
    EXPECT_EQ(controller->lastError(), error);
    prepare();
    // A new preparation clears the error, even though nothing has played since the failure.
    EXPECT_EQ(controller->lastError(), nullptr);
}

// Runs a live stream and then an episode through the same end of item. Only the live one turns the
// end into an error.
TEST_F(KRAudioControllerTest, TheEndOfALiveStreamIsItsFailureAndAnEpisodesEndIsAnEnd) {
    prepare(/*liveStream=*/true);
    players.back()->becomeReady();
    controller->play();
    players.back()->reachEnd();
    ASSERT_NE(controller->lastError(), nullptr);
    // The controller replaces the end of a live item with its own error, in the audio player's
    // domain with the stream-ended code.
    EXPECT_TRUE(controller->lastError()->is(media::AudioPlayer::ErrorDomain, media::AudioPlayer::ErrorCodeStreamEnded));
    // The expected message is the French text that error carries.
    EXPECT_EQ(controller->lastError()->localizedDescription(), "La diffusion s'est interrompue.");

    // Preparing the episode also clears the live stream's error. The episode's own end then leaves
    // the error empty.
    prepare();
    players.back()->becomeReady();
    controller->play();
    players.back()->reachEnd();
    EXPECT_EQ(controller->lastError(), nullptr);
    // The live stream's end shows as did-fail and the episode's as did-stop. Both are in one list
    // because the recorder outlives the preparations.
    EXPECT_EQ(notifications.names(),
              (std::vector<std::string>{kWill, kPrepared, kStart, kFail, kWill, kPrepared, kStart, kStop}));
}

// setAvPlayer takes a player made outside prepareAudioWithURL. It then treats that player like one
// the controller made.
TEST_F(KRAudioControllerTest, ReplacingThePlayerByHand) {
    prepare();
    players.back()->becomeReady();
    controller->play();
    auto own = std::make_shared<ScriptedAudioPlayer>(*core::URL::parse("http://127.0.0.1/podcast.mp3"));
    // Replacing the playing player drops it and posts did-stop. No will-prepare is posted for a
    // player given by hand.
    controller->setAvPlayer(own);
    EXPECT_EQ(controller->avPlayer(), own);
    EXPECT_TRUE(players.back()->isDropped());
    // Setting the current player again must post nothing and must not drop it. The list at the end
    // holds no second did-stop.
    controller->setAvPlayer(own);  // the same player again changes nothing
    // The hand-set player's readiness is heard as did-prepare, so the controller observes it.
    own->becomeReady();
    // Clearing the player drops it and stops observing it. Since it was never played, no did-stop
    // is posted.
    controller->setAvPlayer(nullptr);
    EXPECT_TRUE(own->isDropped());
    EXPECT_FALSE(own->hasObservers());
    EXPECT_EQ(notifications.names(), (std::vector<std::string>{kWill, kPrepared, kStart, kStop, kPrepared}));
}

// The end of the controller must release its player and remove its observers. Posts after that
// must not reach it.
TEST_F(KRAudioControllerTest, DestroyedControllerLetsGoOfItsPlayer) {
    prepare();
    players.back()->becomeReady();
    controller->play();
    // The fixture's reference is released here. The checks below expect the controller to be gone
    // with it.
    controller.reset();
    EXPECT_TRUE(players.back()->isDropped());
    EXPECT_FALSE(players.back()->hasObservers());
    // These posts go to the dropped player and the shared session. The test passes if they reach
    // nothing and nothing crashes.
    players.back()->postEndRegardless();  // reaches no handler of the destroyed controller
    AudioSession::sharedInstance()->postInterruptionBegan();
}

// Each call sets the whole now-playing dictionary. Only the artwork and the non-empty strings
// become entries.
TEST_F(KRAudioControllerTest, NowPlayingInformationHoldsOnlyWhatIsGiven) {
    using Center = media::NowPlayingInfoCenter;
    auto artwork = std::make_shared<core::Object>();
    // The arguments are artwork, then title, artist and album title, in the order the dictionary
    // below pairs them with their keys.
    controller->setCurrentTrackInfo(core::Value(artwork), "So What", "Miles Ahead", "Blue Hours");
    EXPECT_EQ(Center::defaultCenter()->nowPlayingInfo(),
              (core::Dictionary{{Center::TitleKey, "So What"},
                                {Center::ArtistKey, "Miles Ahead"},
                                {Center::AlbumTitleKey, "Blue Hours"},
                                {Center::ArtworkKey, core::Value(artwork)}}));

    // Replaced as a whole: nothing of the previous track is left.
    controller->setCurrentTrackInfo(core::Value(), "Morning Show", "", "Kestrel Jazz");
    // An empty artwork value and an empty artist leave their keys out entirely. The previous
    // track's artwork and artist do not survive either.
    EXPECT_EQ(Center::defaultCenter()->nowPlayingInfo(),
              (core::Dictionary{{Center::TitleKey, "Morning Show"}, {Center::AlbumTitleKey, "Kestrel Jazz"}}));
}

// The shared session is first set to another category and made inactive. Only the controller's
// creation can then explain Playback and an active session.
TEST(KRAudioControllerSessionTest, CreationAsksForPlaybackAndActivatesTheSession) {
    auto& session = *AudioSession::sharedInstance();
    // This is asserted, not expected: if the ambient category were refused, the check below would
    // prove nothing.
    ASSERT_TRUE(session.setCategory(AudioSession::CategoryAmbient, nullptr));
    session.setActive(false, nullptr);

    auto controller = std::make_shared<KRAudioController>();
    EXPECT_EQ(session.category(), AudioSession::CategoryPlayback);
    EXPECT_TRUE(session.isActive());
}

// An injected category failure must only be logged. The controller is still created and can still
// prepare and play.
TEST(KRAudioControllerSessionTest, RefusedCategoryIsLoggedAndPlaybackGoesOn) {
    auto& session = *AudioSession::sharedInstance();
    session.setActive(false, nullptr);
    // The failure is armed only around the controller's creation.
    session.setCategoryFailureForTesting(core::Error::make(AudioSession::ErrorDomain, 99, "no audio for you"));
    testsupport::LogCapture log;
    auto controller = std::make_shared<KRAudioController>();
    // Cleared at once so the shared session refuses nothing for the rest of this test or later
    // ones.
    session.setCategoryFailureForTesting(nullptr);

    EXPECT_TRUE(log.contains("no audio for you")) << log.text();
    // After a refused category, the session is not activated.
    EXPECT_FALSE(session.isActive());

    // A fixture is not used here, because the session must be rigged before the controller exists.
    std::vector<core::Ref<ScriptedAudioPlayer>> players;
    useScriptedPlayers(*controller, players);
    AudioNotificationRecorder notifications(*controller);
    controller->prepareAudioWithURL(*core::URL::parse("http://127.0.0.1/live.mp3"));
    players.back()->becomeReady();
    controller->play();
    // The usual notifications and a single play call show that the refused category did not block
    // playback.
    EXPECT_EQ(notifications.names(), (std::vector<std::string>{"will-prepare", "did-prepare", "did-start"}));
    EXPECT_EQ(players.back()->plays, 1);
}

}  // namespace

// The desktop's media controls (media::MPRISService) show the playback
// state and the player the shared audio controller reports; a controller of
// a test's own reports nothing. A paused live stream reads as stopped (a
// stream is never paused), a paused episode as paused, and either waiting
// for its data as paused.
TEST(KRAudioControllerSharedTest, TheSharedControllerReportsItsStateAndPlayerToTheNowPlayingCenter) {
    using Center = media::NowPlayingInfoCenter;
    // The shared controller keeps adding to this vector after the test returns, so it cannot be a
    // local.
    static std::vector<core::Ref<ScriptedAudioPlayer>> players;  // outlives the shared controller's factory
    auto& shared = *KRAudioController::sharedInstance();
    const auto& center = Center::defaultCenter();
    useScriptedPlayers(shared, players);
    // The now-playing center is process-wide. Its state is reset so this test does not read what
    // an earlier one left behind.
    center->setPlaybackState(Center::PlaybackState::Stopped);

    // A live stream, even one whose player knows a length, is never sought.
    shared.prepareAudioWithURL(*core::URL::parse("http://127.0.0.1/live.mp3"), /*liveStream=*/true);
    players.back()->length = 3600;
    // The center gets no player for a live stream, even with a length of 3600, so the desktop has
    // nothing to seek.
    EXPECT_EQ(center->player(), nullptr);
    EXPECT_TRUE(center->isLiveStream()) << "the desktop stops a live stream, never pauses it";
    players.back()->becomeReady();
    shared.play();
    EXPECT_EQ(center->playbackState(), Center::PlaybackState::Playing);
    shared.pause();
    // Pausing a live stream is reported as Stopped, not Paused.
    EXPECT_EQ(center->playbackState(), Center::PlaybackState::Stopped) << "a paused stream is a stopped one";
    shared.resume();
    EXPECT_EQ(center->playbackState(), Center::PlaybackState::Playing);
    // A stream waiting for its data is not playing, nor stopped.
    players.back()->waitForData(true);
    // A stall while playing reads as Paused and returns to Playing once data flows again.
    EXPECT_EQ(center->playbackState(), Center::PlaybackState::Paused) << "a stalled stream";
    players.back()->waitForData(false);
    EXPECT_EQ(center->playbackState(), Center::PlaybackState::Playing);
    players.back()->fail(core::Error::make("test", 1, "the stream broke"));
    // A failure of the live stream reads as Stopped.
    EXPECT_EQ(center->playbackState(), Center::PlaybackState::Stopped);

    shared.prepareAudioWithURL(*core::URL::parse("http://127.0.0.1/episode.mp3"));
    EXPECT_FALSE(center->isLiveStream());
    players.back()->becomeReady();
    shared.play();
    // An interruption pauses the episode, and unlike a stream it is reported as Paused.
    AudioSession::sharedInstance()->postInterruptionBegan();
    EXPECT_EQ(center->playbackState(), Center::PlaybackState::Paused) << "an episode pauses";
    // For an episode, the center is handed the current player.
    EXPECT_EQ(center->player(), players.back());
    AudioSession::sharedInstance()->postInterruptionEnded(true);
    // The interruption has ended with should-resume, so the episode is playing again when its
    // stall begins.
    players.back()->waitForData(true);
    EXPECT_EQ(center->playbackState(), Center::PlaybackState::Paused) << "an episode waiting for its data";
    players.back()->waitForData(false);

    // The application's volume, as the desktop's controls set it, is the
    // player's, and the next player's.
    center->setVolume(0.4);
    // Volume set on the center reaches the current player at once.
    EXPECT_DOUBLE_EQ(players.back()->volume(), 0.4);
    shared.prepareAudioWithURL(*core::URL::parse("http://127.0.0.1/episode.mp3"));
    // The new player made by this preparation starts at the center's volume, 0.4, not at its own
    // default.
    EXPECT_DOUBLE_EQ(players.back()->volume(), 0.4);
    center->setVolume(1);
    // Later changes reach the newest player too.
    EXPECT_DOUBLE_EQ(players.back()->volume(), 1.0);
    players.back()->becomeReady();
    shared.play();
    // The shared controller is left paused, so the checks below can tell its reports apart from
    // those of its own controller.
    shared.pause();

    auto own = std::make_shared<KRAudioController>();
    std::vector<core::Ref<ScriptedAudioPlayer>> ownPlayers;
    useScriptedPlayers(*own, ownPlayers);
    own->prepareAudioWithURL(*core::URL::parse("http://127.0.0.1/other.mp3"));
    ownPlayers.back()->becomeReady();
    own->play();
    // The controller made by this test plays, but the center still shows the shared controller's
    // Paused state and player.
    EXPECT_EQ(center->playbackState(), Center::PlaybackState::Paused);
    EXPECT_EQ(center->player(), players.back());
    own->stop();
    // Only the shared controller's stop reaches the center. The center then reports Stopped and
    // lets go of the player.
    shared.stop();
    EXPECT_EQ(center->playbackState(), Center::PlaybackState::Stopped);
    EXPECT_EQ(center->player(), nullptr) << "a stopped player is let go of";
}

// The controller is bound to the thread that created it. A call from any other thread must end the
// process with the checker's message.
TEST(KRAudioControllerDeathTest, UseFromAnotherThreadStopsWithTheCheckersMessage) {
    auto controller = std::make_shared<KRAudioController>();
    // The regular expression matches the checker's message with both thread numbers, whatever they
    // are.
    EXPECT_DEATH(std::thread([&] { controller->play(); }).join(),
                 "used on thread [0-9]+.*, but it belongs to thread [0-9]+");
}
