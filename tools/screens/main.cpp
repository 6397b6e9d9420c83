// kestrel-screens: opens one screen of the application against the
// development server, in a window or as a picture. See README.md beside
// this file.
//
//   kestrel-screens KRRadioPlayerViewController [footer.playing]
//   kestrel-screens KRRadioPlayerViewController full.playing --snapshot player.png
//   kestrel-screens --list

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "libs/scenarios/ScreenScenario.h"
#include "platform/core/diagnostics/Log.h"
#include "platform/core/files/Paths.h"
#include "platform/core/formats/JSON.h"
#include "platform/core/threads/Clock.h"
#include "platform/core/threads/ProgramEnd.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/media/MPRISService.h"
#include "platform/media/PlaybinAudioPlayer.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/testing/HeadlessHost.h"
#include "platform/ui/core/Screen.h"
#include "platform/ui/core/Window.h"
#include "platform/uiwindow/WindowHost.h"
#include "radio/core/audio/KRAudioController.h"
#include "radio/core/audio/KRRadioPlayerController.h"
#include "radio/core/lists/KRCurrentTrackRemoteObjectController.h"
#include "radio/core/model/KRRadio.h"
#include "radio/core/service/KRClient.h"
#include "radio/screens/picker/KRRadioPickerViewController.h"
#include "tools/devserver/DevServerPresent.h"
#include "tools/devserver/DevServerRoutes.h"
#include "tools/fixtureserver/FixtureServer.h"

namespace {

constexpr int DevServerPort = 8642;

struct Options {
    std::string screen;
    std::string argument;
    std::string snapshot;        // headless picture
    std::string windowSnapshot;  // the window's picture, then the program ends
    std::string dump;            // the screen's tree, as the screen tests compare it
    std::string server;          // a running server's base URL
    std::optional<double> now;   // the pinned wall-clock moment (seconds since 1970)
    int radio = 1;               // which radio of the listing (1-based)
    bool noRadio = false;        // hands no radio to the player (as the screen tests)
    int port = DevServerPort;    // of the server started here (0: any free port)
    double wait = 60;            // at most, seconds to wait for the screen to be ready
};

void usage(FILE* out) {
    std::fprintf(out,
                 "usage: kestrel-screens NAME [STATE] [--snapshot FILE | --window-snapshot FILE] [--dump FILE]\n"
                 "                       [--server URL | --port N] [--radio N | --no-radio] [--wait SECONDS]\n"
                 "                       [--now SECONDS]\n"
                 "       kestrel-screens --list\n"
                 "Opens the screen NAME in STATE (--list prints the screens and their states) in a\n"
                 "window against the development server (started in this process on port N, by default\n"
                 "%d, unless one already holds that port), or writes its picture headless (--snapshot)\n"
                 "or the window's (--window-snapshot); --dump writes the screen's tree (JSON) headless;\n"
                 "--now pins the date (seconds since 1970) for the screen and the server started here;\n"
                 "--no-radio hands no radio to the player.\n",
                 DevServerPort);
}

std::optional<Options> parse(int argc, char** argv, std::string* error) {
    Options options;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](const char* name) -> std::optional<std::string> {
            if (i + 1 >= argc) {
                *error = std::string(name) + " needs a value";
                return std::nullopt;
            }
            return std::string(argv[++i]);
        };
        if (arg == "--snapshot" || arg == "--window-snapshot" || arg == "--server" || arg == "--radio" ||
            arg == "--wait" || arg == "--port" || arg == "--dump" || arg == "--now") {
            auto v = value(arg.c_str());
            if (!v) return std::nullopt;
            if (arg == "--snapshot") options.snapshot = *v;
            if (arg == "--window-snapshot") options.windowSnapshot = *v;
            if (arg == "--server") options.server = *v;
            if (arg == "--dump") options.dump = *v;
            char* end = nullptr;
            if (arg == "--radio") {
                long n = std::strtol(v->c_str(), &end, 10);
                if (*end || n < 1 || n > 100) {
                    *error = "--radio takes a number from 1, not \"" + *v + "\"";
                    return std::nullopt;
                }
                options.radio = static_cast<int>(n);
            }
            if (arg == "--port") {
                long n = std::strtol(v->c_str(), &end, 10);
                if (*end || n < 0 || n > 65535) {
                    *error = "--port takes a port number, not \"" + *v + "\"";
                    return std::nullopt;
                }
                options.port = static_cast<int>(n);
            }
            if (arg == "--wait") {
                double s = std::strtod(v->c_str(), &end);
                if (*end || !(s >= 0 && s <= 600)) {
                    *error = "--wait takes seconds from 0 to 600, not \"" + *v + "\"";
                    return std::nullopt;
                }
                options.wait = s;
            }
            if (arg == "--now") {
                double s = std::strtod(v->c_str(), &end);
                if (*end || v->empty() || !(s >= 0 && s < 1e11)) {
                    *error = "--now takes seconds since 1970, not \"" + *v + "\"";
                    return std::nullopt;
                }
                options.now = s;
            }
        } else if (arg == "--no-radio") {
            options.noRadio = true;
        } else if (arg.starts_with("--")) {
            *error = "unknown option " + arg;
            return std::nullopt;
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.empty() || positional.size() > 2) {
        *error = positional.empty() ? "no screen named" : "too many arguments";
        return std::nullopt;
    }
    if (!options.snapshot.empty() && !options.windowSnapshot.empty()) {
        *error = "--snapshot and --window-snapshot exclude each other";
        return std::nullopt;
    }
    if (!options.dump.empty() && !options.windowSnapshot.empty()) {
        *error = "--dump is taken headless, without --window-snapshot";
        return std::nullopt;
    }
    options.screen = positional[0];
    if (positional.size() == 2) options.argument = positional[1];
    return options;
}

