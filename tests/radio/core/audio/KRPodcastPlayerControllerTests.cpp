// The podcast player controller's state machine over an audio controller
// with scripted players.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/objects/NotificationCenter.h"
#include "platform/media/AudioSession.h"
#include "radio/core/audio/KRAudioController.h"
#include "radio/core/model/KRPodcast.h"
#include "radio/core/audio/KRPodcastPlayerController.h"
#include "tests/radio/core/audio/PlayerStateRecorder.h"
#include "tests/radio/core/RadioTestSupport.h"
#include "tests/radio/core/audio/ScriptedAudioPlayer.h"
#include "tests/support/LogCapture.h"

namespace {

// Inserts a Podcast record with the given identifier, name and url. The result is cast to
// KRPodcast, so a record of another class would come back null.
core::Ref<KRPodcast> storedPodcast(int identifier, const std::string& url) {
    return std::dynamic_pointer_cast<KRPodcast>(radiotest::insert(
        "Podcast", {{"identifier", identifier}, {"name", "Episode " + std::to_string(identifier)}, {"url", url}}));
}

// Each test gets an audio controller with scripted players, a podcast controller over it, a
// recorder of its states, and the update-podcast notifications posted meanwhile.
class KRPodcastPlayerControllerTest : public testing::Test {
protected:
    // The body runs after all fields, so the podcast controller already exists when the scripted
    // players are installed. It also exists when the observer starts recording.
    KRPodcastPlayerControllerTest() {
        useScriptedPlayers(*audio, players);
        // A null object means notifications from any sender are received. Each one's userInfo is
        // appended to updates.
        updateToken = core::NotificationCenter::defaultCenter().addObserver(
            KRPodcastPlayerControllerUpdatePodcastNotificationName, nullptr, [this](const core::Notification& n) {
                // Update notifications must be posted without a sender object.
                EXPECT_EQ(n.object, nullptr);
                updates.push_back(n.userInfo);
            });
    }
    // The observer's block captures this. It must be removed before the fixture's fields are
    // destroyed.
    ~KRPodcastPlayerControllerTest() override { core::NotificationCenter::defaultCenter().removeObserver(updateToken); }

