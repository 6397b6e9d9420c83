// The radio player controller: its state machine over an audio controller
// with scripted players (beside the podcast player that shares the audio),
// and its following of the track on air, read from the fixture server and
// scheduled on the server's clock.
#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/objects/NotificationCenter.h"
#include "platform/media/AudioSession.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "radio/core/audio/KRAudioController.h"
#include "radio/core/model/KRBaseDocumentController.h"
#include "radio/core/service/KRClient.h"
#include "radio/core/lists/KRCurrentTrackRemoteObjectController.h"
#include "radio/core/model/KRPodcast.h"
#include "radio/core/audio/KRPodcastPlayerController.h"
#include "radio/core/model/KRRadio.h"
#include "radio/core/audio/KRRadioPlayerController.h"
#include "radio/core/model/KRTrack.h"
#include "radio/core/tagging/AudienceTagger.h"
#include "tests/radio/core/audio/PlayerStateRecorder.h"
#include "tests/radio/core/RadioTestSupport.h"
#include "tests/radio/core/audio/ScriptedAudioPlayer.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RunLoopDrivers.h"

namespace {

core::Ref<KRRadio> storedRadio(int identifier, const std::string& sourceURL, const std::string& currentTrackURL = "") {
    return std::dynamic_pointer_cast<KRRadio>(
        radiotest::insert("Radio", {{"identifier", identifier},
                                    {"title", "Radio " + std::to_string(identifier)},
                                    {"sourceURL", sourceURL},
                                    {"currentTrackURL", currentTrackURL},
                                    {"enabled", true}}));
}

class KRRadioPlayerControllerTest : public testing::Test {
protected:
    KRRadioPlayerControllerTest() {
        services::AudienceTagger::sharedTagger().reset();
        useScriptedPlayers(*audio, players);
        updateToken = core::NotificationCenter::defaultCenter().addObserver(
            KRRadioPlayerControllerUpdateTrackNotificationName, nullptr, [this](const core::Notification& n) {
                EXPECT_EQ(n.object, nullptr);
                updates.push_back(n.userInfo);
                updateTimes.push_back(core::Date::now());
            });
    }
    ~KRRadioPlayerControllerTest() override { core::NotificationCenter::defaultCenter().removeObserver(updateToken); }

