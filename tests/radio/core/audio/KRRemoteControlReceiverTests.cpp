// The remote-control events that no screen takes: they reach the player
// whose audio it is, the episode's while it has the audio, else the radio's.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "radio/core/audio/KRAudioController.h"
#include "radio/core/audio/KRPodcastPlayerController.h"
#include "radio/core/audio/KRRadioPlayerController.h"
#include "radio/core/audio/KRRemoteControlReceiver.h"
#include "radio/core/model/KRPodcast.h"
#include "radio/core/model/KRRadio.h"
#include "tests/radio/core/RadioTestSupport.h"
#include "tests/radio/core/audio/ScriptedAudioPlayer.h"

namespace {

using R = KRRemoteControlReceiver;

enum class Audio { RadioPlaying, RadioStopped, EpisodePlaying, EpisodePaused };

// One row: the audio's starting point, the remote-control subtype sent, whether receive reports it
// taken, and each player's state afterwards.
struct Case {
    const char* name;
    Audio audio;
    int subtype;
    bool taken;
    KRRadioPlayerState radio;
    KRPodcastPlayerState podcast;
    // Counted from the first radio stream made in start, e.g. StoppedRadioPlayPrepares expects 2:
    // the stream that played and was stopped, then the one its play prepares anew.
    std::size_t preparations;  // audio players made in all
};

// Lets gtest print a case by its name alone.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class KRRemoteControlReceiverTest : public testing::TestWithParam<Case> {
protected:
    // useScriptedPlayers makes the test's audio controller hand out scripted players appended to
    // players, so players.back() is always the newest one, the one that start and the cases make
    // ready.
    KRRemoteControlReceiverTest() { useScriptedPlayers(*audio, players); }

    // Brings the audio to the case's starting point.
    void start(Audio what) {
        // No current-track path: nothing is read.
        auto station = std::dynamic_pointer_cast<KRRadio>(radiotest::insert(
            "Radio", {{"identifier", 1}, {"title", "Radio 1"}, {"sourceURL", "http://127.0.0.1:9/live.mp3"}}));
        // Every starting point begins with the radio playing; an ASSERT failing here returns only
        // from start, and the test body then goes on.
        radio->setRadio(station);
        players.back()->becomeReady();
        ASSERT_EQ(radio->state(), KRRadioPlayerStatePlaying);
        // A stopped radio keeps its radio chosen, so a later play or toggle prepares a new stream.
        if (what == Audio::RadioStopped) radio->stop();
        if (what == Audio::EpisodePlaying || what == Audio::EpisodePaused) {
            // The episode gets the second scripted player; taking the shared audio stops the
            // radio, which is why every episode case expects the radio stopped and two
            // preparations.
            podcast->setPodcast(std::dynamic_pointer_cast<KRPodcast>(radiotest::insert(
                "Podcast", {{"identifier", 7}, {"name", "Episode 7"}, {"url", "http://127.0.0.1:9/7.mp3"}})));
            players.back()->length = 1800;
            players.back()->becomeReady();
            ASSERT_EQ(podcast->state(), KRPodcastPlayerStatePlaying);
            // Only the paused case pauses, leaving the episode the owner of the audio while not
            // playing.
            if (what == Audio::EpisodePaused) podcast->pause();
        }
    }

    // Members are initialized in declaration order: audio must come before both players, and
    // podcast before radio, whose constructor takes it.
    core::Ref<KRAudioController> audio = std::make_shared<KRAudioController>();
    std::vector<core::Ref<ScriptedAudioPlayer>> players;
    core::Ref<KRPodcastPlayerController> podcast = std::make_shared<KRPodcastPlayerController>(audio);
    core::Ref<KRRadioPlayerController> radio = std::make_shared<KRRadioPlayerController>(audio, podcast);
};

