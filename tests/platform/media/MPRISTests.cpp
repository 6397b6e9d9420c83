// The MPRIS publisher on a session bus of the test's own: a dbus-daemon
// started for this suite (testsupport::PrivateSessionBus; its address handed
// to the service and to playerctl), so that the tests never touch the
// desktop's bus. Skipped, with the reason, when no daemon or no playerctl
// can run. Its interfaces are checked against the MPRIS standard's,
// written out below member by member.

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <functional>
#include <vector>

#include "platform/core/files/Paths.h"
#include "platform/media/AudioEngine.h"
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
#include "tests/support/PrivateSessionBus.h"
#include "tests/support/RunLoopDrivers.h"

namespace {

using Center = media::NowPlayingInfoCenter;
using testsupport::runUntil;

// The application these tests publish for: a name of its own, as each
// application has (the radio's is kestrel-radio, tested with the radio).
const media::MPRISService::Application kApplication{
    .name = "kestrel-test-player", .identity = "Kestrel Test Player", .desktopEntry = "kestrel-test-player"};
constexpr const char* kPlayer = "kestrel-test-player";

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

// A connection of the test's own to the private bus, hearing one signal of
// the player's object: each signal's parameters go to `heard`, on the main
// loop. It unsubscribes and closes when it goes.
class MPRISSignalListener {
public:
    MPRISSignalListener(const std::string& address, const char* interface, const char* member,
                        const char* firstArgument, std::function<void(GVariant*)> heard)
        : heard_(std::move(heard)) {
        connection_ = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        if (!connection_) return;
        subscription_ =
            g_dbus_connection_signal_subscribe(connection_, nullptr, interface, member, "/org/mpris/MediaPlayer2",
                                               firstArgument, G_DBUS_SIGNAL_FLAGS_NONE, &onSignal, this, nullptr);
    }
    ~MPRISSignalListener() {
        if (!connection_) return;
        g_dbus_connection_signal_unsubscribe(connection_, subscription_);
        g_object_unref(connection_);
    }
    MPRISSignalListener(const MPRISSignalListener&) = delete;
    MPRISSignalListener& operator=(const MPRISSignalListener&) = delete;

    bool isConnected() const { return connection_ != nullptr; }

private:
    static void onSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                         gpointer data) {
        static_cast<MPRISSignalListener*>(data)->heard_(parameters);
    }

    std::function<void(GVariant*)> heard_;
    GDBusConnection* connection_ = nullptr;
    guint subscription_ = 0;
};

class MPRISTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        bus() = std::make_unique<testsupport::PrivateSessionBus>();
        if (!bus()->isRunning()) {
            skipReason() = bus()->failure();
            return;
        }
        gchar* playerctl = g_find_program_in_path("playerctl");
        if (playerctl == nullptr) skipReason() = "playerctl is not installed (scripts/install-deps.sh installs it)";
        g_free(playerctl);
    }
    static void TearDownTestSuite() { bus().reset(); }
    static std::string& skipReason() {
        static std::string reason;
        return reason;
    }
    static std::unique_ptr<testsupport::PrivateSessionBus>& bus() {
        static std::unique_ptr<testsupport::PrivateSessionBus> daemon;
        return daemon;
    }
    static const std::string& address() { return bus()->address(); }

    void SetUp() override {
        if (!skipReason().empty()) GTEST_SKIP() << skipReason();
        Center::defaultCenter()->setNowPlayingInfo({});
        Center::defaultCenter()->setPlaybackState(Center::PlaybackState::Stopped);
        service = media::MPRISService::create(kApplication);
        ASSERT_TRUE(service->start(address()));
        ASSERT_TRUE(runUntil([&] { return service->ownsBusName(); }));
    }
    void TearDown() override {
        if (service) service->stop();
        Center::defaultCenter()->setNowPlayingInfo({});
        Center::defaultCenter()->setPlaybackState(Center::PlaybackState::Stopped);
        if (const auto& player = Center::defaultCenter()->player()) player->drop();
        Center::defaultCenter()->setPlayer(nullptr);
        Center::defaultCenter()->setVolume(1);
        Center::defaultCenter()->setLiveStream(false);
    }

    // A property of the published object, as gdbus prints it ("(<true>,)").
    std::optional<std::string> property(const char* interface, const char* name) {
        return run({"gdbus", "call", "--session", "--dest", service->busName(), "--object-path",
                    "/org/mpris/MediaPlayer2", "--method", "org.freedesktop.DBus.Properties.Get", interface, name});
    }
    // Sets a property as a client does; whether the call succeeded.
    bool setProperty(const char* interface, const char* name, const std::string& value) {
        return run({"gdbus", "call", "--session", "--dest", service->busName(), "--object-path",
                    "/org/mpris/MediaPlayer2", "--method", "org.freedesktop.DBus.Properties.Set", interface, name,
                    value})
            .has_value();
    }

    // Runs a command against the suite's bus while the run loop turns (the
    // service answers on it); its standard output, or nullopt when it failed.
    std::optional<std::string> run(std::vector<std::string> arguments) { return bus()->run(arguments); }

    core::Ref<media::MPRISService> service;
};

