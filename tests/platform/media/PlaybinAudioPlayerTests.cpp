// The audio player on the real playbin: media served over HTTP on loopback,
// decoded at real speed into the fakesink that KESTREL_AUDIO_SINK names.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include <gst/gst.h>

#include "platform/core/objects/NotificationCenter.h"
#include "platform/core/files/Paths.h"
#include "platform/core/formats/URL.h"
#include "platform/media/AudioEngine.h"
#include "platform/media/AudioPlayer.h"
#include "platform/media/PlaybinAudioPlayer.h"
#include "tests/platform/media/MediaServer.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RunLoopDrivers.h"

namespace {

using media::AudioPlayer;
using media::AudioPlayerStatus;
using testsupport::runUntil;

// Set before GStreamer starts (on the first player): the shared plug-in
// registry, and the fakesink when the tests run outside CTest.
const bool environmentReady = [] {
    setenv("GST_REGISTRY", KESTREL_GST_REGISTRY, 0);
    setenv("KESTREL_AUDIO_SINK", "fakesink sync=true", 0);
    return true;
}();

// The fixtures are 1.5 seconds of a 440 Hz tone, 64 kbit/s mono: a file with
// the header that gives its length, as podcasts come, and the bare frames, as
// a station sends them.
constexpr double kToneDuration = 1.5;
constexpr const char* kTonePath = "/media/tone.mp3";
constexpr const char* kToneFramesPath = "/media/tone-frames.mp3";
// Generous: the media plays at real speed on a loaded CI machine.
constexpr double kTimeout = 60;

std::string readFixture(const std::string& relativePath) {
    return core::Paths::readFile(testsupport::FixtureServer::fixturesDirectory() + relativePath).value_or("");
}

// Records every status that key-value observation reports.
class StatusRecorder : public core::Object {
public:
    std::vector<AudioPlayerStatus> statuses;
    void observeValueForKeyPath(std::string_view, core::Object& object, const core::Change&,
                                core::ObservationContext) override {
        statuses.push_back(static_cast<AudioPlayer&>(object).status());
    }
};

class PlaybinAudioPlayerTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(environmentReady);
        ASSERT_TRUE(server.isListening());
        ASSERT_TRUE(media.isListening());
        endToken = core::NotificationCenter::defaultCenter().addObserver(
            AudioPlayer::DidPlayToEndTimeNotification, nullptr,
            [this](const core::Notification& n) { ended.push_back(n.object); });
    }
    void TearDown() override {
        core::NotificationCenter::defaultCenter().removeObserver(endToken);
        // A program's order: the players it let go of end while their
        // servers still answer, then the servers go (the members after this).
        EXPECT_TRUE(media::finishDroppedPlayers(kTimeout));
    }

    core::Ref<AudioPlayer> prepare(const std::string& url) {
        auto player = AudioPlayer::playerWithURL(*core::URL::parse(url));
        player->addObserver(*recorders.emplace_back(std::make_shared<StatusRecorder>()), "status");
        return player;
    }
    // The statuses reported by the n-th player prepared.
    const std::vector<AudioPlayerStatus>& statusesOf(std::size_t n) const { return recorders.at(n)->statuses; }
    long endsOf(const core::Ref<AudioPlayer>& player) const {
        return std::count(ended.begin(), ended.end(), player.get());
    }
    static bool isReady(const core::Ref<AudioPlayer>& player) {
        return player->status() == AudioPlayerStatus::ReadyToPlay;
    }

    testsupport::FixtureServer server;
    testsupport::MediaServer media{readFixture(kTonePath), readFixture(kToneFramesPath)};
    std::vector<core::Ref<StatusRecorder>> recorders;
    std::vector<const core::Object*> ended;
    core::NotificationCenter::Token endToken;
};

TEST_F(PlaybinAudioPlayerTest, FilePreparesWithoutPlayingThenPlaysToItsEnd) {
    auto player = prepare(media.fileURL());
    ASSERT_TRUE(runUntil([&] { return isReady(player); }, kTimeout));
    EXPECT_EQ(statusesOf(0), std::vector{AudioPlayerStatus::ReadyToPlay});
    ASSERT_TRUE(player->duration().has_value());
    EXPECT_NEAR(*player->duration(), kToneDuration, 0.2);
    EXPECT_DOUBLE_EQ(player->currentTime(), 0);  // prepared, not started

    player->play();
    ASSERT_TRUE(runUntil([&] { return endsOf(player) == 1; }, kTimeout));
    EXPECT_GT(player->currentTime(), kToneDuration - 0.3);
    EXPECT_EQ(statusesOf(0), std::vector{AudioPlayerStatus::ReadyToPlay});
    EXPECT_EQ(player->error(), nullptr);
}

