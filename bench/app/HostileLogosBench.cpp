// app_hostile_logos_bench: kestrel-radio's memory and its answer to a click
// while its own list of radios shows pictures made to cost, against the
// same run with ordinary pictures. It runs itself again under `xvfb-run -a`,
// serves the development server's files with a fixture web server in this
// process, the radio listing answered with 20 radios whose logos
// (/media/radio-N.png, named by whole addresses as the service does) are
// either the development server's own logo (the ordinary run) or twenty
// hostile pictures of every kind (thin PNGs, chunks declaring more than the
// file holds, text chunks, padded progressive and CMYK JPEGs, large PNGs;
// tests/platform/gfx's HostilePictures).
//
// Each run starts kestrel-radio in a fresh home and drives it through the
// X server as a person does (its test extension, as the pointer and the
// keyboard send events): once the home's strip of radios shows (its first
// logo asked for, the launch's advertisement gone), the pointer over the
// window, Home puts the keyboard on the strip's first logo and Right walks
// it to the last, one logo at a time, each step waiting for the logo it
// brings into sight to be asked for (Right again after a second,
// kMostPresses times at most, the last wait kStepSeconds); every
// kClickEvery logos, right after the last one was asked for (its decode
// under way), the menu button is clicked and the menu closed again by the
// same button, and Down gives the keyboard back to the strip; the log must
// show no radio picked by those keys. Then the menu's first news row ("À la
// une") is clicked, which leaves the home for the news, and the program is
// left alone kAfterSeconds.
// It prints:
//   - how many of the 20 logos the radio asked the server for (aim: all);
//   - the peak resident size of the program and its descendants, sampled
//     every 50 ms from the start to the end, and its difference to the
//     ordinary run's (aim: at most 100 MB);
//   - the resident size kAfterSeconds after leaving the list, over the
//     ordinary run's at the same point (aim: at most 20 MB);
//   - the longest answer to a click while the logos decode: from just
//     before the click is sent to the first change of the window's
//     navigation bar read back from the X server (aim: at most 1 s), with
//     the program's processor time over those clicks (that the decodes did
//     run meanwhile).
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/ProgramLaunch.h"
#include "bench/support/RadioListing.h"
#include "tests/platform/gfx/HostilePictures.h"
#include "tools/fixtureserver/FixtureServer.h"

// Xlib's macros (None, Bool, Status) last, after the headers that use those
// names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

using benchsupport::run;
using Answer = fixtureserver::FixtureServer::Answer;
using Clock = std::chrono::steady_clock;

constexpr const char* kUnderXvfb = "KESTREL_HOSTILE_LOGOS_BENCH_UNDER_XVFB";
constexpr int kRadios = 20;
constexpr double kAimPeakMB = 100;
constexpr double kAimAfterMB = 20;
constexpr double kAimAnswerSeconds = 1;
constexpr double kAfterSeconds = 60;
constexpr double kStepSeconds = 5;
constexpr int kClickEvery = 5;
constexpr int kMostPresses = 4;