TEST_F(MPRISTest, PlayerctlReadsTheNowPlayingInformationAndTheStatus) {
    EXPECT_EQ(run({"playerctl", "-p", kPlayer, "status"}), "Stopped");
    Center::defaultCenter()->setNowPlayingInfo(
        core::Dictionary{{Center::TitleKey, "Harbour Lights"},
                         {Center::ArtistKey, "The Tern Quartet"},
                         {Center::ArtworkURLKey, "http://127.0.0.1:8642/media/cover-5001.png"},
                         {Center::PlaybackDurationKey, 250}});
    Center::defaultCenter()->setPlaybackState(Center::PlaybackState::Playing);

    EXPECT_EQ(run({"playerctl", "-p", kPlayer, "metadata", "title"}), "Harbour Lights");
    EXPECT_EQ(run({"playerctl", "-p", kPlayer, "metadata", "--format", "{{artist}}|{{mpris:artUrl}}|{{mpris:length}}"}),
              "The Tern Quartet|http://127.0.0.1:8642/media/cover-5001.png|250000000");
    EXPECT_EQ(run({"playerctl", "-p", kPlayer, "status"}), "Playing");
    Center::defaultCenter()->setPlaybackState(Center::PlaybackState::Paused);
    EXPECT_EQ(run({"playerctl", "-p", kPlayer, "status"}), "Paused");

    // A live stream has no length; an empty title is not shown.
    Center::defaultCenter()->setNowPlayingInfo(core::Dictionary{{Center::TitleKey, ""}, {Center::ArtistKey, "X"}});
    EXPECT_EQ(run({"playerctl", "-p", kPlayer, "metadata", "--format", "[{{title}}]|{{mpris:length}}"}), "[]|");

    EXPECT_EQ(property("org.mpris.MediaPlayer2", "Identity"), "(<'Kestrel Test Player'>,)");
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
        ASSERT_TRUE(run({"playerctl", "-p", kPlayer, command}).has_value()) << command;
        ASSERT_TRUE(runUntil([&] { return handed.size() > before; })) << command;
    }
    EXPECT_EQ(handed, (std::vector<int>{103, 100, 101, 102}));
    EXPECT_EQ(receiver->events, (std::vector<int>{103, 100, 101, 102}));
}

TEST_F(MPRISTest, AnswersItsDesktopEntryAndRaisesTheWindowThroughItsHandler) {
    EXPECT_EQ(property("org.mpris.MediaPlayer2", "DesktopEntry"), "(<'kestrel-test-player'>,)");
    EXPECT_EQ(property("org.mpris.MediaPlayer2", "CanRaise"), "(<false>,)");

    int raises = 0;
    service->setRaiseHandler([&] { ++raises; });
    EXPECT_EQ(property("org.mpris.MediaPlayer2", "CanRaise"), "(<true>,)");
    ASSERT_TRUE(run({"gdbus", "call", "--session", "--dest", service->busName(), "--object-path",
                     "/org/mpris/MediaPlayer2", "--method", "org.mpris.MediaPlayer2.Raise"})
                    .has_value());
    ASSERT_TRUE(runUntil([&] { return raises == 1; }));
}