    core::Ref<KRAudioController> audio = std::make_shared<KRAudioController>();
    std::vector<core::Ref<ScriptedAudioPlayer>> players;
    core::Ref<KRPodcastPlayerController> podcastPlayer = std::make_shared<KRPodcastPlayerController>(audio);
    core::Ref<KRRadioPlayerController> player = std::make_shared<KRRadioPlayerController>(audio, podcastPlayer);
    core::Ref<PlayerStateRecorder> states = PlayerStateRecorder::observing(*player);
    core::Ref<PlayerStateRecorder> podcastStates = PlayerStateRecorder::observing(*podcastPlayer);
    std::vector<core::Dictionary> updates;
    std::vector<core::Date> updateTimes;
    core::NotificationCenter::Token updateToken;
};

// ---- the state machine, as a table of event sequences ----------------------
// The radios here have no current-track path, so nothing is read.

enum class Event {
    Choose,       // a radio with a stream
    ChooseAgain,  // the same radio again
    ChooseOther,  // another radio with a stream
    ChooseNone,
    ChooseWithoutStream,  // a radio whose sourceURL is empty
    ChooseWithBadStream,  // a radio whose sourceURL is no absolute URL
    ChoosePodcast,        // the podcast player is given an episode
    Ready,                // the newest audio player becomes ready
    Fail,                 // the newest audio player fails
    End,                  // the newest audio player's item plays to its end
    Stall,                // the newest audio player waits for the network's data
    FlowAgain,            // its data flows again
    Toggle,
    Play,
    Stop,
    InterruptionBegan,
    InterruptionEndedShouldResume,
    HeadphonesUnplugged,
};

struct Sequence {
    const char* name;
    std::vector<Event> events;
    std::vector<std::int64_t> states;         // as observed, without repeats
    std::vector<std::int64_t> podcastStates;  // the podcast player's, likewise
    std::size_t preparations;                 // audio players made
    bool audioPlaying;
    bool listening;
};

void PrintTo(const Sequence& s, std::ostream* out) { *out << s.name; }

class KRRadioPlayerControllerSequenceTest : public KRRadioPlayerControllerTest,
                                            public testing::WithParamInterface<Sequence> {
protected:
    void apply(Event event) {
        auto* session = media::AudioSession::sharedInstance().get();
        switch (event) {
            case Event::Choose:
            case Event::ChooseAgain:
                return player->setRadio(radio);
            case Event::ChooseOther:
                return player->setRadio(other);
            case Event::ChooseNone:
                return player->setRadio(nullptr);
            case Event::ChooseWithoutStream:
                return player->setRadio(storedRadio(3, ""));
            case Event::ChooseWithBadStream:
                return player->setRadio(storedRadio(4, "live stream"));
            case Event::ChoosePodcast:
                return podcastPlayer->setPodcast(std::dynamic_pointer_cast<KRPodcast>(
                    radiotest::insert("Podcast", {{"identifier", 1}, {"url", "http://127.0.0.1/episode.mp3"}})));
            case Event::Ready:
                return players.back()->becomeReady();
            case Event::Fail:
                return players.back()->fail(core::Error::make("test", 7, "the stream broke"));
            case Event::End:
                return players.back()->reachEnd();
            case Event::Stall:
                return players.back()->waitForData(true);
            case Event::FlowAgain:
                return players.back()->waitForData(false);
            case Event::Toggle:
                return player->tooglePlayStop();
            case Event::Play:
                return player->play();
            case Event::Stop:
                return player->stop();
            case Event::InterruptionBegan:
                return session->postInterruptionBegan();
            case Event::InterruptionEndedShouldResume:
                return session->postInterruptionEnded(true);
            case Event::HeadphonesUnplugged:
                return session->postRouteChange(media::AudioSession::RouteChangeReasonOldDeviceUnavailable);
        }
    }

    core::Ref<KRRadio> radio = storedRadio(1, "http://127.0.0.1/radio-1.mp3");
    core::Ref<KRRadio> other = storedRadio(2, "http://127.0.0.1/radio-2.mp3");
};

TEST_P(KRRadioPlayerControllerSequenceTest, GivesItsStates) {
    const Sequence& s = GetParam();
    testsupport::LogCapture log;  // the calls that do not fit the state log
    for (Event event : s.events) apply(event);

    EXPECT_EQ(states->states, s.states);
    EXPECT_EQ(player->state(), s.states.back());
    EXPECT_EQ(podcastStates->states, s.podcastStates);
    EXPECT_EQ(players.size(), s.preparations);
    EXPECT_EQ(audio->isPlaying(), s.audioPlaying);
    EXPECT_EQ(player->listenToAudioController(), s.listening);
}

using E = Event;
constexpr std::int64_t P = KRRadioPlayerStatePreparing, R = KRRadioPlayerStatePrepared, G = KRRadioPlayerStatePlaying,
                       S = KRRadioPlayerStateStopped, F = KRRadioPlayerStateFailed;
// The podcast player's states.
constexpr std::int64_t pP = KRPodcastPlayerStatePreparing, pR = KRPodcastPlayerStatePrepared,
                       pG = KRPodcastPlayerStatePlaying, pS = KRPodcastPlayerStateStopped;

INSTANTIATE_TEST_SUITE_P(
    RadioPlayer, KRRadioPlayerControllerSequenceTest,
    testing::Values(
        Sequence{"ChosenRadioPlaysOnceReady", {E::Choose, E::Ready}, {S, P, R, G}, {}, 1, true, true},
        // The toggle stops the podcast player (which had nothing) and prepares again.
        Sequence{"ToggleStopsThenPreparesAgain",
                 {E::Choose, E::Ready, E::Toggle, E::Toggle, E::Ready},
                 {S, P, R, G, S, P, R, G},
                 {pS},
                 2,
                 true,
                 true},
        Sequence{"StopThenPlayPreparesAgain",
                 {E::Choose, E::Ready, E::Stop, E::Play, E::Ready},
                 {S, P, R, G, S, P, R, G},
                 {},
                 2,
                 true,
                 true},
        Sequence{"PlayWhilePreparingOrPlayingOnlyLogs",
                 {E::Choose, E::Play, E::Ready, E::Play},
                 {S, P, R, G},
                 {},
                 1,
                 true,
                 true},
        Sequence{"InterruptionShowsStoppedThenResumes",
                 {E::Choose, E::Ready, E::InterruptionBegan, E::InterruptionEndedShouldResume},
                 {S, P, R, G, S, G},
                 {},
                 1,
                 true,
                 true},
        Sequence{"HeadphonesUnpluggedShowStopped",
                 {E::Choose, E::Ready, E::HeadphonesUnplugged},
                 {S, P, R, G, S},
                 {},
                 1,
                 false,
                 true},
        // The paused stream is stopped when its replacement is prepared: that
        // stop comes after will-prepare and leaves the state preparing.
        Sequence{"StopOfThePausedStreamDuringPreparationIsIgnored",
                 {E::Choose, E::Ready, E::InterruptionBegan, E::Toggle, E::Ready},
                 {S, P, R, G, S, P, R, G},
                 {pS},
                 2,
                 true,
                 true},
        Sequence{"FailedStreamToggleStopsThenPrepares",
                 {E::Choose, E::Fail, E::Toggle, E::Toggle, E::Ready},
                 {S, P, F, S, P, R, G},
                 {pS},
                 2,
                 true,
                 true},
        // The stream's end is its failure: the listener did not stop it.
        Sequence{"EndOfTheStreamIsAFailure", {E::Choose, E::Ready, E::End}, {S, P, R, G, F}, {}, 1, false, true},
        // While the stream waits for its data the player shows that it
        // prepares; it plays on once the data flows, or fails.
        Sequence{"StalledStreamShowsPreparingThenPlaysOn",
                 {E::Choose, E::Ready, E::Stall, E::FlowAgain},
                 {S, P, R, G, P, G},
                 {},
                 1,
                 true,
                 true},
        Sequence{"StalledStreamThatTimesOutFails",
                 {E::Choose, E::Ready, E::Stall, E::Fail},
                 {S, P, R, G, P, F},
                 {},
                 1,
                 false,
                 true},
        Sequence{"ToggleWhileStalledStops",
                 {E::Choose, E::Ready, E::Stall, E::Toggle},
                 {S, P, R, G, P, S},
                 {},
                 1,
                 false,
                 false},
        // The podcast player keeps its playing state through a wait.
        Sequence{"PodcastWaitingForDataKeepsPlaying",
                 {E::Choose, E::Ready, E::ChoosePodcast, E::Ready, E::Stall, E::FlowAgain},
                 {S, P, R, G, S},
                 {pS, pP, pR, pG},
                 2,
                 true,
                 false},
        Sequence{"PlayAfterFailurePreparesAgain",
                 {E::Choose, E::Fail, E::Play, E::Ready},
                 {S, P, F, P, R, G},
                 {},
                 2,
                 true,
                 true},
        Sequence{
            "SameRadioAgainChangesNothing", {E::Choose, E::Ready, E::ChooseAgain}, {S, P, R, G}, {}, 1, true, true},
        Sequence{"AnotherRadioReplacesThePlayingOne",
                 {E::Choose, E::Ready, E::ChooseOther, E::Ready},
                 {S, P, R, G, S, P, R, G},
                 {},
                 2,
                 true,
                 true},
        Sequence{"NoRadioStops", {E::Choose, E::Ready, E::ChooseNone}, {S, P, R, G, S}, {}, 1, false, false},
        Sequence{"NoRadioWhilePreparingStopsListening",
                 {E::Choose, E::ChooseNone, E::Ready},
                 {S, P, S},
                 {},
                 1,
                 false,
                 false},
        // A radio without a usable stream is never prepared: failed at once,
        // and again after the toggle.
        Sequence{"RadioWithoutStreamFails",
                 {E::ChooseWithoutStream, E::Toggle, E::Toggle},
                 {S, F, S, F},
                 {pS},
                 0,
                 false,
                 false},
        Sequence{"RadioWithUnreadableStreamFails", {E::ChooseWithBadStream}, {S, F}, {}, 0, false, false},
        // Podcast and radio share the audio; each follows it only while it is its own.
        Sequence{"RadioAfterAPodcastHasPlayedLeavesThePodcastPlayerAlone",
                 {E::ChoosePodcast, E::Ready, E::End, E::Choose, E::Ready},
                 {S, P, R, G},
                 {pS, pP, pR, pG, pS},
                 2,
                 true,
                 true},
        Sequence{"ChosenPodcastStopsThePlayingRadio",
                 {E::Choose, E::Ready, E::ChoosePodcast, E::Ready},
                 {S, P, R, G, S},
                 {pS, pP, pR, pG},
                 2,
                 true,
                 false},
        Sequence{"ToggleStopsThePlayingPodcast",
                 {E::Choose, E::Ready, E::ChoosePodcast, E::Ready, E::Toggle, E::Ready},
                 {S, P, R, G, S, P, R, G},
                 {pS, pP, pR, pG, pS},
                 3,
                 true,
                 true},
        Sequence{"FailedRadioDoesNotFollowAPodcast",
                 {E::Choose, E::Fail, E::ChoosePodcast, E::Ready},
                 {S, P, F, S},
                 {pS, pP, pR, pG},
                 2,
                 true,
                 false},
        Sequence{"PreparingRadioGivesWayToAPodcast",
                 {E::Choose, E::ChoosePodcast, E::Ready},
                 {S, P, S},
                 {pS, pP, pR, pG},
                 2,
                 true,
                 false}),
    [](const testing::TestParamInfo<Sequence>& param) { return std::string(param.param.name); });

// ---- choosing a radio --------------------------------------------------------

TEST_F(KRRadioPlayerControllerTest, ChoosingARadioPostsItsTrackAndSendsOnePageTag) {
    auto radio = storedRadio(1, "http://127.0.0.1/radio-1.mp3");
    player->setRadio(radio);
    EXPECT_EQ(player->radio(), radio);
    EXPECT_TRUE(player->tracking());
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0], (core::Dictionary{{"radio", core::Value(radio)}})) << "no current track yet";
    const auto& tags = services::AudienceTagger::sharedTagger().sentTags();
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0].page, "Radio 1");
    EXPECT_EQ(tags[0].level2, "3");

    player->setRadio(radio);
    EXPECT_EQ(updates.size(), 1u);
    EXPECT_EQ(tags.size(), 1u);

    // A radio whose current track is stored shows it before the first read.
    auto other = storedRadio(2, "http://127.0.0.1/radio-2.mp3");
    auto track = std::dynamic_pointer_cast<KRTrack>(
        radiotest::insert("Track", {{"identifier", 5}, {"title", "Blue"}, {"radio", core::Value(other)}}));
    other->setCurrentTrack(track);
    player->setRadio(other);
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(updates[1], (core::Dictionary{{"radio", core::Value(other)}, {"track", core::Value(track)}}));
    EXPECT_EQ(player->trackRemoteObjectController()->content().objectAs<KRTrack>(), track);
    EXPECT_EQ(tags.size(), 2u);

    player->setRadio(nullptr);
    EXPECT_EQ(updates.size(), 2u);
    EXPECT_EQ(tags.size(), 2u);
    EXPECT_FALSE(player->tracking());
    EXPECT_EQ(player->state(), KRRadioPlayerStateStopped);
}