TEST_F(PlaybinAudioPlayerTest, SeekingMovesTheCurrentTimeAndIsNoSecondPreparation) {
    auto player = prepare(media.fileURL());
    bool refused = false;
    player->seekToTime(1.0, [&](bool finished) { refused = !finished; });  // nothing to seek in yet
    ASSERT_TRUE(runUntil([&] { return refused && isReady(player); }, kTimeout));

    // Only a seek that reaches its position is announced.
    int seeksAnnounced = 0;
    auto seekToken = core::NotificationCenter::defaultCenter().addObserver(
        AudioPlayer::DidSeekNotification, player.get(), [&](const core::Notification&) { ++seeksAnnounced; });
    std::vector<bool> results;
    player->seekToTime(0.5, [&](bool finished) { results.push_back(finished); });
    player->seekToTime(1.0, [&](bool finished) { results.push_back(finished); });  // overtakes the first
    ASSERT_TRUE(runUntil([&] { return results.size() == 2; }, kTimeout));
    EXPECT_EQ(results, (std::vector{false, true}));
    EXPECT_NEAR(player->currentTime(), 1.0, 0.15);
    core::NotificationCenter::defaultCenter().removeObserver(seekToken);
    EXPECT_EQ(seeksAnnounced, 1);
    EXPECT_EQ(statusesOf(0), std::vector{AudioPlayerStatus::ReadyToPlay});

    // Only what is left after the new position plays.
    player->play();
    ASSERT_TRUE(runUntil([&] { return endsOf(player) == 1; }, kTimeout));
    EXPECT_GT(player->currentTime(), kToneDuration - 0.3);
}

// Who is asked: the fixture server, a loopback port where nothing listens,
// one whose server takes the connection and never answers, or the media
// server's stream that answers and then trickles.
enum class Asked { FixtureServer, NothingListening, SilentServer, TricklingServer };

struct FailureCase {
    const char* name;
    const char* path;
    testsupport::FixtureServer::Answer answer;  // scripted unless the status is 0
    AudioPlayer::ErrorCode code;
    // The description a screen shows: a French sentence, not GStreamer's words.
    const char* description;
    Asked asked = Asked::FixtureServer;
    // The player's network time-out (0: the one players start with).
    double networkTimeout = 0;
};

// A loopback port where nothing listens: one the system just handed out.
int closedLoopbackPort() {
    testsupport::FixtureServer probe;
    return probe.port();
}