// The MPRIS standard's two interfaces, member by member: the methods
// with the signatures of their arguments, the signals, and the properties
// with their types, access and EmitsChangedSignal (the standard's
// annotation; "true" where it gives none). The optional members a player
// may leave out (Fullscreen, CanSetFullscreen, LoopStatus, Shuffle) are
// not listed; DesktopEntry, optional too, is published.
struct InterfaceMember {
    std::string kind;  // "method", "signal" or "property"
    std::string name;
    std::string signature;  // the arguments' types in order, or the property's type
    std::string access;     // "read" or "readwrite" for a property
    std::string emitsChangedSignal;

    bool operator==(const InterfaceMember&) const = default;
};

void PrintTo(const InterfaceMember& m, std::ostream* out) {
    *out << m.kind << " " << m.name << "(" << m.signature << ") " << m.access << " " << m.emitsChangedSignal;
}

std::vector<InterfaceMember> standardMembers(const std::string& interface) {
    auto method = [](const char* name, const char* signature = "") {
        return InterfaceMember{"method", name, signature, "", ""};
    };
    auto property = [](const char* name, const char* type, const char* access = "read", const char* emits = "true") {
        return InterfaceMember{"property", name, type, access, emits};
    };
    if (interface == "org.mpris.MediaPlayer2")
        return {method("Raise"),
                method("Quit"),
                property("CanQuit", "b"),
                property("CanRaise", "b"),
                property("HasTrackList", "b"),
                property("Identity", "s"),
                property("DesktopEntry", "s"),
                property("SupportedUriSchemes", "as"),
                property("SupportedMimeTypes", "as")};
    return {method("Next"),
            method("Previous"),
            method("Pause"),
            method("PlayPause"),
            method("Stop"),
            method("Play"),
            method("Seek", "x"),
            method("SetPosition", "ox"),
            method("OpenUri", "s"),
            InterfaceMember{"signal", "Seeked", "x", "", ""},
            property("PlaybackStatus", "s"),
            property("Rate", "d", "readwrite"),
            property("Metadata", "a{sv}"),
            property("Volume", "d", "readwrite"),
            property("Position", "x", "read", "false"),
            property("MinimumRate", "d"),
            property("MaximumRate", "d"),
            property("CanGoNext", "b"),
            property("CanGoPrevious", "b"),
            property("CanPlay", "b"),
            property("CanPause", "b"),
            property("CanSeek", "b"),
            property("CanControl", "b", "read", "false")};
}

// The members of one interface as the published object introspects.
std::vector<InterfaceMember> publishedMembers(const GDBusInterfaceInfo& info) {
    auto signature = [](GDBusArgInfo** args) {
        std::string text;
        for (GDBusArgInfo** arg = args; arg && *arg; ++arg) text += (*arg)->signature;
        return text;
    };
    std::vector<InterfaceMember> members;
    for (GDBusMethodInfo** m = info.methods; m && *m; ++m)
        members.push_back({"method", (*m)->name, signature((*m)->in_args), "", ""});
    for (GDBusSignalInfo** g = info.signals; g && *g; ++g)
        members.push_back({"signal", (*g)->name, signature((*g)->args), "", ""});
    for (GDBusPropertyInfo** p = info.properties; p && *p; ++p) {
        const gchar* emits =
            g_dbus_annotation_info_lookup((*p)->annotations, "org.freedesktop.DBus.Property.EmitsChangedSignal");
        bool writable = ((*p)->flags & G_DBUS_PROPERTY_INFO_FLAGS_WRITABLE) != 0;
        members.push_back(
            {"property", (*p)->name, (*p)->signature, writable ? "readwrite" : "read", emits ? emits : "true"});
    }
    return members;
}

