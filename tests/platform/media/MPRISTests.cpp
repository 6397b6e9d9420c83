// The MPRIS publisher on a session bus of the test's own: a dbus-daemon
// started for this suite (its address handed to the service and to
// playerctl), so that the tests never touch the desktop's bus. Skipped, with
// the reason, when no daemon or no playerctl can run.

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/files/Paths.h"
#include "platform/media/AudioPlayer.h"
#include "platform/media/MPRISService.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/testing/HeadlessHost.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/core/Window.h"
#include "tests/platform/media/MediaServer.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RunLoopDrivers.h"

namespace {

using Center = media::NowPlayingInfoCenter;
using testsupport::runUntil;

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    return text;
}

// The player screen as the toolkit sees it: the first responder, writing
// down the remote-control events that reach it.
class RemoteReceiver : public ui::ViewController {
    CORE_OBJECT(RemoteReceiver)
public:
    std::vector<int> events;
    bool canBecomeFirstResponder() const override { return true; }
    void remoteControlReceivedWithEvent(const ui::Event& event) override {
        events.push_back(static_cast<int>(event.subtype));
    }
};
CORE_DEFINE_CLASS(RemoteReceiver, ui::ViewController)

class MPRISTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        gchar* out = nullptr;
        gchar* err = nullptr;
        GError* error = nullptr;
        gint status = 0;
        const gchar* argv[] = {"dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1", nullptr};
        if (!g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out,
                          &err, &status, &error)) {
            skipReason() = std::string("no D-Bus daemon can start: ") + error->message;
            g_clear_error(&error);
            return;
        }
        std::string text = out != nullptr ? out : "";
        std::string errText = err != nullptr ? err : "";
        g_free(out);
        g_free(err);
        auto newline = text.find('\n');
        if (status != 0 || newline == std::string::npos) {
            skipReason() = "no D-Bus daemon can start: " + trimmed(errText);
            return;
        }
        address() = text.substr(0, newline);
        daemonPID() = std::atoi(text.c_str() + newline + 1);
        gchar* playerctl = g_find_program_in_path("playerctl");
        if (playerctl == nullptr) skipReason() = "playerctl is not installed (scripts/install-deps.sh installs it)";
        g_free(playerctl);
    }
    static void TearDownTestSuite() {
        if (daemonPID() > 0) kill(daemonPID(), SIGTERM);  // the daemon this suite started
        daemonPID() = 0;
    }
    static std::string& skipReason() {
        static std::string reason;
        return reason;
    }
    static std::string& address() {
        static std::string text;
        return text;
    }
    static int& daemonPID() {
        static int pid = 0;
        return pid;
    }

    void SetUp() override {
        if (!skipReason().empty()) GTEST_SKIP() << skipReason();
        Center::defaultCenter()->setNowPlayingInfo({});
        Center::defaultCenter()->setPlaybackState(Center::PlaybackState::Stopped);
        service = media::MPRISService::create();
        ASSERT_TRUE(service->start(address()));
        ASSERT_TRUE(runUntil([&] { return service->ownsBusName(); }));
    }
    void TearDown() override {
        if (service) service->stop();
        Center::defaultCenter()->setNowPlayingInfo({});
        Center::defaultCenter()->setPlaybackState(Center::PlaybackState::Stopped);
        if (const auto& player = Center::defaultCenter()->player()) player->drop();
        Center::defaultCenter()->setPlayer(nullptr);
    }

    // A property of the published object, as gdbus prints it ("(<true>,)").
    std::optional<std::string> property(const char* interface, const char* name) {
        return run({"gdbus", "call", "--session", "--dest", media::MPRISService::BusName, "--object-path",
                    "/org/mpris/MediaPlayer2", "--method", "org.freedesktop.DBus.Properties.Get", interface, name});
    }

    // Runs a command against the suite's bus while the run loop turns (the
    // service answers on it); its standard output, or nullopt when it failed.
    std::optional<std::string> run(std::vector<std::string> arguments) {
        GSubprocessLauncher* launcher =
            g_subprocess_launcher_new(static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE));
        g_subprocess_launcher_setenv(launcher, "DBUS_SESSION_BUS_ADDRESS", address().c_str(), TRUE);
        std::vector<const gchar*> argv;
        for (const auto& argument : arguments) argv.push_back(argument.c_str());
        argv.push_back(nullptr);
        GError* error = nullptr;
        GSubprocess* process = g_subprocess_launcher_spawnv(launcher, argv.data(), &error);
        g_object_unref(launcher);
        if (process == nullptr) {
            ADD_FAILURE() << error->message;
            g_clear_error(&error);
            return std::nullopt;
        }
        struct Result {
            bool done = false;
            bool ok = false;
            std::string out;
        } result;
        g_subprocess_communicate_utf8_async(
            process, nullptr, nullptr,
            [](GObject* source, GAsyncResult* async, gpointer data) {
                auto* r = static_cast<Result*>(data);
                gchar* out = nullptr;
                r->ok = g_subprocess_communicate_utf8_finish(G_SUBPROCESS(source), async, &out, nullptr, nullptr) &&
                        g_subprocess_get_successful(G_SUBPROCESS(source));
                r->out = out != nullptr ? out : "";
                g_free(out);
                r->done = true;
            },
            &result);
        bool finished = runUntil([&] { return result.done; }, 20);
        if (!finished) g_subprocess_force_exit(process);
        runUntil([&] { return result.done; }, 5);
        g_object_unref(process);
        if (!finished || !result.ok) return std::nullopt;
        return trimmed(result.out);
    }

    core::Ref<media::MPRISService> service;
};