    core::Ref<KRAudioController> audio = std::make_shared<KRAudioController>();
    std::vector<core::Ref<ScriptedAudioPlayer>> players;
    // Made after audio and before states, which observes *player, as the declaration order
    // requires.
    core::Ref<KRPodcastPlayerController> player = std::make_shared<KRPodcastPlayerController>(audio);
    // The recorder keeps the podcast controller's states as observed. A state equal to the
    // previous one is not added again.
    core::Ref<PlayerStateRecorder> states = PlayerStateRecorder::observing(*player);
    std::vector<core::Dictionary> updates;
    // Kept so the destructor removes exactly this observer from the shared center.
    core::NotificationCenter::Token updateToken;
};

// ---- the state machine, as a table of event sequences ----------------------

enum class Event {
    Choose,       // an episode with a file
    ChooseAgain,  // the same episode again
    ChooseOther,  // another episode with a file
    ChooseNone,
    ChooseWithoutFile,  // an episode whose url is empty
    ChooseWithBadFile,  // an episode whose url is no absolute URL
    Ready,              // the newest audio player becomes ready
    Fail,               // the newest audio player fails
    End,                // the newest audio player's item plays to its end
    Play,
    Pause,
    Stop,
    Toggle,
    InterruptionBegan,
    InterruptionEndedShouldResume,
    OtherClientPrepares,  // another client (the radio) prepares the audio controller
    OtherClientPlays,     // ... and plays it
};

struct Sequence {
    const char* name;
    std::vector<Event> events;
    std::vector<std::int64_t> states;  // as observed, without repeats
    std::size_t preparations;          // audio players made
    std::size_t updates;               // update-podcast notifications
    // Whether the audio controller is playing once all events are applied.
    bool audioPlaying;
    // Whether the podcast controller still follows the audio controller's events at the end.
    bool listening;
};

void PrintTo(const Sequence& s, std::ostream* out) { *out << s.name; }

class KRPodcastPlayerControllerSequenceTest : public KRPodcastPlayerControllerTest,
                                              public testing::WithParamInterface<Sequence> {
protected:
    // Maps each event to one call on the podcast controller, on the newest audio player, on the
    // audio controller directly, or on the shared session.
    void apply(Event event) {
        switch (event) {
            case Event::Choose:
            // Choose and ChooseAgain set the same episode. They differ only in where a row uses
            // them.
            case Event::ChooseAgain:
                return player->setPodcast(episode);
            case Event::ChooseOther:
                return player->setPodcast(other);
            case Event::ChooseNone:
                return player->setPodcast(nullptr);
            case Event::ChooseWithoutFile:
                // Identifiers 3 and 4 keep these records apart from the two episodes the fixture
                // stores.
                return player->setPodcast(storedPodcast(3, ""));
            case Event::ChooseWithBadFile:
                // The space and the missing scheme mean this url does not give an absolute URL.
                return player->setPodcast(storedPodcast(4, "episode 4.mp3"));
            case Event::Ready:
                return players.back()->becomeReady();
            case Event::Fail:
                return players.back()->fail(core::Error::make("test", 7, "the file broke"));
            case Event::End:
                return players.back()->reachEnd();
            case Event::Play:
                return player->play();
            case Event::Pause:
                return player->pause();
            case Event::Stop:
                return player->stop();
            case Event::Toggle:
                // The name is spelled as the podcast controller declares it.
                return player->tooglePlayPause();
            case Event::InterruptionBegan:
                return media::AudioSession::sharedInstance()->postInterruptionBegan();
            case Event::InterruptionEndedShouldResume:
                return media::AudioSession::sharedInstance()->postInterruptionEnded(true);
            case Event::OtherClientPrepares:
                // This goes straight to the shared audio controller, bypassing the podcast
                // controller, as another client would.
                return audio->prepareAudioWithURL(*core::URL::parse("http://127.0.0.1/live"));
            case Event::OtherClientPlays:
                return audio->play();
        }
    }

    // Stored again for each test, so every row starts from the same two episodes.
    core::Ref<KRPodcast> episode = storedPodcast(1, "http://127.0.0.1/episode-1.mp3");
    core::Ref<KRPodcast> other = storedPodcast(2, "http://127.0.0.1/episode-2.mp3");
};

TEST_P(KRPodcastPlayerControllerSequenceTest, GivesItsStates) {
    const Sequence& s = GetParam();
    // The log is captured so that calls made in the wrong state only log during the row. Its text
    // is not checked here.
    testsupport::LogCapture log;  // the calls that do not fit the state log
    for (Event event : s.events) apply(event);

    EXPECT_EQ(states->states, s.states);
    // The current state must be the last one recorded, so every row's states list must be
    // non-empty.
    EXPECT_EQ(player->state(), s.states.back());
    // This counts every audio player made, including those the other client's preparations
    // created.
    EXPECT_EQ(players.size(), s.preparations);
    EXPECT_EQ(updates.size(), s.updates);
    EXPECT_EQ(audio->isPlaying(), s.audioPlaying);
    EXPECT_EQ(player->listenToAudioController(), s.listening);
}

using E = Event;
// Short names for the podcast states, so rows stay readable: P preparing, R prepared, G playing, U
// paused, S stopped, F failed.
constexpr std::int64_t P = KRPodcastPlayerStatePreparing, R = KRPodcastPlayerStatePrepared,
                       G = KRPodcastPlayerStatePlaying, U = KRPodcastPlayerStatePaused, S = KRPodcastPlayerStateStopped,
                       F = KRPodcastPlayerStateFailed;

// Example, PlayTakesTheAudioBackFromAnotherClient: three players are made, for the episode, for
// the other client and for the episode again. The states rise to G, fall to S, then rise to G
// again. The episode's stop during the other client's preparation is not added.
INSTANTIATE_TEST_SUITE_P(
    PodcastPlayer, KRPodcastPlayerControllerSequenceTest,
    testing::Values(
        Sequence{"ChosenEpisodePlaysOnceReady", {E::Choose, E::Ready}, {S, P, R, G}, 1, 1, true, true},
        Sequence{
            "PauseThenPlayResumes", {E::Choose, E::Ready, E::Pause, E::Play}, {S, P, R, G, U, G}, 1, 1, true, true},
        Sequence{"LockScreenTogglePausesAndResumes",
                 {E::Choose, E::Ready, E::Toggle, E::Toggle},
                 {S, P, R, G, U, G},
                 1,
                 1,
                 true,
                 true},
        Sequence{"PauseWhilePausedChangesNothing",
                 {E::Choose, E::Ready, E::Pause, E::Pause},
                 {S, P, R, G, U},
                 1,
                 1,
                 false,
                 true},
        Sequence{"PlayWhilePreparingChangesNothing", {E::Choose, E::Play, E::Toggle}, {S, P}, 1, 1, false, true},
        Sequence{"InterruptionPausesAndResumes",
                 {E::Choose, E::Ready, E::InterruptionBegan, E::InterruptionEndedShouldResume},
                 {S, P, R, G, U, G},
                 1,
                 1,
                 true,
                 true},
        // The end of the episode stops; play starts it over with a new player.
        Sequence{"EndedEpisodePlaysAgainFromTheStart",
                 {E::Choose, E::Ready, E::End, E::Play, E::Ready},
                 {S, P, R, G, S, P, R, G},
                 2,
                 1,
                 true,
                 true},
        Sequence{"ToggleWhenStoppedPreparesAgain",
                 {E::Choose, E::Ready, E::Stop, E::Toggle},
                 {S, P, R, G, S, P},
                 2,
                 1,
                 false,
                 true},
        Sequence{"PlayAfterFailurePreparesAgain",
                 {E::Choose, E::Fail, E::Play, E::Ready},
                 {S, P, F, P, R, G},
                 2,
                 1,
                 true,
                 true},
        Sequence{"ToggleAfterFailurePreparesAgain",
                 {E::Choose, E::Fail, E::Toggle, E::Ready},
                 {S, P, F, P, R, G},
                 2,
                 1,
                 true,
                 true},
        Sequence{
            "SameEpisodeAgainChangesNothing", {E::Choose, E::Ready, E::ChooseAgain}, {S, P, R, G}, 1, 1, true, true},
        Sequence{
            "NoEpisodeStopsAndPostsNothing", {E::Choose, E::Ready, E::ChooseNone}, {S, P, R, G, S}, 1, 1, false, false},
        Sequence{"AnotherEpisodeReplacesThePlayingOne",
                 {E::Choose, E::Ready, E::ChooseOther, E::Ready},
                 {S, P, R, G, S, P, R, G},
                 2,
                 2,
                 true,
                 true},
        // Nothing could ever become ready without a file: failed at once, and
        // again on each play.
        Sequence{"EpisodeWithoutFileFails", {E::ChooseWithoutFile, E::Play}, {S, F}, 0, 1, false, false},
        Sequence{"EpisodeWithUnreadableFileURLFails", {E::ChooseWithBadFile}, {S, F}, 0, 1, false, false},
        // Once another client has the audio, its preparation and readiness
        // are not this episode's, whatever state the episode was in.
        Sequence{"EndedEpisodeDoesNotFollowAnotherClient",
                 {E::Choose, E::Ready, E::End, E::OtherClientPrepares, E::Ready},
                 {S, P, R, G, S},
                 2,
                 1,
                 false,
                 false},
        Sequence{"StoppedEpisodeDoesNotFollowAnotherClient",
                 {E::Choose, E::Ready, E::Stop, E::OtherClientPrepares, E::Ready},
                 {S, P, R, G, S},
                 2,
                 1,
                 false,
                 false},
        Sequence{"PlayingEpisodeGivesWayToAnotherClient",
                 {E::Choose, E::Ready, E::OtherClientPrepares, E::Ready},
                 {S, P, R, G, S},
                 2,
                 1,
                 false,
                 false},
        Sequence{"PreparingEpisodeGivesWayToAnotherClient",
                 {E::Choose, E::OtherClientPrepares, E::Ready},
                 {S, P, S},
                 2,
                 1,
                 false,
                 false},
        Sequence{"FailedEpisodeDoesNotFollowAnotherClient",
                 {E::Choose, E::Fail, E::OtherClientPrepares, E::Ready},
                 {S, P, F, S},
                 2,
                 1,
                 false,
                 false},
        // Taking the audio back: the stop of the other client's player comes
        // during this preparation and does not count as the episode's.
        Sequence{
            "PlayTakesTheAudioBackFromAnotherClient",
            {E::Choose, E::Ready, E::End, E::OtherClientPrepares, E::Ready, E::OtherClientPlays, E::Play, E::Ready},
            {S, P, R, G, S, P, R, G},
            3,
            1,
            true,
            true}),
    [](const testing::TestParamInfo<Sequence>& param) { return std::string(param.param.name); });

// ---- further duties ----------------------------------------------------------

TEST_F(KRPodcastPlayerControllerTest, UpdatePodcastNotificationCarriesTheChosenPodcast) {
    auto episode = storedPodcast(1, "http://127.0.0.1/episode-1.mp3");
    player->setPodcast(episode);
    // Asserted first, so updates[0] is read only when a notification was posted.
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0], (core::Dictionary{{"podcast", core::Value(episode)}}));
    EXPECT_EQ(player->podcast(), episode);
    // The first audio player is made for the chosen episode's url, unchanged.
    EXPECT_EQ(players.at(0)->url().absoluteString(), "http://127.0.0.1/episode-1.mp3");
}