TEST_F(MPRISTest, PublishesTheMPRISStandardsInterfacesMemberByMember) {
    auto xml = run({"gdbus", "introspect", "--session", "--dest", service->busName(), "--object-path",
                    "/org/mpris/MediaPlayer2", "--xml"});
    ASSERT_TRUE(xml.has_value());
    GError* error = nullptr;
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(xml->c_str(), &error);
    ASSERT_NE(node, nullptr) << error->message;
    for (const char* interface : {"org.mpris.MediaPlayer2", "org.mpris.MediaPlayer2.Player"}) {
        GDBusInterfaceInfo* info = g_dbus_node_info_lookup_interface(node, interface);
        ASSERT_NE(info, nullptr) << interface;
        auto published = publishedMembers(*info);
        auto expected = standardMembers(interface);
        auto byName = [](const InterfaceMember& a, const InterfaceMember& b) {
            return a.kind + a.name < b.kind + b.name;
        };
        std::sort(published.begin(), published.end(), byName);
        std::sort(expected.begin(), expected.end(), byName);
        EXPECT_EQ(published, expected) << interface;
    }
    g_dbus_node_info_unref(node);
}

// Each application publishes under its own name, so two never claim one;
// one without a desktop entry leaves the optional property out.
TEST_F(MPRISTest, EachApplicationHasItsOwnBusName) {
    auto other = media::MPRISService::create({.name = "kestrel-other", .identity = "Other", .desktopEntry = {}});
    ASSERT_TRUE(other->start(address()));
    ASSERT_TRUE(runUntil([&] { return other->ownsBusName(); }));
    EXPECT_TRUE(service->ownsBusName());
    EXPECT_EQ(other->busName(), "org.mpris.MediaPlayer2.kestrel-other");
    auto players = run({"playerctl", "--list-all"});
    ASSERT_TRUE(players.has_value());
    EXPECT_NE(players->find("kestrel-other"), std::string::npos) << *players;
    EXPECT_NE(players->find(kPlayer), std::string::npos) << *players;
    EXPECT_EQ(run({"gdbus", "call", "--session", "--dest", other->busName(), "--object-path", "/org/mpris/MediaPlayer2",
                   "--method", "org.freedesktop.DBus.Properties.Get", "org.mpris.MediaPlayer2", "DesktopEntry"}),
              std::nullopt);
    other->stop();
}

// PlaybackStatus: one change, one signal. A state that flickers and comes
// back (within one turn of the loop, as a player replaced at a play, or
// over a few turns, as a stall of an instant) sends nothing; a state that
// holds is announced once, and a client reads what it was told.
TEST_F(MPRISTest, EachChangeOfStatusIsOneSignalAndAFlickerIsNone) {
    std::vector<std::string> announced;
    MPRISSignalListener listener(address(), "org.freedesktop.DBus.Properties", "PropertiesChanged",
                                 "org.mpris.MediaPlayer2.Player", [&](GVariant* parameters) {
                                     GVariant* changed = g_variant_get_child_value(parameters, 1);
                                     const gchar* status = nullptr;
                                     if (g_variant_lookup(changed, "PlaybackStatus", "&s", &status))
                                         announced.emplace_back(status);
                                     g_variant_unref(changed);
                                 });
    ASSERT_TRUE(listener.isConnected());
    auto* center = Center::defaultCenter().get();
    using State = Center::PlaybackState;

    // A play: the replaced player's stop comes between, in the same turn.
    center->setPlaybackState(State::Playing);
    center->setPlaybackState(State::Stopped);
    center->setPlaybackState(State::Playing);
    ASSERT_TRUE(runUntil([&] { return !announced.empty(); }));
    EXPECT_EQ(announced, std::vector<std::string>{"Playing"});
    EXPECT_EQ(run({"playerctl", "-p", kPlayer, "status"}), "Playing");

    // A stall of an instant, over a few turns; the same state again.
    center->setPlaybackState(State::Stopped);
    testsupport::drainMainLoop();
    center->setPlaybackState(State::Playing);
    testsupport::drainMainLoop();
    center->setPlaybackState(State::Playing);
    // Then a pause that holds, and the stop that ends.
    center->setPlaybackState(State::Paused);
    ASSERT_TRUE(runUntil([&] { return announced.size() >= 2; }));
    center->setPlaybackState(State::Stopped);
    ASSERT_TRUE(runUntil([&] { return announced.size() >= 3; }));
    EXPECT_EQ(announced, (std::vector<std::string>{"Playing", "Paused", "Stopped"}));
}