// Counts the change notices of an observed key.
class NoticeCounter : public core::Object {
public:
    void observeValueForKeyPath(std::string_view, core::Object&, const core::Change&,
                                core::ObservationContext) override {
        ++notices;
    }
    int notices = 0;
};

TEST_F(KRRadioPlayerControllerTest, ChoosingTheChosenRadioAgainOnlyTellsItsObservers) {
    auto radio = storedRadio(1, "http://127.0.0.1/radio-1.mp3");
    player->setRadio(radio);
    players.back()->becomeReady();
    auto counter = std::make_shared<NoticeCounter>();
    player->addObserver(*counter, "radio", core::ObservingOptionNew);

    player->setRadio(radio);
    EXPECT_EQ(counter->notices, 1) << "the observers of \"radio\" hear the choice";
    EXPECT_EQ(player->radio(), radio);
    EXPECT_EQ(player->state(), KRRadioPlayerStatePlaying);
    EXPECT_EQ(players.size(), 1u) << "the stream is not prepared again";
    EXPECT_EQ(updates.size(), 1u);
    EXPECT_EQ(services::AudienceTagger::sharedTagger().sentTags().size(), 1u);
    player->removeObserver(*counter, "radio");
}

// However it is stopped while its stream is being prepared (or after the
// stream failed), and whether by stop, the toggle, choosing no radio or
// choosing a radio without a stream, the radio lets go of the player, which
// closes the stream's connection at once.
TEST_F(KRRadioPlayerControllerTest, StoppingBeforeTheStreamPlaysLetsGoOfThePlayer) {
    struct Road {
        const char* name;
        bool failFirst;
        std::function<void(KRRadioPlayerController&)> stop;
    };
    const Road roads[] = {
        {"stop while preparing", false, [](KRRadioPlayerController& p) { p.stop(); }},
        {"toggle while preparing", false, [](KRRadioPlayerController& p) { p.tooglePlayStop(); }},
        {"stop after a failure", true, [](KRRadioPlayerController& p) { p.stop(); }},
        {"no radio while preparing", false, [](KRRadioPlayerController& p) { p.setRadio(nullptr); }},
        {"no radio after a failure", true, [](KRRadioPlayerController& p) { p.setRadio(nullptr); }},
        {"a radio without a stream, then stop", false,
         [](KRRadioPlayerController& p) {
             p.setRadio(storedRadio(90, ""));
             EXPECT_EQ(p.state(), KRRadioPlayerStateFailed);
             p.stop();
         }},
    };
    for (std::size_t i = 0; i < std::size(roads); ++i) {
        const Road& road = roads[i];
        SCOPED_TRACE(road.name);
        player->setRadio(storedRadio(static_cast<int>(i) + 1, "http://127.0.0.1/radio.mp3"));
        auto stream = players.back();
        if (road.failFirst) stream->fail(core::Error::make("test", 7, "the stream broke"));
        road.stop(*player);
        EXPECT_EQ(player->state(), KRRadioPlayerStateStopped);
        EXPECT_TRUE(stream->isDropped());
        EXPECT_EQ(audio->avPlayer(), nullptr);
        EXPECT_FALSE(player->listenToAudioController());
        stream->becomeReady();  // a dropped player reports nothing
        EXPECT_EQ(player->state(), KRRadioPlayerStateStopped);
        EXPECT_FALSE(audio->isPlaying());
    }
}