// Where the radio's window shows what the bench clicks (window
// coordinates of the 375 x 667 window): the menu button in the navigation
// bar, the same button once the menu has pushed the centre aside, the
// menu's first news row, and the navigation bar whose change tells that a
// click was answered.
struct Point {
    int x, y;
};
constexpr Point kMenuButton{19, 42};
constexpr Point kMenuButtonAside{275, 42};
constexpr Point kFirstNewsRow{128, 178};
constexpr Point kRestingPointer{187, 300};
constexpr int kBarTop = 20, kBarHeight = 44, kWindowWidth = 375;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::string asString(const hostile::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::vector<std::string> hostileLogos() {
    const hostile::Bytes flat64 = hostile::flatPNG(64, 64, 0x4080c0ff);
    const hostile::Bytes fullColour =
        hostile::jpeg(4096, 4096, {.progressive = true, .fullChroma = true, .quality = 30});
    std::vector<hostile::Bytes> kinds{
        hostile::flatPNG(16, 1000000, 0x4080c0ff),
        hostile::flatPNG(1000000, 16, 0x4080c0ff),
        hostile::pngDeclaringChunk("sCAL", 0x7fffffff),
        hostile::pngDeclaringChunk("tEXt", 470000000, 508),
        hostile::pngDeclaringChunk("zTXt", 0x7fffffff),
        hostile::withTextChunks(flat64, 100, 7900000, true),
        hostile::withTextChunks(flat64, 20, 1000000, false),
        hostile::paddedJPEG(fullColour, fullColour.size() + 150 * 1024),
        hostile::jpeg(4096, 4096, {.progressive = true, .cmyk = true, .quality = 30}),
        hostile::flatPNG(4096, 4096, 0x4080c0ff),
        hostile::flatPNG(4096, 4096, 0x4080c0ff, {.interlaced = true}),
        hostile::paddedPNG(4096, 4096),
        hostile::flatPNG(10000, 10000, 0xffffffff, {.bitDepth = 1, .colourType = 0}),
        hostile::manyScanJPEG(4096, 4096),
    };
    std::vector<std::string> logos;
    for (int i = 0; i < kRadios; ++i) logos.push_back(asString(kinds[i % kinds.size()]));
    return logos;
}

struct Figures {
    double peakMB = -1;
    double listPeakMB = -1;  // the peak until the list is left
    double afterMB = -1;
    double afterWebMB = -1;     // of it, WebKit's processes'
    double answerSeconds = -1;  // the longest click's; -1 when one went unanswered
    double clickProcessorSeconds = -1;
    int clicks = 0;
    int logosAsked = 0;    // distinct logos
    int logoRequests = 0;  // every request of a logo
    std::string trouble;   // what went wrong, for the report
};

// The logos asked for: the numbers N of /media/radio-N.png, and how many
// requests of them in all.
std::set<int> logosAsked(const fixtureserver::FixtureServer& server, int* requests = nullptr) {
    std::set<int> asked;
    int count = 0;
    const std::string prefix = "/media/radio-";
    for (const auto& request : server.requests())
        if (request.path.rfind(prefix, 0) == 0) {
            asked.insert(std::atoi(request.path.c_str() + prefix.size()));
            ++count;
        }
    if (requests) *requests = count;
    return asked;
}

double residentMB(long pid) {
    benchsupport::ProgramMemory m = benchsupport::memoryOf(pid);
    return m.application.residentMB + m.web.residentMB + m.network.residentMB;
}

// The processor seconds process `pid` used so far (its threads, user and
// system).
double processorSeconds(long pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    auto close = line.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14 || i == 15) ticks += std::strtod(field.c_str(), nullptr);
        if (i == 15) break;
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The program's window on the X server: its pixels read back, and the
// pointer and the keys sent to it through the X server's test extension,
// as the devices send them.
class ProgramWindow {
public:
    ProgramWindow() : display_(XOpenDisplay(nullptr)) {}
    ~ProgramWindow() {
        if (display_) XCloseDisplay(display_);
    }
    ProgramWindow(const ProgramWindow&) = delete;
    ProgramWindow& operator=(const ProgramWindow&) = delete;

    // Finds the viewable window of process `pid` (within `seconds`).
    bool find(long pid, double seconds) {
        int event = 0, error = 0, major = 0, minor = 0;
        if (!display_ || !XTestQueryExtension(display_, &event, &error, &major, &minor)) return false;
        const auto start = Clock::now();
        while (secondsSince(start) < seconds) {
            std::istringstream ids(run("xdotool search --pid " + std::to_string(pid) + " 2>/dev/null"));
            for (unsigned long id = 0; ids >> id;) {
                XWindowAttributes attributes{};
                if (XGetWindowAttributes(display_, id, &attributes) && attributes.map_state == IsViewable &&
                    attributes.width >= kWindowWidth) {
                    window_ = id;
                    ::Window child = 0;
                    XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), 0, 0, &origin_.x, &origin_.y,
                                          &child);
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    // The pixels of the navigation bar as the X server holds them.
    std::string bar() {
        XImage* image = XGetImage(display_, window_, 0, kBarTop, kWindowWidth, kBarHeight, AllPlanes, ZPixmap);
        if (!image) return {};
        std::string pixels(image->data, static_cast<std::size_t>(image->bytes_per_line) * kBarHeight);
        XDestroyImage(image);
        return pixels;
    }

    // The pointer moved to `at` (window coordinates).
    void pointTo(Point at) {
        XTestFakeMotionEvent(display_, DefaultScreen(display_), origin_.x + at.x, origin_.y + at.y, CurrentTime);
        XSync(display_, False);
    }
    // A click of the first button where the pointer is.
    void click() {
        XTestFakeButtonEvent(display_, 1, True, CurrentTime);
        XTestFakeButtonEvent(display_, 1, False, CurrentTime);
        XSync(display_, False);
    }
    void click(Point at) {
        pointTo(at);
        click();
    }
    // A key pressed and let go (an X key name: "Home", "Right").
    void key(const char* name) {
        KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(name));
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        XSync(display_, False);
    }

    // Clicks at `at` and answers the seconds from the click sent to the
    // navigation bar differing from what it showed before (-1 when it did
    // not within 30 s).
    double timedClick(Point at) {
        pointTo(at);
        const std::string before = bar();
        const auto start = Clock::now();
        click();
        while (secondsSince(start) < 30) {
            if (bar() != before) return secondsSince(start);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return -1;
    }

    // Waits until the navigation bar has shown the same pixels for `still`
    // seconds (at most `seconds`): an animation has ended.
    void waitForStillBar(double still, double seconds) {
        const auto start = Clock::now();
        std::string last = bar();
        auto lastChange = Clock::now();
        while (secondsSince(start) < seconds && secondsSince(lastChange) < still) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::string now = bar();
            if (now != last) last = std::move(now), lastChange = Clock::now();
        }
    }

private:
    Display* display_;
    unsigned long window_ = 0;
    struct {
        int x = 0, y = 0;
    } origin_;
};

// Whether the file at `path` holds `text`.
bool fileHas(const std::string& path, const char* text) {
    std::ifstream file(path);
    std::stringstream content;
    content << file.rdbuf();
    return content.str().find(text) != std::string::npos;
}

// Waits until `condition` holds or `seconds` pass; answers it.
template <typename Condition>
bool waitUntil(Condition condition, double seconds) {
    const auto start = Clock::now();
    while (!condition()) {
        if (secondsSince(start) >= seconds) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

void serve(fixtureserver::FixtureServer& server, const std::vector<std::string>& logos) {
    server.clearAnswers();
    server.clearRequests();
    // The listing names its logos by whole addresses, as the service does.
    std::string listing = benchsupport::radiosAnswer(kRadios);
    const std::string relative = R"("media":"/media/)";
    const std::string whole = R"("media":")" + server.baseURL() + "/media/";
    for (auto at = listing.find(relative); at != std::string::npos; at = listing.find(relative, at + whole.size()))
        listing.replace(at, relative.size(), whole);
    server.answer("/radio/api/get_radio.json/", Answer{.contentType = "application/json", .body = std::move(listing)});
    for (int i = 0; i < kRadios; ++i)
        server.answer("/media/radio-" + std::to_string(i + 1) + ".png",
                      Answer{.contentType = "image/png", .body = logos[static_cast<std::size_t>(i)]});
}

// Drives the program (already started as `pid`, its diagnostic lines in
// `log`) through its list, the clicks and the way out, filling `figures`;
// answers whether it got that far.
template <typename PeakSoFar>
bool drive(fixtureserver::FixtureServer& server, long pid, const std::string& log, PeakSoFar peakSoFar,
           Figures& figures) {
    ProgramWindow window;
    if (!window.find(pid, 60)) {
        figures.trouble = "no window";
        return false;
    }
    // The home's strip shows (its first logo asked for) and the launch's
    // advertisement, which takes the first click, is gone.
    if (!waitUntil([&] { return !logosAsked(server).empty(); }, 60)) {
        figures.trouble = "the strip of radios never showed";
        return false;
    }
    waitUntil([&] { return fileHas(log, "ad interstitial: dismissed") || fileHas(log, "ad interstitial: fail"); }, 30);
    window.waitForStillBar(0.5, 10);

    // The strip walked logo by logo, from the keyboard; every kClickEvery
    // logos, right after the last one was asked for (its decode under way),
    // the menu opened and closed again by clicks on its button, which
    // leave the keyboard on the strip.
    double processor = 0;
    figures.answerSeconds = 0;
    auto clicks = [&] {
        const double before = processorSeconds(pid);
        for (Point at : {kMenuButton, kMenuButtonAside}) {
            double seconds = window.timedClick(at);
            if (figures.answerSeconds >= 0)
                figures.answerSeconds = seconds < 0 ? -1 : std::max(figures.answerSeconds, seconds);
            ++figures.clicks;
            window.waitForStillBar(0.3, 10);
        }
        processor += processorSeconds(pid) - before;
        // The open menu took the keyboard off the strip: Down gives it back
        // to the strip's first logo in sight.
        window.key("Down");
    };
    window.pointTo(kRestingPointer);
    window.key("Home");
    for (int logo = 2; logo <= kRadios; ++logo) {
        // Right until the logo is asked for: after the menu the keyboard
        // is back a logo or two before where it was.
        auto asked = [&] { return logosAsked(server).count(logo) > 0; };
        for (int press = 0; press < kMostPresses && !asked(); ++press) {
            window.key("Right");
            waitUntil(asked, press + 1 < kMostPresses ? 1.0 : kStepSeconds);
        }
        if (logo % kClickEvery == 0) clicks();
    }
    figures.clickProcessorSeconds = processor;
    // The keys moved the keyboard along the strip, never picked a radio.
    if (fileHas(log, "\"Kestrel Radio 2\"")) figures.trouble = "the keys picked radios";
    if (figures.answerSeconds < 0) figures.trouble = "a click was not answered within 30 s";

    // Out of the list: the menu, then its first news row.
    figures.listPeakMB = peakSoFar();
    window.click(kMenuButton);
    window.waitForStillBar(0.3, 10);
    if (window.timedClick(kFirstNewsRow) < 0 && figures.trouble.empty())
        figures.trouble = "the news row did not answer";
    window.pointTo(kRestingPointer);
    return true;
}

Figures runWith(fixtureserver::FixtureServer& server, const std::string& program,
                const std::vector<std::string>& logos) {
    serve(server, logos);
    char name[] = "/tmp/kestrel-hostile-logos-XXXXXX";
    if (!mkdtemp(name)) return {};
    const std::string home = name;
    benchsupport::useHome(home);
    const std::string log = home + "/radio.log";

    Figures figures;
    {
        benchsupport::HeldProgram radio(program + " 2>'" + log + "'");
        // The memory, sampled all along on a thread of its own.
        std::atomic<bool> sampling{true};
        std::atomic<double> peak{-1};
        std::thread sampler([&] {
            while (sampling) {
                double now = residentMB(radio.pid());
                if (now > peak) peak = now;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
        auto peakSoFar = [&] { return peak.load(); };
        if (drive(server, radio.pid(), log, peakSoFar, figures)) {
            std::this_thread::sleep_for(std::chrono::duration<double>(kAfterSeconds));
            benchsupport::ProgramMemory m = benchsupport::memoryOf(radio.pid());
            figures.afterMB = m.application.residentMB + m.web.residentMB + m.network.residentMB;
            figures.afterWebMB = m.web.residentMB + m.network.residentMB;
        }
        sampling = false;
        sampler.join();
        figures.peakMB = peak;
        figures.logosAsked = static_cast<int>(logosAsked(server, &figures.logoRequests).size());
        kill(static_cast<pid_t>(radio.pid()), SIGTERM);
        radio.finish(20);
    }
    run("rm -rf '" + home + "'");
    return figures;
}

const char* verdict(bool met) { return met ? "met" : "NOT met"; }

}  // namespace

int main(int argc, char** argv) {
    if (auto status = benchsupport::rerunUnderXvfb(kUnderXvfb, argc, argv)) return *status;
    benchsupport::setApplicationEnvironment();
    fixtureserver::FixtureServer server(KESTREL_DEVSERVER_DATA);
    benchsupport::pointServicesAt(server.baseURL());
    const std::string program = std::string("'") + KESTREL_RADIO_PROGRAM + "'";

    std::ifstream logoFile(std::string(KESTREL_DEVSERVER_DATA) + "/media/radio-1.png", std::ios::binary);
    std::stringstream logo;
    logo << logoFile.rdbuf();
    const std::vector<std::string> ordinary(kRadios, logo.str());

    Figures base = runWith(server, program, ordinary);
    Figures hostileRun = runWith(server, program, hostileLogos());
    server.stop();

    for (const auto* figures : {&base, &hostileRun})
        if (!figures->trouble.empty())
            std::printf("the %s run: %s\n", figures == &base ? "ordinary" : "hostile", figures->trouble.c_str());
    const bool reached = hostileRun.logosAsked >= kRadios && base.logosAsked >= kRadios;
    std::printf(
        "kestrel-radio, its strip of %d radios walked: logos asked for: ordinary %d (%d requests), hostile %d "
        "(%d requests) (aim: all %d)  %s\n",
        kRadios, base.logosAsked, base.logoRequests, hostileRun.logosAsked, hostileRun.logoRequests, kRadios,
        verdict(reached));
    const double added = hostileRun.peakMB - base.peakMB;
    std::printf(
        "peak resident: ordinary %.0f MB, hostile %.0f MB, added %.0f MB (while the list showed: %.0f / %.0f MB) "
        "(aim <= %.0f MB)  %s\n",
        base.peakMB, hostileRun.peakMB, added, base.listPeakMB, hostileRun.listPeakMB, kAimPeakMB,
        verdict(reached && base.peakMB > 0 && hostileRun.peakMB > 0 && added <= kAimPeakMB));
    const double over = hostileRun.afterMB - base.afterMB;
    std::printf(
        "resident %.0f s after leaving the list for the news: ordinary %.0f MB, hostile %.0f MB (WebKit's "
        "processes %.0f / %.0f MB of them), over %.0f MB (aim <= %.0f MB)  %s\n",
        kAfterSeconds, base.afterMB, hostileRun.afterMB, base.afterWebMB, hostileRun.afterWebMB, over, kAimAfterMB,
        verdict(reached && base.afterMB > 0 && hostileRun.afterMB > 0 && over <= kAimAfterMB));
    std::printf(
        "longest answer to a click on the menu button while the logos decode (%d clicks): ordinary %.2f s, hostile "
        "%.2f s, the program's processor meanwhile %.1f s / %.1f s (aim <= %.0f s)  %s\n",
        hostileRun.clicks, base.answerSeconds, hostileRun.answerSeconds, base.clickProcessorSeconds,
        hostileRun.clickProcessorSeconds, kAimAnswerSeconds,
        verdict(reached && hostileRun.answerSeconds >= 0 && hostileRun.answerSeconds <= kAimAnswerSeconds));
    return 0;
}