// A live stream is stopped, never paused: CanPause is false while one is
// what plays (the desktop then offers Stop), true again for an episode, and
// each change is announced: playerctl then refuses to pause it and stops it.
// Pause and PlayPause sent all the same (media keys send them whatever
// CanPause says) still reach the application, which stops the stream.
TEST_F(MPRISTest, ALiveStreamCannotBePausedSoTheDesktopOffersStop) {
    std::vector<bool> announced;
    MPRISSignalListener listener(address(), "org.freedesktop.DBus.Properties", "PropertiesChanged",
                                 "org.mpris.MediaPlayer2.Player", [&](GVariant* parameters) {
                                     GVariant* changed = g_variant_get_child_value(parameters, 1);
                                     gboolean canPause = FALSE;
                                     if (g_variant_lookup(changed, "CanPause", "b", &canPause))
                                         announced.push_back(canPause);
                                     g_variant_unref(changed);
                                 });
    ASSERT_TRUE(listener.isConnected());
    std::vector<int> handed;
    service->setRemoteControlHandler([&](int subtype) { handed.push_back(subtype); });
    EXPECT_EQ(property("org.mpris.MediaPlayer2.Player", "CanPause"), "(<true>,)");

    Center::defaultCenter()->setLiveStream(true);
    Center::defaultCenter()->setPlaybackState(Center::PlaybackState::Playing);
    ASSERT_TRUE(runUntil([&] { return announced.size() == 1; }));
    EXPECT_FALSE(announced[0]);
    EXPECT_EQ(property("org.mpris.MediaPlayer2.Player", "CanPause"), "(<false>,)");
    EXPECT_EQ(property("org.mpris.MediaPlayer2.Player", "CanPlay"), "(<true>,)");
    EXPECT_FALSE(run({"playerctl", "-p", kPlayer, "pause"}).has_value()) << "playerctl pauses a live stream";
    ASSERT_TRUE(run({"playerctl", "-p", kPlayer, "stop"}).has_value());
    ASSERT_TRUE(runUntil([&] { return handed.size() == 1; }));
    for (const char* method : {"Pause", "PlayPause"}) {
        std::size_t before = handed.size();
        ASSERT_TRUE(run({"gdbus", "call", "--session", "--dest", service->busName(), "--object-path",
                         "/org/mpris/MediaPlayer2", "--method", std::string("org.mpris.MediaPlayer2.Player.") + method})
                        .has_value())
            << method;
        ASSERT_TRUE(runUntil([&] { return handed.size() > before; })) << method;
    }
    EXPECT_EQ(handed, (std::vector<int>{102, 101, 103}));

    Center::defaultCenter()->setLiveStream(false);
    ASSERT_TRUE(runUntil([&] { return announced.size() == 2; }));
    EXPECT_TRUE(announced[1]);
    EXPECT_EQ(property("org.mpris.MediaPlayer2.Player", "CanPause"), "(<true>,)");
}