// Lists the radios on the server and hands the chosen one to the shared
// player controller, whose track reads go to the same server; then tells the
// screens the radios were listed, as the application does at start-up.
// Stops whatever plays (the radio's stream or a podcast) before the program
// ends: a pipeline left running loads plug-ins from its threads while the
// process exits, which aborts it.
// The run's own home: the stores, settings, keychain and caches of one run
// in a folder of its own under the temporary folder, removed when the
// program ends. A run never reads what an earlier one left (radios stored
// from a server on another port, a dossier or an account of another
// scenario) and never touches the person's own application data.
std::string& runHome() {
    static std::string path;
    return path;
}

void removeRunHome() {
    std::error_code ignored;
    if (!runHome().empty()) std::filesystem::remove_all(runHome(), ignored);
}

bool makeRunHome(std::string* error) {
    std::error_code failure;
    std::string pattern = (std::filesystem::temp_directory_path(failure) / "kestrel-screens-XXXXXX").string();
    if (failure || !mkdtemp(pattern.data())) {
        *error = "no folder of its own could be made under the temporary folder";
        return false;
    }
    runHome() = pattern;
    // Registered before any store or setting is opened: it runs after
    // their own teardown at exit.
    std::atexit(removeRunHome);
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        setenv(variable, (pattern + "/" + variable).c_str(), 1);
    return true;
}

// The screen's tree as the headless host dumps it (the tree the screen
// tests compare with their goldens), as JSON.
core::ErrorPtr writeTree(ui::HeadlessHost& host, const std::string& path) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << core::JSON::write(host.treeOf(nullptr)) << "\n";
    file.close();
    if (!file) return core::Error::make("kestrel-screens", 1, "the tree could not be written to " + path);
    return nullptr;
}

void stopAudio() {
    KRRadioPlayerController::sharedInstance()->setRadio(nullptr);
    KRAudioController::sharedInstance()->setAvPlayer(nullptr);
}

void chooseRadio(const std::string& serverURL, int number) {
    auto client = std::make_shared<KRClient>();
    client->setHostURL(core::URL::parse(serverURL));
    const auto& player = KRRadioPlayerController::sharedInstance();
    player->trackRemoteObjectController()->setClient(client);
    client->listRadios([client, number](const core::Value& result, core::ErrorPtr error) {
        if (error || !result.isArray()) {
            std::fprintf(stderr, "kestrel-screens: the radios could not be listed: %s\n",
                         error ? error->localizedDescription().c_str() : "no list in the answer");
            return;
        }
        const core::Array& radios = result.array();
        if (static_cast<std::size_t>(number) > radios.size()) {
            std::fprintf(stderr, "kestrel-screens: the server lists %zu radios, not %d\n", radios.size(), number);
            return;
        }
        auto radio = radios[static_cast<std::size_t>(number) - 1].objectAs<KRRadio>();
        if (!radio) return;
        std::printf("kestrel-screens: playing %s\n", radio->title().c_str());
        std::fflush(stdout);
        KRRadioPlayerController::sharedInstance()->setRadio(radio);
        core::NotificationCenter::defaultCenter().post(KRRadiosDidChangeSignificantlyNotification);
    });
}