// ---- following the track on air ------------------------------------------------

std::string httpDate(core::Date date) {
    std::time_t time = static_cast<std::time_t>(date.secondsSince1970);
    std::tm parts{};
    gmtime_r(&time, &parts);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &parts);
    return text;
}

class KRRadioPlayerTrackingTest : public KRRadioPlayerControllerTest {
protected:
    using Answer = testsupport::FixtureServer::Answer;

    // The server's clock runs this far ahead of the device's.
    static constexpr double kServerAhead = 600;

    KRRadioPlayerTrackingTest() {
        auto client = std::make_shared<KRClient>();
        client->setHostURL(core::URL::parse(server.baseURL()));
        player->trackRemoteObjectController()->setClient(client);
    }

    // A current-track answer, dated `serverNow` on the server's clock, for a
    // track that ends at `end` (seconds since 1970 on the server's clock).
    Answer trackAnswer(int identifier, core::Date serverNow, double end) const {
        core::Value item(core::Dictionary{{"model", "radio_event"},
                                          {"id_type", identifier},
                                          {"id_radio", 1},
                                          {"title", "Track " + std::to_string(identifier)},
                                          {"date_end", end}});
        return Answer{.contentType = "application/json",
                      .body = radiotest::envelope(core::Value(core::Array{item})),
                      .headers = {{"Date", httpDate(serverNow)}}};
    }