// A loopback server that takes every connection (the system completes it
// for the listening socket) and never answers: nothing reads or writes.
class SilentLoopbackServer {
public:
    SilentLoopbackServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd_, 16) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
    }
    ~SilentLoopbackServer() {
        if (fd_ >= 0) ::close(fd_);
    }
    SilentLoopbackServer(const SilentLoopbackServer&) = delete;
    SilentLoopbackServer& operator=(const SilentLoopbackServer&) = delete;
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class PlaybinAudioPlayerFailureTest : public PlaybinAudioPlayerTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(PlaybinAudioPlayerFailureTest, FailsWithAnErrorAndStaysFailed) {
    const FailureCase& c = GetParam();
    if (c.answer.status != 0) server.answer(c.path, c.answer);
    SilentLoopbackServer silent;
    ASSERT_NE(silent.port(), 0);
    std::string url = c.asked == Asked::NothingListening
                          ? "http://127.0.0.1:" + std::to_string(closedLoopbackPort()) + c.path
                      : c.asked == Asked::SilentServer    ? "http://127.0.0.1:" + std::to_string(silent.port()) + c.path
                      : c.asked == Asked::TricklingServer ? media.trickleURL()
                                                          : server.url(c.path);
    auto player = prepare(url);
    if (c.networkTimeout > 0) static_cast<media::PlaybinAudioPlayer&>(*player).setNetworkTimeout(c.networkTimeout);
    ASSERT_TRUE(runUntil([&] { return player->status() == AudioPlayerStatus::Failed; }, kTimeout));
    ASSERT_NE(player->error(), nullptr);
    EXPECT_EQ(player->error()->domain(), AudioPlayer::ErrorDomain);
    EXPECT_EQ(player->error()->code(), c.code);
    EXPECT_EQ(player->error()->localizedDescription(), c.description);
    EXPECT_TRUE(player->error()->userInfo().get("NSDebugDescription").isString()) << "GStreamer's words for the logs";
    EXPECT_EQ(statusesOf(0), std::vector{AudioPlayerStatus::Failed});

    // A failed player neither plays nor seeks.
    player->play();
    bool seekFinished = true;
    player->seekToTime(0.5, [&](bool finished) { seekFinished = finished; });
    ASSERT_TRUE(runUntil([&] { return !seekFinished; }));
    EXPECT_EQ(player->status(), AudioPlayerStatus::Failed);
    EXPECT_EQ(endsOf(player), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Media, PlaybinAudioPlayerFailureTest,
    testing::Values(FailureCase{"NotFound",
                                "/media/missing.mp3",
                                {.status = 0},
                                AudioPlayer::ErrorCodeNotFound,
                                "Le média est introuvable."},
                    FailureCase{"ServerError",
                                "/media/broken.mp3",
                                {.status = 500, .contentType = "text/plain", .body = "down"},
                                AudioPlayer::ErrorCodeRefused,
                                "Le serveur refuse de servir ce média."},
                    FailureCase{"ConnectionRefused",
                                "/live.mp3",
                                {.status = 0},
                                AudioPlayer::ErrorCodeCannotConnect,
                                "Le serveur est injoignable.",
                                Asked::NothingListening},
                    // The server is reached and says nothing: past a short
                    // time-out, and past the one players start with, which
                    // the network source's own time-out would otherwise
                    // end first, saying only that the source failed.
                    FailureCase{"ConnectionTakenAndNeverAnswered",
                                "/live.mp3",
                                {.status = 0},
                                AudioPlayer::ErrorCodeNoAnswer,
                                "Le serveur ne répond pas.",
                                Asked::SilentServer,
                                /*networkTimeout=*/1},
                    FailureCase{"ConnectionTakenAndNeverAnsweredForTheStartingTimeOut",
                                "/live.mp3",
                                {.status = 0},
                                AudioPlayer::ErrorCodeNoAnswer,
                                "Le serveur ne répond pas.",
                                Asked::SilentServer},
                    // It answered (200 audio/mpeg) and sends a byte now and
                    // then, never enough to play: the time-out counts from
                    // the wait's start, not from the last byte.
                    FailureCase{"AnsweredThenTrickling",
                                "/trickle/live.mp3",
                                {.status = 0},
                                AudioPlayer::ErrorCodeTimedOut,
                                "Le serveur ne répond plus.",
                                Asked::TricklingServer,
                                /*networkTimeout=*/1},
                    FailureCase{
                        "WebPage",
                        "/media/page.mp3",
                        {.status = 200, .contentType = "text/html", .body = "<html><body>Not a sound</body></html>"},
                        AudioPlayer::ErrorCodeUnsupported,
                        "Ce média ne peut pas être lu."},
                    FailureCase{"TextServedAsAudio",
                                "/media/notes.mp3",
                                {.status = 200, .contentType = "audio/mpeg", .body = std::string(4000, 'x')},
                                AudioPlayer::ErrorCodeUnsupported,
                                "Ce média ne peut pas être lu."}),
    [](const testing::TestParamInfo<FailureCase>& param) { return param.param.name; });

TEST_F(PlaybinAudioPlayerTest, UnusableAudioSinkFailsThePlayer) {
    const char* saved = std::getenv("KESTREL_AUDIO_SINK");
    std::string previous = saved ? saved : "";
    setenv("KESTREL_AUDIO_SINK", "no-such-sink-element", 1);
    auto player = prepare(media.fileURL());
    setenv("KESTREL_AUDIO_SINK", previous.c_str(), 1);
    ASSERT_TRUE(runUntil([&] { return player->status() == AudioPlayerStatus::Failed; }, kTimeout));
    EXPECT_NE(player->error(), nullptr);
}

TEST_F(PlaybinAudioPlayerTest, EndlessStreamBecomesReadyPlaysAndHangsUpWhenDropped) {
    auto player = prepare(media.streamURL());
    ASSERT_TRUE(runUntil([&] { return isReady(player); }, kTimeout));
    EXPECT_FALSE(player->duration().has_value());

    player->play();
    // Past the length of the repeated bytes: the stream goes on.
    ASSERT_TRUE(runUntil([&] { return player->currentTime() > kToneDuration + 0.2; }, kTimeout));
    EXPECT_EQ(endsOf(player), 0);

    player->drop();
    ASSERT_TRUE(runUntil([&] { return media.openStreams() == 0; }, kTimeout));
    EXPECT_EQ(media.streamsOpened(), 1);
    EXPECT_EQ(statusesOf(0), std::vector{AudioPlayerStatus::ReadyToPlay});
}

TEST_F(PlaybinAudioPlayerTest, DroppedPlayerReportsNothingMore) {
    auto dropped = prepare(media.fileURL());
    auto witness = prepare(media.fileURL());
    dropped->play();
    dropped->drop();
    dropped->play();  // no effect, no crash

    // The witness goes through everything the dropped player would have.
    witness->play();
    ASSERT_TRUE(runUntil([&] { return endsOf(witness) == 1; }, kTimeout));
    EXPECT_TRUE(statusesOf(0).empty());
    EXPECT_EQ(dropped->status(), AudioPlayerStatus::Unknown);
    EXPECT_EQ(endsOf(dropped), 0);
}

// A player may be let go of at any point of its connection (a listener
// switching stations quickly): while the server holds its answer back, in
// the instant the answer goes out, while the stream's type is found and its
// decoder set up, once ready, at once. None of that may bring the program
// down, and every player let go of hangs up.
TEST_F(PlaybinAudioPlayerTest, PlayersLetGoOfAtAnyPointOfTheirConnectionHangUp) {
    using Clock = std::chrono::steady_clock;
    media.setAnswerDelay(10);
    // Waits (busy, to the microsecond) until `reached` holds, at most kTimeout.
    auto waitFor = [](const std::function<bool()>& reached) {
        auto deadline = Clock::now() + std::chrono::duration<double>(kTimeout);
        while (!reached() && Clock::now() < deadline) std::this_thread::yield();
        return reached();
    };
    enum class Point { WhileHeld, AsTheAnswerGoesOut, WhileItPrepares, WhenReady, AtOnce };
    struct Case {
        Point point;
        int count;
        // After the answer went out: the i-th player is let go of i steps later.
        std::chrono::microseconds step{0};
    };
    int made = 0;
    for (const Case& c : {Case{Point::WhileHeld, 2}, Case{Point::AsTheAnswerGoesOut, 48, std::chrono::microseconds(25)},
                          Case{Point::WhileItPrepares, 12, std::chrono::microseconds(5000)}, Case{Point::WhenReady, 2},
                          Case{Point::AtOnce, 4}}) {
        for (int i = 0; i < c.count; ++i, ++made) {
            SCOPED_TRACE(testing::Message() << "player " << made);
            int opened = media.streamsOpened();
            int answered = media.answersSent();
            auto player = AudioPlayer::playerWithURL(*core::URL::parse(media.heldStreamURL()));
            if (i % 2) player->play();  // a player asked to play is let go of alike
            switch (c.point) {
                case Point::WhileHeld:
                    ASSERT_TRUE(waitFor([&] { return media.streamsOpened() > opened; }));
                    break;
                case Point::AsTheAnswerGoesOut:
                case Point::WhileItPrepares: {
                    ASSERT_TRUE(waitFor([&] { return media.answersSent() > answered; }));
                    auto at = Clock::now() + c.step * i;
                    while (Clock::now() < at) std::this_thread::yield();
                    break;
                }
                case Point::WhenReady:
                    ASSERT_TRUE(runUntil(
                        [&] { return isReady(player) || player->status() == AudioPlayerStatus::Failed; }, kTimeout));
                    break;
                case Point::AtOnce:
                    break;
            }
            player->drop();
            // It hangs up (one let go of at once may not have called yet).
            ASSERT_TRUE(runUntil([&] { return media.openStreams() == 0; }, kTimeout));
        }
    }
    // Those still waiting for their answer end by themselves once it came.
    EXPECT_TRUE(media::finishDroppedPlayers(kTimeout));
    ASSERT_TRUE(runUntil([&] { return media.openStreams() == 0; }, kTimeout));
}

// A fakesink that refuses to leave the paused state (its change to ready
// fails) as many times as `refusals` says, then obeys; it counts its
// instances freed in the null state and out of it.
struct RefusingSink {
    static constexpr const char* kName = "kestreltestrefusingsink";
    static inline std::atomic<int> refusals{0};
    static inline std::atomic<int> freedInNull{0};
    static inline std::atomic<int> freedOutOfNull{0};
    static inline GstElementClass* parent = nullptr;
    static int freed() { return freedInNull + freedOutOfNull; }

    static GstStateChangeReturn changeState(GstElement* element, GstStateChange transition) {
        if (transition == GST_STATE_CHANGE_PAUSED_TO_READY) {
            int left = refusals.load();
            while (left > 0 && !refusals.compare_exchange_weak(left, left - 1)) {}
            if (left > 0) return GST_STATE_CHANGE_FAILURE;
        }
        return parent->change_state(element, transition);
    }
    static void finalize(GObject* object) {
        ++(GST_STATE(object) == GST_STATE_NULL ? freedInNull : freedOutOfNull);
        G_OBJECT_CLASS(parent)->finalize(object);
    }
    static void classInit(gpointer klass, gpointer) {
        parent = GST_ELEMENT_CLASS(g_type_class_peek_parent(klass));
        GST_ELEMENT_CLASS(klass)->change_state = &changeState;
        G_OBJECT_CLASS(klass)->finalize = &finalize;
    }
    // Registers the element in this process, once; answers whether it is.
    static bool registered() {
        static const bool done = [] {
            if (!gst_init_check(nullptr, nullptr, nullptr)) return false;
            GstElementFactory* factory = gst_element_factory_find("fakesink");
            if (!factory) return false;
            auto* loaded = GST_ELEMENT_FACTORY(gst_plugin_feature_load(GST_PLUGIN_FEATURE(factory)));
            gst_object_unref(factory);
            if (!loaded) return false;
            GType fakesink = gst_element_factory_get_element_type(loaded);
            gst_object_unref(loaded);
            GTypeQuery query;
            g_type_query(fakesink, &query);
            GTypeInfo info{};
            info.class_size = static_cast<guint16>(query.class_size);
            info.class_init = &classInit;
            info.instance_size = static_cast<guint16>(query.instance_size);
            GType type = g_type_register_static(fakesink, "KestrelTestRefusingSink", &info, GTypeFlags(0));
            return gst_element_register(nullptr, kName, GST_RANK_NONE, type) == TRUE;
        }();
        return done;
    }
};

// A prepared player whose sink refuses to leave the paused state `refusals`
// times when stopped.
core::Ref<AudioPlayer> preparedWithRefusingSink(const std::string& url, int refusals) {
    const std::string sink = std::getenv("KESTREL_AUDIO_SINK");
    setenv("KESTREL_AUDIO_SINK", (std::string(RefusingSink::kName) + " sync=true").c_str(), 1);
    auto player = AudioPlayer::playerWithURL(*core::URL::parse(url));
    setenv("KESTREL_AUDIO_SINK", sink.c_str(), 1);
    if (!runUntil([&] { return player->status() == AudioPlayerStatus::ReadyToPlay; }, kTimeout)) return player;
    RefusingSink::refusals = refusals;
    return player;
}

// A pipeline that does not reach the null state when it is set there (its
// sink refuses, once) is said so in the log, with the state it stayed in,
// and set there once more: it gets there and is freed in null.
TEST_F(PlaybinAudioPlayerTest, APipelineThatStaysOutOfNullWhenStoppedIsLoggedAndSetAgain) {
    ASSERT_TRUE(RefusingSink::registered());
    int freed = RefusingSink::freed();
    auto player = preparedWithRefusingSink(server.url(kTonePath), 1);
    ASSERT_TRUE(isReady(player));
    testsupport::LogCapture log;
    player->drop();
    player.reset();
    EXPECT_TRUE(log.contains("stayed PAUSED (FAILURE) when set to null: setting it again")) << log.text();
    EXPECT_EQ(RefusingSink::refusals, 0);
    ASSERT_TRUE(runUntil([&] { return RefusingSink::freed() > freed; }, kTimeout));
    EXPECT_EQ(RefusingSink::freedOutOfNull, 0);
    EXPECT_EQ(log.count("when set to null again"), 0u) << log.text();
}

// One that stays out of null the second time too is kept, never freed
// there (GStreamer would free elements its streaming threads still use),
// said so once; the end of the program sets it to null once more.
TEST_F(PlaybinAudioPlayerTest, APipelineThatStaysOutOfNullAgainIsKeptNotFreed) {
    ASSERT_TRUE(RefusingSink::registered());
    int freed = RefusingSink::freed();
    auto player = preparedWithRefusingSink(server.url(kTonePath), 2);
    ASSERT_TRUE(isReady(player));
    testsupport::LogCapture log;
    player->drop();
    player.reset();
    EXPECT_EQ(log.count("stayed PAUSED (FAILURE) when set to null again: kept, never freed out of null"), 1u)
        << log.text();
    EXPECT_EQ(RefusingSink::freed(), freed);
    EXPECT_TRUE(media::finishDroppedPlayers(kTimeout)) << log.text();
    ASSERT_TRUE(runUntil([&] { return RefusingSink::freed() > freed; }, kTimeout));
    EXPECT_EQ(RefusingSink::freedOutOfNull, 0);
}

// At the program's end, a player let go of whose server never answers is
// stopped once the time given has passed: no thread of it is left.
TEST_F(PlaybinAudioPlayerTest, AtTheEndPlayersStillWaitingForAnAnswerAreStoppedWithinTheLimit) {
    media.setAnswerDelay(600 * 1000);  // held until the server stops
    auto player = AudioPlayer::playerWithURL(*core::URL::parse(media.heldStreamURL()));
    ASSERT_TRUE(runUntil([&] { return media.streamsOpened() == 1; }, kTimeout));
    player->drop();
    EXPECT_FALSE(media::finishDroppedPlayers(0.2));
    EXPECT_TRUE(media::finishDroppedPlayers(0)) << "none is left";
}

// A player let go of while its server holds the answer keeps its pipeline
// until the network source gives up by itself, however long the time-out
// that source was given: the limit it is kept for lies past that time-out
// (a player's of 16 s gives its source 21 s, past any fixed limit of 20 s),
// and it is never stopped first, as its request may be failing (a player's
// of 10 s leaves its source the 15 s it has, which the test waits out).
TEST_F(PlaybinAudioPlayerTest, APlayerLetGoOfWaitsForItsSourcesOwnTimeOutHoweverLong) {
    using media::PlaybinAudioPlayer;
    media.setAnswerDelay(600 * 1000);  // held until the server stops
    struct Case {
        double playerTimeout;
        const char* kept;  // as the let-go's log line says it
        bool waitedOut;    // else stopped at once, as at the program's end
    };
    for (const Case& c : {Case{16, "26 s at the most", false}, Case{10, "20 s at the most", true}}) {
        SCOPED_TRACE(c.kept);
        testsupport::LogCapture log;
        int opened = media.streamsOpened();
        PlaybinAudioPlayer::setDefaultNetworkTimeout(c.playerTimeout);
        auto player = AudioPlayer::playerWithURL(*core::URL::parse(media.heldStreamURL()));
        PlaybinAudioPlayer::setDefaultNetworkTimeout(PlaybinAudioPlayer::DefaultNetworkTimeout);
        ASSERT_TRUE(runUntil([&] { return media.streamsOpened() == opened + 1; }, kTimeout));
        player->drop();
        EXPECT_TRUE(log.contains(std::string("until its request ends: ") + c.kept)) << log.text();
        if (!c.waitedOut) {
            EXPECT_FALSE(media::finishDroppedPlayers(0));
            continue;
        }
        EXPECT_TRUE(media::finishDroppedPlayers(kTimeout)) << log.text();
        EXPECT_EQ(log.count("stopped"), 0u) << log.text();
    }
}

// A player whose server answered and then trickles fails once the network
// time-out has passed, asked to play or not; let go of, its pipeline, which
// still prepares, hangs up without waiting out its source's time-out, and
// the end's log does not say it waits for its server's answer.
TEST_F(PlaybinAudioPlayerTest, APlayerOfATricklingServerFailsAndHangsUp) {
    testsupport::LogCapture log;
    std::vector<core::Ref<AudioPlayer>> players;
    for (bool asked : {false, true}) {
        auto player = prepare(media.trickleURL());
        static_cast<media::PlaybinAudioPlayer&>(*player).setNetworkTimeout(1);
        if (asked) player->play();
        players.push_back(player);
    }
    for (auto& player : players) {
        ASSERT_TRUE(runUntil([&] { return player->status() == AudioPlayerStatus::Failed; }, kTimeout));
        EXPECT_EQ(player->error()->code(), AudioPlayer::ErrorCodeTimedOut);
        EXPECT_FALSE(player->isWaitingForData());
        player->drop();
    }
    // Within the time the network source was given (15 s): it is not waited out.
    EXPECT_TRUE(runUntil([&] { return media.openTrickles() == 0; }, 10)) << log.text();
    EXPECT_TRUE(media::finishDroppedPlayers(kTimeout)) << log.text();
    EXPECT_FALSE(log.contains("answer at the end")) << log.text();
    EXPECT_TRUE(log.contains("too little data to play")) << log.text();
}

// At the program's end, a player let go of while it prepares, its server
// trickling, is not said to wait for its server's answer.
TEST_F(PlaybinAudioPlayerTest, AtTheEndAPlayerThatStillPreparesIsNotSaidToWaitForAnAnswer) {
    auto player = prepare(media.trickleURL());
    // Past the answer: its bytes come.
    ASSERT_TRUE(runUntil([&] { return media.trickledBytes() >= 3; }, kTimeout));
    player->drop();
    testsupport::LogCapture log;
    media::finishDroppedPlayers(0);
    EXPECT_FALSE(log.contains("server's answer")) << log.text();
}

// The network time-out a program reads from its setting: seconds, else the
// default (a text that is no positive number is logged).
TEST(PlaybinAudioPlayerNetworkTimeout, TheSettingNamesSecondsElseTheDefault) {
    using media::PlaybinAudioPlayer;
    struct Case {
        const char* setting;
        double seconds;
    };
    for (const Case& c :
         {Case{nullptr, PlaybinAudioPlayer::DefaultNetworkTimeout}, Case{"", PlaybinAudioPlayer::DefaultNetworkTimeout},
          Case{"1.5", 1.5}, Case{"60", 60}, Case{"abc", PlaybinAudioPlayer::DefaultNetworkTimeout},
          Case{"2s", PlaybinAudioPlayer::DefaultNetworkTimeout}, Case{"0", PlaybinAudioPlayer::DefaultNetworkTimeout},
          Case{"-3", PlaybinAudioPlayer::DefaultNetworkTimeout},
          Case{"inf", PlaybinAudioPlayer::DefaultNetworkTimeout}}) {
        SCOPED_TRACE(c.setting ? c.setting : "(unset)");
        EXPECT_EQ(PlaybinAudioPlayer::networkTimeoutFromSetting(c.setting), c.seconds);
    }
}

// A player starts with the time-out set for the players made from then on
// and keeps its own; a time-out that is no positive number changes nothing.
TEST_F(PlaybinAudioPlayerTest, EachPlayerHasTheNetworkTimeoutSetForNewPlayersAndItsOwn) {
    using media::PlaybinAudioPlayer;
    const std::string url = media.fileURL();
    PlaybinAudioPlayer::setDefaultNetworkTimeout(2.5);
    auto first = PlaybinAudioPlayer::create(*core::URL::parse(url));
    PlaybinAudioPlayer::setDefaultNetworkTimeout(-1);
    EXPECT_EQ(PlaybinAudioPlayer::defaultNetworkTimeout(), 2.5);
    PlaybinAudioPlayer::setDefaultNetworkTimeout(PlaybinAudioPlayer::DefaultNetworkTimeout);
    auto second = PlaybinAudioPlayer::create(*core::URL::parse(url));
    EXPECT_EQ(first->networkTimeout(), 2.5);
    EXPECT_EQ(second->networkTimeout(), PlaybinAudioPlayer::DefaultNetworkTimeout);
    first->setNetworkTimeout(0.75);
    second->setNetworkTimeout(0);
    EXPECT_EQ(first->networkTimeout(), 0.75);
    EXPECT_EQ(second->networkTimeout(), PlaybinAudioPlayer::DefaultNetworkTimeout);
}

}  // namespace