// Every screen, one a line: its name, its states (the first is the one
// shown without an argument; "-" where that is no named state) and what
// they show.
void list() {
    for (const scenarios::ScreenScenario& scenario : scenarios::all()) {
        std::string states;
        for (const std::string& state : scenario.states)
            states += (states.empty() ? "" : " | ") + (state.empty() ? "-" : state);
        if (scenario.freeState) states += " | ...";
        std::printf("%s  %s%s%s\n", scenario.name.c_str(), states.c_str(), scenario.help.empty() ? "" : "  ",
                    scenario.help.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Its folders (in the run's own home) are named after it.
    core::Paths::setApplicationFolderName("kestrel-screens");
    // However main ends, the program ends in order (the stores' writes reach
    // the file, the queues' threads are gone) before exit() tears down what
    // their work uses.
    core::ProgramEnd programEnd;
    scenarios::setReporterName("kestrel-screens");
    // The players' network time-out, read once from its setting.
    media::PlaybinAudioPlayer::setDefaultNetworkTimeout(media::PlaybinAudioPlayer::networkTimeoutFromSetting(
        std::getenv(media::PlaybinAudioPlayer::NetworkTimeoutEnvironmentVariable)));
    if (argc == 2 && std::string(argv[1]) == "--list") {
        list();
        return 0;
    }
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        usage(stdout);
        return 0;
    }
    std::string error;
    std::optional<Options> options = parse(argc, argv, &error);
    if (!options) {
        std::fprintf(stderr, "kestrel-screens: %s\n", error.c_str());
        usage(stderr);
        return 2;
    }
    const scenarios::ScreenScenario* entry = scenarios::find(options->screen);
    if (!entry) {
        std::fprintf(stderr, "kestrel-screens: no screen \"%s\" (kestrel-screens --list)\n", options->screen.c_str());
        return 2;
    }
    if (!makeRunHome(&error)) {
        std::fprintf(stderr, "kestrel-screens: %s\n", error.c_str());
        return 1;
    }
    // The pinned moment: the screen's clock and the dates the server
    // started here counts back from.
    if (options->now) {
        core::Clock::setCurrent(core::Clock::pinnedAt(core::Date{*options->now}));
        setenv("KESTREL_DEVSERVER_NOW", std::to_string(static_cast<long long>(*options->now)).c_str(), 1);
    }
    bool dumping = !options->dump.empty();
    bool headless = !options->snapshot.empty() || dumping;
    // A picture taken headless needs no sound.
    if (headless) setenv("KESTREL_AUDIO_SINK", "fakesink sync=true", 0);

    // The development server: the one named, else ours, else the one that
    // already holds the port.
    std::unique_ptr<fixtureserver::FixtureServer> server;
    std::string serverURL = options->server;
    if (serverURL.empty()) {
        server = std::make_unique<fixtureserver::FixtureServer>(KESTREL_DEVSERVER_DATA, options->port);
        serverURL = "http://127.0.0.1:" + std::to_string(options->port);
        if (server->isListening()) {
            // On another port than the sample files name, the files answer
            // with this server's address in its place (pictures, podcasts,
            // style sheets), so that the screen stays on this server.
            // Its dates count back from now, as the development server's do.
            devserver::installAll(*server, KESTREL_DEVSERVER_DATA, KESTREL_SAMPLE_CLIP, devserver::startMoment());
            serverURL = server->baseURL();
        } else if (options->port == 0) {
            std::fprintf(stderr, "kestrel-screens: the development server could not start\n");
            return 1;
        } else {
            server.reset();
            std::printf("kestrel-screens: using the server already on %s\n", serverURL.c_str());
        }
    }

    // The application's web services (site, media, ads) are this server,
    // unless the environment names others.
    for (const char* variable : {"KESTREL_SITE_BASE_URL", "KESTREL_MEDIA_BASE_URL", "KESTREL_ADSERVER_BASE_URL"})
        setenv(variable, serverURL.c_str(), 0);

    // The desktop's media controls reach the screen on display, under this
    // tool's own name (the application's belongs to kestrel-radio alone).
    auto mpris =
        media::MPRISService::create({.name = "kestrel-screens", .identity = "Kestrel Screens", .desktopEntry = {}});
    mpris->setRemoteControlHandler([](int subtype) {
        ui::Application::sharedApplication()->sendRemoteControlEvent(static_cast<ui::EventSubtype>(subtype));
    });
    mpris->start();

    std::unique_ptr<ui::HeadlessHost> headlessHost;
    std::unique_ptr<ui::WindowHost> windowHost;
    if (headless) {
        headlessHost = std::make_unique<ui::HeadlessHost>();
    } else {
        std::string reason;
        if (!ui::WindowHost::openDisplay(&reason)) {
            std::fprintf(stderr, "kestrel-screens: no display: %s (use --snapshot FILE)\n", reason.c_str());
            return 1;
        }
        windowHost = std::make_unique<ui::WindowHost>();
    }

    // The scene lives as long as the program: its check keeps the hosts
    // that its screens' weak delegates name.
    scenarios::Scene scene = scenarios::make(*entry, {.state = options->argument, .serverURL = serverURL}, &error);
    const core::Ref<ui::ViewController>& root = scene.root;
    if (!root) {
        std::fprintf(stderr, "kestrel-screens: %s\n", error.c_str());
        return 2;
    }
    core::Ref<ui::Window> window;
    if (headless) {
        window = headlessHost->makeWindow(root);
    } else {
        window = std::make_shared<ui::Window>(ui::Screen::mainScreen()->bounds());
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }
    if (entry->playsRadio && !options->noRadio) chooseRadio(serverURL, options->radio);

    auto& loop = core::RunLoop::main();
    if (headless || !options->windowSnapshot.empty()) {
        // A tree is taken as the screen tests take theirs: laid out
        // between turns of the run loop.
        bool ready = dumping ? loop.runUntil(
                                   [&] {
                                       headlessHost->layout();
                                       return scene.ready();
                                   },
                                   options->wait)
                             : loop.runUntil(scene.ready, options->wait);
        if (!ready)
            std::fprintf(stderr,
                         "kestrel-screens: the screen was not ready after %.0f s; the picture shows it as it is\n",
                         options->wait);
        core::ErrorPtr written;
        if (headless) {
            headlessHost->layout();
            if (dumping) written = writeTree(*headlessHost, options->dump);
            if (!written && !options->snapshot.empty())
                written = headlessHost->snapshotToPNG(nullptr, options->snapshot);
        } else {
            // The screenshot waits for a frame that draws every pending change
            // of the toolkit's (a minute at most); a web engine draws in its
            // own process, which a screen with a page is given time for.
            if (entry->settleSeconds > 0) loop.runFor(entry->settleSeconds);
            written = windowHost->screenshotToPNG(options->windowSnapshot, 60);
            // The window closes as its close button closes it, so that its
            // screens and web views let go of the toolkit's objects before
            // the program ends.
            windowHost->requestClose();
            loop.runUntil([&] { return !windowHost->isShowing(); }, 10);
        }
        stopAudio();
        if (written) {
            std::fprintf(stderr, "kestrel-screens: %s\n", written->localizedDescription().c_str());
            return 1;
        }
        std::printf("kestrel-screens: wrote %s\n", !headless ? options->windowSnapshot.c_str()
                                                   : dumping && options->snapshot.empty() ? options->dump.c_str()
                                                                                          : options->snapshot.c_str());
        return ready ? 0 : 3;
    }
    // Shown in the window until it closes: it says once when the screen is
    // ready (what a test reading the window waits for).
    bool shownReady = loop.runUntil(scene.ready, options->wait);
    std::printf(shownReady ? "kestrel-screens: ready\n" : "kestrel-screens: not ready after the wait\n");
    std::fflush(stdout);
    loop.run();  // until the window closes or SIGTERM
    stopAudio();
    return 0;
}