// A live stream has no length, whatever the information gives (a
// programme's length, while Position stays 0 and CanSeek false: a desktop
// would draw a bar that never moves); back to an episode, its length shows
// again, and each change is announced with the metadata.
TEST_F(MPRISTest, ALiveStreamShowsNoLength) {
    std::vector<std::string> lengths;  // of each Metadata announced, "" for none
    MPRISSignalListener listener(address(), "org.freedesktop.DBus.Properties", "PropertiesChanged",
                                 "org.mpris.MediaPlayer2.Player", [&](GVariant* parameters) {
                                     GVariant* changed = g_variant_get_child_value(parameters, 1);
                                     if (GVariant* metadata = g_variant_lookup_value(changed, "Metadata", nullptr)) {
                                         gint64 length = 0;
                                         lengths.push_back(g_variant_lookup(metadata, "mpris:length", "x", &length)
                                                               ? std::to_string(length)
                                                               : "");
                                         g_variant_unref(metadata);
                                     }
                                     g_variant_unref(changed);
                                 });
    ASSERT_TRUE(listener.isConnected());
    Center::defaultCenter()->setLiveStream(true);
    Center::defaultCenter()->setNowPlayingInfo(
        core::Dictionary{{Center::TitleKey, "Le journal"}, {Center::PlaybackDurationKey, 61}});
    ASSERT_TRUE(runUntil([&] { return lengths.size() == 2; }));
    EXPECT_EQ(lengths.back(), "");
    EXPECT_EQ(run({"playerctl", "-p", kPlayer, "metadata", "--format", "{{title}}|{{mpris:length}}"}), "Le journal|");

    Center::defaultCenter()->setLiveStream(false);
    ASSERT_TRUE(runUntil([&] { return lengths.size() == 3; }));
    EXPECT_EQ(lengths.back(), "61000000");
    EXPECT_EQ(run({"playerctl", "-p", kPlayer, "metadata", "mpris:length"}), "61000000");
}