TEST_F(MPRISTest, PlayerctlReadsTheNowPlayingInformationAndTheStatus) {
    EXPECT_EQ(run({"playerctl", "-p", "kestrel", "status"}), "Stopped");
    Center::defaultCenter()->setNowPlayingInfo(
        core::Dictionary{{Center::TitleKey, "Harbour Lights"},
                         {Center::ArtistKey, "The Tern Quartet"},
                         {Center::ArtworkURLKey, "http://127.0.0.1:8642/media/cover-5001.png"},
                         {Center::PlaybackDurationKey, 250}});
    Center::defaultCenter()->setPlaybackState(Center::PlaybackState::Playing);

    EXPECT_EQ(run({"playerctl", "-p", "kestrel", "metadata", "title"}), "Harbour Lights");
    EXPECT_EQ(
        run({"playerctl", "-p", "kestrel", "metadata", "--format", "{{artist}}|{{mpris:artUrl}}|{{mpris:length}}"}),
        "The Tern Quartet|http://127.0.0.1:8642/media/cover-5001.png|250000000");
    EXPECT_EQ(run({"playerctl", "-p", "kestrel", "status"}), "Playing");
    Center::defaultCenter()->setPlaybackState(Center::PlaybackState::Paused);
    EXPECT_EQ(run({"playerctl", "-p", "kestrel", "status"}), "Paused");

    // A live stream has no length; an empty title is not shown.
    Center::defaultCenter()->setNowPlayingInfo(core::Dictionary{{Center::TitleKey, ""}, {Center::ArtistKey, "X"}});
    EXPECT_EQ(run({"playerctl", "-p", "kestrel", "metadata", "--format", "[{{title}}]|{{mpris:length}}"}), "[]|");

    EXPECT_EQ(run({"gdbus", "call", "--session", "--dest", media::MPRISService::BusName, "--object-path",
                   "/org/mpris/MediaPlayer2", "--method", "org.freedesktop.DBus.Properties.Get",
                   "org.mpris.MediaPlayer2", "Identity"}),
              "(<'Kestrel Radio'>,)");
}

TEST_F(MPRISTest, PlayPausePlayAndStopReachTheFirstResponderAsRemoteControlEvents) {
    ui::HeadlessHost host;
    auto receiver = std::make_shared<RemoteReceiver>();
    auto window = host.makeWindow(receiver);
    ASSERT_TRUE(receiver->becomeFirstResponder());
    ui::Application::sharedApplication()->beginReceivingRemoteControlEvents();
    std::vector<int> handed;
    service->setRemoteControlHandler([&](int subtype) {
        handed.push_back(subtype);
        ui::Application::sharedApplication()->sendRemoteControlEvent(static_cast<ui::EventSubtype>(subtype));
    });

    for (const char* command : {"play-pause", "play", "pause", "stop"}) {
        std::size_t before = handed.size();
        ASSERT_TRUE(run({"playerctl", "-p", "kestrel", command}).has_value()) << command;
        ASSERT_TRUE(runUntil([&] { return handed.size() > before; })) << command;
    }
    EXPECT_EQ(handed, (std::vector<int>{103, 100, 101, 102}));
    EXPECT_EQ(receiver->events, (std::vector<int>{103, 100, 101, 102}));
}