TEST_F(KRPodcastPlayerControllerTest, CallsThatDoNotFitTheStateOnlyLog) {
    player->setPodcast(storedPodcast(1, "http://127.0.0.1/episode-1.mp3"));
    testsupport::LogCapture log;
    // A play call while preparing only logs. The state and the audio player are left as they were.
    player->play();  // still preparing
    EXPECT_TRUE(log.contains("cannot play if player is not prepared")) << log.text();
    players.back()->becomeReady();
    player->pause();
    // The second pause only logs. The audio player's pause count below stays at 1.
    player->pause();
    EXPECT_TRUE(log.contains("cannot pause if player is not playing")) << log.text();
    EXPECT_EQ(player->state(), KRPodcastPlayerStatePaused);
    EXPECT_EQ(players.back()->pauses, 1);
}

// Stopped or given no episode while its file is being prepared (or after
// it failed), the podcast player lets go of the audio player, which closes
// the file's connection at once.
TEST_F(KRPodcastPlayerControllerTest, StoppingBeforeTheEpisodePlaysLetsGoOfThePlayer) {
    // One way to stop early: whether the file fails first, and whether the episode is cleared
    // instead of stopped.
    struct Road {
        const char* name;
        bool failFirst;
        bool clearsPodcast;
    };
    // Together these cover all four combinations of the two flags.
    const Road roads[] = {{"stop while preparing", false, false},
                          {"stop after a failure", true, false},
                          {"no episode while preparing", false, true},
                          {"no episode after a failure", true, true}};
    // All four ways share one fixture. Each uses a new identifier, i + 1, so each setPodcast
    // chooses a different episode; choosing the same one again changes nothing.
    for (std::size_t i = 0; i < std::size(roads); ++i) {
        const Road& road = roads[i];
        SCOPED_TRACE(road.name);
        player->setPodcast(storedPodcast(static_cast<int>(i) + 1, "http://127.0.0.1/episode.mp3"));
        // Kept so the later checks and becomeReady act on this iteration's player.
        auto file = players.back();
        if (road.failFirst) file->fail(core::Error::make("test", 7, "the file broke"));
        if (road.clearsPodcast)
            player->setPodcast(nullptr);
        else
            player->stop();
        EXPECT_EQ(player->state(), KRPodcastPlayerStateStopped);
        EXPECT_TRUE(file->isDropped());
        EXPECT_EQ(audio->avPlayer(), nullptr);
        // Once stopped early, the podcast controller no longer follows the audio controller. The
        // next iteration starts over by choosing an episode.
        EXPECT_FALSE(player->listenToAudioController());
        // The dropped player's readiness must neither restart the episode nor start the audio.
        file->becomeReady();  // a dropped player reports nothing
        EXPECT_EQ(player->state(), KRPodcastPlayerStateStopped);
        EXPECT_FALSE(audio->isPlaying());
    }
}

TEST_F(KRPodcastPlayerControllerTest, DestroyedControllerStopsTheAudioAndHearsNothingMore) {
    player->setPodcast(storedPodcast(1, "http://127.0.0.1/episode-1.mp3"));
    players.back()->becomeReady();
    ASSERT_TRUE(audio->isPlaying());
    // Destroying the podcast controller while its episode plays stops the shared audio controller.
    player.reset();
    EXPECT_EQ(audio->state(), KRAudioStateStopped);
    // Reaches no handler of the destroyed controller.
    audio->prepareAudioWithURL(*core::URL::parse("http://127.0.0.1/live"));
    players.back()->becomeReady();
}

}  // namespace