    testsupport::ScopedManualClock clock;
    const core::Date start = clock.now();
    const core::Date serverStart = start.addingSeconds(kServerAhead);
    testsupport::FixtureServer server;
    core::Ref<KRRadio> radio = storedRadio(1, "http://127.0.0.1/radio-1.mp3", "/radio/api/current_track/1.json");
};

TEST_F(KRRadioPlayerTrackingTest, ReadsAgainWhenTheTrackEndsOnTheServerClockElseIn30Seconds) {
    std::atomic<int> served{0};
    server.answer("/radio/api/current_track/1.json", [&](const testsupport::FixtureServer::Request&) {
        switch (served++) {
            case 0:  // at 0 s: ends in 95 s on the server's clock
                return trackAnswer(1, serverStart, serverStart.secondsSince1970 + 95);
            case 1:  // at 95 s: a track whose end has passed already
                return trackAnswer(2, serverStart.addingSeconds(95), serverStart.secondsSince1970 + 60);
            case 2:  // at 125 s: the read fails; the last known track stays
                return Answer{
                    .status = 500, .body = "down", .headers = {{"Date", httpDate(serverStart.addingSeconds(125))}}};
            case 3:  // at 155 s: a track without an end
                return trackAnswer(4, serverStart.addingSeconds(155), 0);
            default:
                return trackAnswer(5, serverStart.addingSeconds(185), serverStart.secondsSince1970 + 3600);
        }
    });

    player->setRadio(radio);
    ASSERT_TRUE(testsupport::runUntil([&] { return updates.size() == 6; }));

    // Each read posts the notification when it has completed, at the time
    // the previous read scheduled it; the first comes from the choice itself.
    std::vector<double> times;
    for (core::Date time : updateTimes) times.push_back(time.secondsSince(start));
    EXPECT_EQ(times, (std::vector<double>{0, 0, 95, 125, 155, 185}));
    std::vector<int> tracks;
    for (const auto& info : updates) {
        auto track = info.get("track").objectAs<KRTrack>();
        tracks.push_back(track ? static_cast<int>(track->identifier().integerValue()) : 0);
        EXPECT_EQ(info.get("radio"), core::Value(radio));
    }
    EXPECT_EQ(tracks, (std::vector<int>{0, 1, 2, 2, 4, 5})) << "a failed read keeps the last known track";

    // Tracking off cancels the pending read (the last track ends in an hour).
    player->setTracking(false);
    testsupport::runFor(7200);
    EXPECT_EQ(served.load(), 5);
    EXPECT_EQ(updates.size(), 6u);
}