TEST_F(MPRISTest, AnswersItsDesktopEntryAndRaisesTheWindowThroughItsHandler) {
    EXPECT_EQ(property("org.mpris.MediaPlayer2", "DesktopEntry"), "(<'kestrel-radio'>,)");
    EXPECT_EQ(property("org.mpris.MediaPlayer2", "CanRaise"), "(<false>,)");

    int raises = 0;
    service->setRaiseHandler([&] { ++raises; });
    EXPECT_EQ(property("org.mpris.MediaPlayer2", "CanRaise"), "(<true>,)");
    ASSERT_TRUE(run({"gdbus", "call", "--session", "--dest", media::MPRISService::BusName, "--object-path",
                     "/org/mpris/MediaPlayer2", "--method", "org.mpris.MediaPlayer2.Raise"})
                    .has_value());
    ASSERT_TRUE(runUntil([&] { return raises == 1; }));
}

// An episode (a file with a length) played by a real player: its position
// and length show, the desktop seeks it, and every seek, the application's
// own included, is announced with Seeked. A live stream cannot be sought.
TEST_F(MPRISTest, AnEpisodeShowsItsPositionAndLengthIsSoughtAndEverySeekIsAnnounced) {
    setenv("GST_REGISTRY", KESTREL_GST_REGISTRY, 0);
    setenv("KESTREL_AUDIO_SINK", "fakesink sync=true", 0);
    auto fixture = [](const char* path) {
        return core::Paths::readFile(testsupport::FixtureServer::fixturesDirectory() + path).value_or("");
    };
    testsupport::MediaServer media{fixture("/media/tone.mp3"), fixture("/media/tone-frames.mp3")};
    ASSERT_TRUE(media.isListening());

    // The Seeked signals, heard on a connection of the test's own.
    GDBusConnection* listener = g_dbus_connection_new_for_address_sync(
        address().c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    ASSERT_NE(listener, nullptr);
    std::vector<gint64> seeked;
    guint subscription = g_dbus_connection_signal_subscribe(
        listener, nullptr, "org.mpris.MediaPlayer2.Player", "Seeked", "/org/mpris/MediaPlayer2", nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
           gpointer data) {
            gint64 position = 0;
            g_variant_get(parameters, "(x)", &position);
            static_cast<std::vector<gint64>*>(data)->push_back(position);
        },
        &seeked, nullptr);

    auto player = media::AudioPlayer::playerWithURL(*core::URL::parse(media.fileURL()));
    Center::defaultCenter()->setNowPlayingInfo(
        core::Dictionary{{Center::TitleKey, "Épisode 7"}, {Center::AlbumTitleKey, "Les matinales"}});
    Center::defaultCenter()->setPlayer(player);
    ASSERT_TRUE(runUntil([&] { return player->status() == media::AudioPlayerStatus::ReadyToPlay; }));

    EXPECT_EQ(property("org.mpris.MediaPlayer2.Player", "CanSeek"), "(<true>,)");
    // The length is the player's, the information giving none.
    auto length = run({"playerctl", "-p", "kestrel", "metadata", "mpris:length"});
    ASSERT_TRUE(length.has_value());
    EXPECT_NEAR(std::atof(length->c_str()), 1.5e6, 2e5);

    // The desktop's absolute and relative seeks, then the application's own.
    // The Position property as asked by a client ("(<int64 1000000>,)"), in seconds.
    auto position = [&] {
        std::string answer = property("org.mpris.MediaPlayer2.Player", "Position").value_or("");
        auto number = answer.find("int64 ");
        return number == std::string::npos ? -1.0 : std::atof(answer.c_str() + number + 6) / 1e6;
    };
    ASSERT_TRUE(run({"playerctl", "-p", "kestrel", "position", "1"}).has_value());
    ASSERT_TRUE(runUntil([&] { return seeked.size() == 1; }));
    EXPECT_NEAR(seeked[0] / 1e6, 1.0, 0.15);
    EXPECT_NEAR(position(), 1.0, 0.15);
    ASSERT_TRUE(run({"playerctl", "-p", "kestrel", "position", "0.5-"}).has_value());
    ASSERT_TRUE(runUntil([&] { return seeked.size() == 2; }));
    EXPECT_NEAR(seeked[1] / 1e6, 0.5, 0.15);
    player->seekToTime(0.25);
    ASSERT_TRUE(runUntil([&] { return seeked.size() == 3; }));
    EXPECT_NEAR(seeked[2] / 1e6, 0.25, 0.15);
    EXPECT_NEAR(position(), 0.25, 0.15);

    // A live stream: no length, no position, no seeking.
    auto stream = media::AudioPlayer::playerWithURL(*core::URL::parse(media.streamURL()));
    Center::defaultCenter()->setPlayer(stream);
    player->drop();
    ASSERT_TRUE(runUntil([&] { return stream->status() == media::AudioPlayerStatus::ReadyToPlay; }));
    EXPECT_EQ(property("org.mpris.MediaPlayer2.Player", "CanSeek"), "(<false>,)");
    EXPECT_EQ(property("org.mpris.MediaPlayer2.Player", "Position"), "(<int64 0>,)");
    EXPECT_EQ(run({"playerctl", "-p", "kestrel", "metadata", "--format", "[{{mpris:length}}]"}), "[]");

    g_dbus_connection_signal_unsubscribe(listener, subscription);
    g_object_unref(listener);
}