TEST_P(KRRemoteControlReceiverTest, TheEventReachesThePlayerWhoseAudioItIs) {
    const Case& c = GetParam();
    start(c.audio);
    // receive returns whether some player took the event; the states and the player count then
    // show which one took it and whether it prepared a stream.
    EXPECT_EQ(R::receive(c.subtype, *radio, *podcast), c.taken);
    EXPECT_EQ(radio->state(), c.radio);
    EXPECT_EQ(podcast->state(), c.podcast);
    EXPECT_EQ(players.size(), c.preparations);
}

// A subtype the receiver leaves alone: receive returns false and the radio keeps playing on its
// one stream.
constexpr int kNext = 104;

// Each instance is named after its case's name, so a failure points at the row.
INSTANTIATE_TEST_SUITE_P(Events, KRRemoteControlReceiverTest,
                         testing::Values(
                             // The stream is never paused: a pause is a stop, a later play prepares it anew.
                             Case{"RadioPauseStops", Audio::RadioPlaying, R::RemoteControlPause, true,
                                  KRRadioPlayerStateStopped, KRPodcastPlayerStatePreparing, 1},
                             Case{"RadioStopStops", Audio::RadioPlaying, R::RemoteControlStop, true,
                                  KRRadioPlayerStateStopped, KRPodcastPlayerStatePreparing, 1},
                             Case{"RadioToggleStops", Audio::RadioPlaying, R::RemoteControlTogglePlayPause, true,
                                  KRRadioPlayerStateStopped, KRPodcastPlayerStatePreparing, 1},
                             Case{"StoppedRadioPlayPrepares", Audio::RadioStopped, R::RemoteControlPlay, true,
                                  KRRadioPlayerStatePreparing, KRPodcastPlayerStatePreparing, 2},
                             Case{"StoppedRadioTogglePrepares", Audio::RadioStopped, R::RemoteControlTogglePlayPause,
                                  true, KRRadioPlayerStatePreparing, KRPodcastPlayerStateStopped, 2},
                             Case{"NextIsTakenByNone", Audio::RadioPlaying, kNext, false, KRRadioPlayerStatePlaying,
                                  KRPodcastPlayerStatePreparing, 1},
                             // An episode that has the audio, playing or paused, takes them all.
                             Case{"EpisodePausePauses", Audio::EpisodePlaying, R::RemoteControlPause, true,
                                  KRRadioPlayerStateStopped, KRPodcastPlayerStatePaused, 2},
                             Case{"EpisodeTogglePauses", Audio::EpisodePlaying, R::RemoteControlTogglePlayPause, true,
                                  KRRadioPlayerStateStopped, KRPodcastPlayerStatePaused, 2},
                             Case{"PausedEpisodePlayResumes", Audio::EpisodePaused, R::RemoteControlPlay, true,
                                  KRRadioPlayerStateStopped, KRPodcastPlayerStatePlaying, 2},
                             Case{"PausedEpisodeToggleResumes", Audio::EpisodePaused, R::RemoteControlTogglePlayPause,
                                  true, KRRadioPlayerStateStopped, KRPodcastPlayerStatePlaying, 2},
                             Case{"EpisodeStopStops", Audio::EpisodePlaying, R::RemoteControlStop, true,
                                  KRRadioPlayerStateStopped, KRPodcastPlayerStateStopped, 2}),
                         [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

// Once the episode has stopped the audio is nobody's: a play goes to the radio.
TEST_F(KRRemoteControlReceiverTest, AfterTheEpisodeStoppedAPlayStartsTheRadio) {
    // The episode plays on the second player after the radio was stopped by it.
    start(Audio::EpisodePlaying);
    ASSERT_TRUE(R::receive(R::RemoteControlStop, *radio, *podcast));
    // With the episode stopped the audio belongs to neither player, so the play goes to the radio,
    // which prepares a third stream.
    ASSERT_TRUE(R::receive(R::RemoteControlPlay, *radio, *podcast));
    EXPECT_EQ(radio->state(), KRRadioPlayerStatePreparing);
    EXPECT_EQ(podcast->state(), KRPodcastPlayerStateStopped);
    EXPECT_EQ(players.size(), 3u);
}

}  // namespace