// Volume: set by a client, it becomes the center's (brought within 0 to 1)
// and is announced with PropertiesChanged. Rate: the only rate, 1, is
// accepted; others are ignored; 0 acts as Pause, as the standard asks.
TEST_F(MPRISTest, VolumeAndRateCanBeSet) {
    std::vector<double> announced;
    MPRISSignalListener listener(address(), "org.freedesktop.DBus.Properties", "PropertiesChanged",
                                 "org.mpris.MediaPlayer2.Player", [&](GVariant* parameters) {
                                     GVariant* changed = g_variant_get_child_value(parameters, 1);
                                     double volume = 0;
                                     if (g_variant_lookup(changed, "Volume", "d", &volume)) announced.push_back(volume);
                                     g_variant_unref(changed);
                                 });
    ASSERT_TRUE(listener.isConnected());
    std::vector<int> handed;
    service->setRemoteControlHandler([&](int subtype) { handed.push_back(subtype); });

    ASSERT_TRUE(run({"playerctl", "-p", kPlayer, "volume", "0.5"}).has_value());
    ASSERT_TRUE(runUntil([&] { return announced.size() == 1; }));
    EXPECT_DOUBLE_EQ(announced[0], 0.5);
    EXPECT_DOUBLE_EQ(Center::defaultCenter()->volume(), 0.5);
    EXPECT_EQ(property("org.mpris.MediaPlayer2.Player", "Volume"), "(<0.5>,)");
    EXPECT_TRUE(setProperty("org.mpris.MediaPlayer2.Player", "Volume", "<-0.25>"));
    ASSERT_TRUE(runUntil([&] { return announced.size() == 2; }));
    EXPECT_DOUBLE_EQ(announced[1], 0.0);
    EXPECT_TRUE(setProperty("org.mpris.MediaPlayer2.Player", "Volume", "<4.0>"));
    ASSERT_TRUE(runUntil([&] { return announced.size() == 3; }));
    EXPECT_DOUBLE_EQ(announced[2], 1.0);
    // The application's own change is announced too.
    Center::defaultCenter()->setVolume(0.75);
    ASSERT_TRUE(runUntil([&] { return announced.size() == 4; }));
    EXPECT_DOUBLE_EQ(announced[3], 0.75);

    EXPECT_EQ(property("org.mpris.MediaPlayer2.Player", "MinimumRate"), "(<1.0>,)");
    EXPECT_EQ(property("org.mpris.MediaPlayer2.Player", "MaximumRate"), "(<1.0>,)");
    for (const char* rate : {"<1.0>", "<2.0>", "<0.5>"}) {
        EXPECT_TRUE(setProperty("org.mpris.MediaPlayer2.Player", "Rate", rate)) << rate;
        EXPECT_EQ(property("org.mpris.MediaPlayer2.Player", "Rate"), "(<1.0>,)") << rate;
    }
    EXPECT_TRUE(handed.empty());
    EXPECT_TRUE(setProperty("org.mpris.MediaPlayer2.Player", "Rate", "<0.0>"));
    ASSERT_TRUE(runUntil([&] { return handed.size() == 1; }));
    EXPECT_EQ(handed[0], media::MPRISService::RemoteControlPause);
    // What cannot be set stays as it is.
    EXPECT_FALSE(setProperty("org.mpris.MediaPlayer2.Player", "CanControl", "<false>"));
    EXPECT_EQ(announced.size(), 4u);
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
    std::vector<gint64> seeked;
    MPRISSignalListener listener(address(), "org.mpris.MediaPlayer2.Player", "Seeked", nullptr,
                                 [&](GVariant* parameters) {
                                     gint64 position = 0;
                                     g_variant_get(parameters, "(x)", &position);
                                     seeked.push_back(position);
                                 });
    ASSERT_TRUE(listener.isConnected());

    auto player = media::AudioPlayer::playerWithURL(*core::URL::parse(media.fileURL()));
    Center::defaultCenter()->setNowPlayingInfo(
        core::Dictionary{{Center::TitleKey, "Épisode 7"}, {Center::AlbumTitleKey, "Les matinales"}});
    Center::defaultCenter()->setPlayer(player);
    ASSERT_TRUE(runUntil([&] { return player->status() == media::AudioPlayerStatus::ReadyToPlay; }));

    EXPECT_EQ(property("org.mpris.MediaPlayer2.Player", "CanSeek"), "(<true>,)");
    // The length is the player's, the information giving none.
    auto length = run({"playerctl", "-p", kPlayer, "metadata", "mpris:length"});
    ASSERT_TRUE(length.has_value());
    EXPECT_NEAR(std::atof(length->c_str()), 1.5e6, 2e5);

    // The desktop's absolute and relative seeks, then the application's own.
    // The Position property as asked by a client ("(<int64 1000000>,)"), in seconds.
    auto position = [&] {
        std::string answer = property("org.mpris.MediaPlayer2.Player", "Position").value_or("");
        auto number = answer.find("int64 ");
        return number == std::string::npos ? -1.0 : std::atof(answer.c_str() + number + 6) / 1e6;
    };
    ASSERT_TRUE(run({"playerctl", "-p", kPlayer, "position", "1"}).has_value());
    ASSERT_TRUE(runUntil([&] { return seeked.size() == 1; }));
    EXPECT_NEAR(seeked[0] / 1e6, 1.0, 0.15);
    EXPECT_NEAR(position(), 1.0, 0.15);
    ASSERT_TRUE(run({"playerctl", "-p", kPlayer, "position", "0.5-"}).has_value());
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
    EXPECT_EQ(run({"playerctl", "-p", kPlayer, "metadata", "--format", "[{{mpris:length}}]"}), "[]");

    // A program's order: its players end before its server goes.
    Center::defaultCenter()->setPlayer(nullptr);
    stream->drop();
    EXPECT_TRUE(media::finishDroppedPlayers(30));
}

TEST(MPRISWithoutBus, IsOneLogLineAndNoFailure) {
    testsupport::LogCapture log;
    auto service = media::MPRISService::create(kApplication);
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
    auto service = media::MPRISService::create(kApplication);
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
    auto service = media::MPRISService::create(kApplication);
    EXPECT_DEATH(std::thread([&] { service->start("unix:path=/nonexistent/kestrel-test-bus"); }).join(),
                 "used on thread [0-9]+.*, but it belongs to thread [0-9]+");
}

}  // namespace