TEST_F(KRRadioPlayerTrackingTest, InTheBackgroundAStoppedRadioIsNoLongerFollowed) {
    server.answer("/radio/api/current_track/1.json", [&](const testsupport::FixtureServer::Request&) {
        return trackAnswer(1, serverStart, 0);  // no end: every 30 seconds
    });
    auto& center = core::NotificationCenter::defaultCenter();
    player->setRadio(radio);
    players.back()->becomeReady();

    // Playing in the background: the track is still followed.
    center.post(KRApplicationDidEnterBackgroundNotification);
    EXPECT_TRUE(player->backgrounded());
    ASSERT_TRUE(testsupport::runUntil([&] { return server.requestCount() == 3; }));
    EXPECT_TRUE(player->tracking());

    // Stopped in the background: no more reads, also back in the foreground.
    player->tooglePlayStop();
    EXPECT_FALSE(player->tracking());
    center.post(KRApplicationWillEnterForegroundNotification);
    EXPECT_FALSE(player->backgrounded());
    std::size_t before = server.requestCount();
    testsupport::runFor(600);
    EXPECT_EQ(server.requestCount(), before);

    // Preparing the radio again follows the track again, at once.
    player->tooglePlayStop();
    EXPECT_TRUE(player->tracking());
    ASSERT_TRUE(testsupport::runUntil([&] { return server.requestCount() == before + 1; }));

    // Entering the background with the radio stopped stops following it too.
    player->stop();
    EXPECT_TRUE(player->tracking()) << "in the foreground a stopped radio is still followed";
    center.post(KRApplicationDidEnterBackgroundNotification);
    EXPECT_FALSE(player->tracking());
}

// Over the shared audio controller (which reports to the desktop's media
// controls) the radio's stream is a live one, whatever length its player
// knows: paused by an interruption it reads as stopped, and it gives the
// controls no player to seek.
TEST(KRRadioPlayerControllerSharedAudioTest, TheStreamIsLiveToTheDesktopsControls) {
    using Center = media::NowPlayingInfoCenter;
    static std::vector<core::Ref<ScriptedAudioPlayer>> players;  // outlives the shared controller's factory
    const auto& audio = KRAudioController::sharedInstance();
    useScriptedPlayers(*audio, players);
    auto podcasts = std::make_shared<KRPodcastPlayerController>(audio);
    auto radios = std::make_shared<KRRadioPlayerController>(audio, podcasts);
    radios->setRadio(storedRadio(1, "http://127.0.0.1:9/live.mp3"));
    players.back()->length = 3600;
    players.back()->becomeReady();
    ASSERT_EQ(radios->state(), KRRadioPlayerStatePlaying);
    EXPECT_EQ(Center::defaultCenter()->playbackState(), Center::PlaybackState::Playing);
    EXPECT_EQ(Center::defaultCenter()->player(), nullptr);

    media::AudioSession::sharedInstance()->postInterruptionBegan();
    EXPECT_EQ(radios->state(), KRRadioPlayerStateStopped);
    EXPECT_EQ(Center::defaultCenter()->playbackState(), Center::PlaybackState::Stopped);

    radios->setRadio(nullptr);
    audio->setPlayerFactory({});
}

}  // namespace