TEST(MPRISWithoutBus, IsOneLogLineAndNoFailure) {
    testsupport::LogCapture log;
    auto service = media::MPRISService::create();
    EXPECT_FALSE(service->start("unix:path=/nonexistent/kestrel-test-bus"));
    EXPECT_FALSE(service->isPublished());
    EXPECT_EQ(log.count("no session bus"), 1u);
    service->stop();  // nothing to leave
}

// With no session bus address and no bus socket in the runtime folder (the
// test's fresh home has none), nothing starts a bus: a dbus-launch on the
// PATH that leaves a mark is never run.
TEST(MPRISWithoutBus, NeverStartsABusOfItsOwn) {
    std::string folder = core::Paths::cachesDirectory() + "/fake-bin";
    ASSERT_EQ(g_mkdir_with_parents(folder.c_str(), 0700), 0);
    std::string mark = folder + "/dbus-launch-ran";
    std::string script = "#!/bin/sh\ntouch '" + mark + "'\nexit 1\n";
    ASSERT_TRUE(g_file_set_contents((folder + "/dbus-launch").c_str(), script.c_str(), -1, nullptr));
    ASSERT_EQ(chmod((folder + "/dbus-launch").c_str(), 0700), 0);

    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    std::optional<std::string> savedAddress = address ? std::optional<std::string>(address) : std::nullopt;
    const char* display = std::getenv("DISPLAY");
    std::optional<std::string> savedDisplay = display ? std::optional<std::string>(display) : std::nullopt;
    std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    // GIO starts a bus only for a program with a display.
    setenv("DISPLAY", ":99", 1);
    setenv("PATH", (folder + ":" + savedPath).c_str(), 1);

    testsupport::LogCapture log;
    auto service = media::MPRISService::create();
    bool started = service->start();

    setenv("PATH", savedPath.c_str(), 1);
    if (savedDisplay)
        setenv("DISPLAY", savedDisplay->c_str(), 1);
    else
        unsetenv("DISPLAY");
    if (savedAddress) setenv("DBUS_SESSION_BUS_ADDRESS", savedAddress->c_str(), 1);
    EXPECT_FALSE(started);
    EXPECT_EQ(log.count("no session bus"), 1u);
    EXPECT_FALSE(g_file_test(mark.c_str(), G_FILE_TEST_EXISTS)) << "dbus-launch was run";
}

TEST(MPRISDeathTest, UseFromAnotherThreadStopsWithTheCheckersMessage) {
    auto service = media::MPRISService::create();
    EXPECT_DEATH(std::thread([&] { service->start("unix:path=/nonexistent/kestrel-test-bus"); }).join(),
                 "used on thread [0-9]+.*, but it belongs to thread [0-9]+");
}

}  // namespace
