// kestrel-screens against its own development server (on a free port): the
// player's picture headless and in a window under Xvfb, playing the
// server's stream with the track's cover; and its refusals of bad input.
#include <cctype>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "libs/scenarios/ScreenScenario.h"
#include "platform/core/files/Paths.h"
#include "platform/core/formats/JSON.h"
#include "platform/gfx/Image.h"
#include "tests/support/PrivateXvfb.h"
#include "tests/support/screens/ScreenFixture.h"

namespace {

namespace fs = std::filesystem;

// Runs the program with `arguments` (fixed texts of this file) and answers
// its exit status.
int run(const std::string& prefix, const std::string& arguments) {
    std::string command = prefix + " '" KESTREL_SCREENS_PROGRAM "' " + arguments + " >/dev/null 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Sound played to no device, with the build's GStreamer plug-in registry (a
// fresh home would otherwise scan every plug-in: seconds on a loaded machine).
const std::string PlayingQuietly = "GST_REGISTRY='" KESTREL_GST_REGISTRY "' KESTREL_AUDIO_SINK='fakesink sync=true' ";

// In the test's own cache folder (set by the tests' main), else the temporary folder.
std::string picturePath(const char* name) {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    fs::path folder = cache && *cache ? fs::path(cache) : fs::temp_directory_path();
    fs::create_directories(folder);
    return (folder / name).string();
}

// The colour at a point given in points of the 375 x 667 phone screen.
gfx::Color at(const gfx::Image& image, double x, double y) {
    double scale = image.pixelWidth() / 375.0;
    return image.pixelColor(static_cast<int>(x * scale), static_cast<int>(y * scale));
}

bool near(gfx::Color c, int r, int g, int b) {
    auto close = [](double v, int w) { return std::abs(v * 255 - w) < 12; };
    return close(c.red, r) && close(c.green, g) && close(c.blue, b);
}

// The player full: the red bar, the stop image (white: the stream plays), a
// cover that is neither the placeholder's grey nor the background.
void expectPlayingFullPlayer(const std::string& path) {
    auto image = gfx::Image::fromFile(path);
    ASSERT_TRUE(image) << path;
    EXPECT_TRUE(near(at(*image, 20, 40), 211, 15, 38)) << "the navigation bar";
    EXPECT_TRUE(near(at(*image, 188, 432), 255, 255, 255)) << "the stop image of a playing stream";
    gfx::Color cover = at(*image, 280, 290);
    EXPECT_FALSE(near(cover, 46, 46, 46) || near(cover, 51, 51, 51)) << "the track's cover is shown";
}

TEST(KestrelScreens, HeadlessPictureOfThePlayerPlaying) {
    std::string path = picturePath("kestrel-screens-full.png");
    fs::remove(path);
    ASSERT_EQ(run("", "KRRadioPlayerViewController full.playing --port 0 --snapshot '" + path + "'"), 0);
    expectPlayingFullPlayer(path);
}

// A run keeps its stores, settings and keychain in a home of its own, gone
// at its end: the caller's application data stays as it was (a run never
// reads an earlier run's radios, nor writes over a person's own).
TEST(KestrelScreens, ARunLeavesTheCallersApplicationDataUntouched) {
    fs::path home = picturePath("caller-home");
    fs::remove_all(home);
    fs::create_directories(home / "data");
    fs::create_directories(home / "config");
    std::string path = picturePath("kestrel-screens-home.png");
    ASSERT_EQ(
        run("XDG_DATA_HOME='" + (home / "data").string() + "' XDG_CONFIG_HOME='" + (home / "config").string() + "'",
            "KRHomeViewController show --port 0 --snapshot '" + path + "'"),
        0);
    EXPECT_TRUE(fs::exists(path));
    EXPECT_TRUE(fs::is_empty(home / "data"));
    EXPECT_TRUE(fs::is_empty(home / "config"));
}

// Every registered screen scenario in each of its named states, headless:
// ready (status 0: the program waits for the screen's data and pictures, not
// for a time; the wait given is only a limit for a hung run) and a picture
// that is not blank (a grid of samples every 5 points, fine enough to
// meet a line of text, holds several colours). A
// picture that the samples name on the fixed port (8642) counts once its
// load has failed on the free port the test uses. A screen that is one web
// page, and a state that ends on one, are left out: the headless host does
// not draw a web view's page.
struct ScreenState {
    std::string name;
    std::string state;
};

class KestrelScreensCatalog : public testing::TestWithParam<ScreenState> {};

std::vector<ScreenState> headlessScreenStates() {
    std::vector<ScreenState> shown;
    for (const scenarios::ScreenScenario& scenario : scenarios::all())
        if (scenario.drawsHeadless)
            for (const std::string& state : scenario.states)
                if (std::find(scenario.pageStates.begin(), scenario.pageStates.end(), state) ==
                    scenario.pageStates.end())
                    shown.push_back({scenario.name, state});
    return shown;
}

TEST_P(KestrelScreensCatalog, HeadlessPictureIsNotBlank) {
    std::string name = GetParam().name;
    std::string state = GetParam().state;
    std::string path = picturePath(("kestrel-screens-" + name + (state.empty() ? "" : "." + state) + ".png").c_str());
    fs::remove(path);
    EXPECT_EQ(run("", name + " " + (state.empty() ? "" : "'" + state + "' ") + "--port 0 --wait 90 --snapshot '" +
                          path + "'"),
              0)
        << name << " " << state << " was not ready";
    auto image = gfx::Image::fromFile(path);
    ASSERT_TRUE(image) << path;
    std::set<std::tuple<int, int, int>> colours;
    for (double y = 2; y < 667; y += 5)
        for (double x = 2; x < 375; x += 5) {
            gfx::Color c = at(*image, x, y);
            colours.insert(
                {static_cast<int>(c.red * 255), static_cast<int>(c.green * 255), static_cast<int>(c.blue * 255)});
        }
    EXPECT_GE(colours.size(), 3u) << name << ": the picture is blank";
}

INSTANTIATE_TEST_SUITE_P(Screens, KestrelScreensCatalog, testing::ValuesIn(headlessScreenStates()),
                         [](const testing::TestParamInfo<ScreenState>& shown) {
                             std::string test = shown.param.name + (shown.param.state.empty() ? "" : "_");
                             for (char c : shown.param.state)
                                 test += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return test;
                         });

// Every golden of a screen (tests/fixtures/screens/<application>/<family>/
// <screen>.<state>.json) is a state its screen's scenario names, in that
// family: every tested picture can be opened with `kestrel-screens NAME STATE`.
// The "fixture" folder holds the screens fixture's own test screen.
TEST(KestrelScreens, EveryGoldenIsANamedStateOfItsScreensScenario) {
    const fs::path goldens = KESTREL_SCREEN_GOLDENS;
    std::size_t checked = 0;
    for (const auto& entry : fs::recursive_directory_iterator(goldens)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        fs::path relative = fs::relative(entry.path(), goldens);
        if (*relative.begin() == "fixture") continue;
        std::string family = relative.parent_path().generic_string();
        std::string stem = entry.path().stem().string();  // <screen>.<state>
        std::size_t dot = stem.find('.');
        ASSERT_NE(dot, std::string::npos) << relative;
        std::string name = stem.substr(0, dot), state = stem.substr(dot + 1);
        SCOPED_TRACE(relative.generic_string());
        const scenarios::ScreenScenario* scenario = scenarios::find(name);
        if (!scenario) {
            ADD_FAILURE() << "no scenario for " << name;
            continue;
        }
        EXPECT_EQ(scenario->family, family);
        EXPECT_NE(std::find(scenario->states.begin(), scenario->states.end(), state), scenario->states.end())
            << name << "'s scenario does not name the state " << state;
        ++checked;
    }
    EXPECT_GE(checked, 40u);
}

// Every golden of a screen, relative to the goldens' folder (the screens
// fixture's own test screen aside).
std::vector<std::string> screenGoldens() {
    std::vector<std::string> goldens;
    const fs::path folder = KESTREL_SCREEN_GOLDENS;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        fs::path relative = fs::relative(entry.path(), folder);
        if (*relative.begin() != "fixture") goldens.push_back(relative.generic_string());
    }
    std::sort(goldens.begin(), goldens.end());
    return goldens;
}

class KestrelScreensGolden : public testing::TestWithParam<std::string> {};

// The program draws the golden's screen in its state (`kestrel-screens NAME
// STATE --dump FILE`, its own development server on a free port, the date
// pinned at the screen tests' moment, no radio handed to the player, as no
// screen test hands one: the footer player's track would race the screen's
// readiness) and its tree is the golden's, compared as the screen tests
// compare theirs.
TEST_P(KestrelScreensGolden, IsDrawnByTheProgram) {
    const std::string& golden = GetParam();
    std::string stem = fs::path(golden).stem().string();  // <screen>.<state>
    std::size_t dot = stem.find('.');
    ASSERT_NE(dot, std::string::npos) << golden;
    std::string name = stem.substr(0, dot), state = stem.substr(dot + 1);
    std::string dump = picturePath(("kestrel-screens-" + stem + ".tree.json").c_str());
    fs::remove(dump);
    int status =
        run("", name + " '" + state + "' --port 0 --no-radio --wait 90 --now " +
                    std::to_string(static_cast<long long>(testsupport::ScreenMoment)) + " --dump '" + dump + "'");
    EXPECT_EQ(status, 0) << name << " " << state << " was not ready";
    std::optional<std::string> text = core::Paths::readFile(dump);
    ASSERT_TRUE(text) << "no tree written to " << dump;
    core::ErrorPtr error;
    core::Value tree = core::JSON::parse(*text, &error);
    ASSERT_FALSE(error) << dump << " is no JSON";
    std::optional<std::string> saved = core::Paths::readFile(std::string(KESTREL_SCREEN_GOLDENS "/") + golden);
    ASSERT_TRUE(saved) << golden;
    if (*saved == testsupport::goldenText(tree)) return;
    core::Value expected = core::JSON::parse(*saved, &error);
    ASSERT_FALSE(error) << golden << " is no JSON";
    ADD_FAILURE() << "kestrel-screens " << name << " " << state << " differs from " << golden << ":\n"
                  << testsupport::treeDifferences(expected, tree);
}

INSTANTIATE_TEST_SUITE_P(Goldens, KestrelScreensGolden, testing::ValuesIn(screenGoldens()),
                         [](const testing::TestParamInfo<std::string>& golden) {
                             std::string test;
                             for (char c : fs::path(golden.param).stem().string())
                                 test += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return test;
                         });

// --list prints every registered screen, one a line, with its states.
TEST(KestrelScreens, ListPrintsEveryScreenWithItsStates) {
    FILE* program = popen("'" KESTREL_SCREENS_PROGRAM "' --list", "r");
    ASSERT_NE(program, nullptr);
    std::string text = "\n";
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, program)) > 0;) text.append(buffer, n);
    ASSERT_EQ(pclose(program), 0) << text;
    ASSERT_GE(scenarios::all().size(), 19u);
    for (const scenarios::ScreenScenario& scenario : scenarios::all()) {
        std::string states;
        for (const std::string& state : scenario.states)
            states += (states.empty() ? "" : " | ") + (state.empty() ? "-" : state);
        EXPECT_NE(text.find("\n" + scenario.name + "  " + states), std::string::npos) << scenario.name << "\n" << text;
    }
}

TEST(KestrelScreens, WindowUnderXvfbShowsThePlayerPlaying) {
    std::optional<std::string> xvfb = testsupport::privateXvfbCommand();
    if (!xvfb) GTEST_SKIP() << "xvfb-run is not installed";
    std::string path = picturePath("kestrel-screens-window.png");
    fs::remove(path);
    // GTK without GL starts fast under Xvfb; no sound device is needed.
    int status = run(PlayingQuietly + *xvfb,
                     "KRRadioPlayerViewController full.playing --port 0 --window-snapshot '" + path + "'");
    if (status != 0 && !fs::exists(path))
        GTEST_SKIP() << "no X server could start under xvfb-run (status " << status << ")";
    ASSERT_EQ(status, 0);
    expectPlayingFullPlayer(path);
}

// The news login in the window: the sample reader's login and password are
// filled in and sent to the development server; the login shows the
// profile with the reader's followed dossiers (the green header over the
// rows, the first row's white background beside its name).
TEST(KestrelScreens, WindowUnderXvfbLogsTheSampleReaderInAndShowsTheProfile) {
    std::optional<std::string> xvfb = testsupport::privateXvfbCommand();
    if (!xvfb) GTEST_SKIP() << "xvfb-run is not installed";
    std::string path = picturePath("kestrel-screens-login-window.png");
    fs::remove(path);
    int status = run(*xvfb, "BCLoginViewController sample --port 0 --window-snapshot '" + path + "'");
    if (status != 0 && !fs::exists(path))
        GTEST_SKIP() << "no X server could start under xvfb-run (status " << status << ")";
    ASSERT_EQ(status, 0) << "the profile did not show the followed dossiers";
    auto image = gfx::Image::fromFile(path);
    ASSERT_TRUE(image) << path;
    EXPECT_TRUE(near(at(*image, 20, 150), 138, 184, 36)) << "the profile's header";
    EXPECT_TRUE(near(at(*image, 240, 342), 255, 255, 255)) << "the first dossier's row";
}

// The home screen in the window: ready (status 0) only once the show on air
// shows in its strip over the blurred cover and the stream plays or failed;
// the red bar and the stop image of a playing stream (the full player under
// the 45-point strip).
TEST(KestrelScreens, WindowUnderXvfbShowsTheHomeScreenPlayingWithTheShowOnAir) {
    std::optional<std::string> xvfb = testsupport::privateXvfbCommand();
    if (!xvfb) GTEST_SKIP() << "xvfb-run is not installed";
    std::string path = picturePath("kestrel-screens-home-window.png");
    fs::remove(path);
    int status = run(PlayingQuietly + *xvfb, "KRHomeViewController --port 0 --window-snapshot '" + path + "'");
    if (status != 0 && !fs::exists(path))
        GTEST_SKIP() << "no X server could start under xvfb-run (status " << status << ")";
    ASSERT_EQ(status, 0);
    auto image = gfx::Image::fromFile(path);
    ASSERT_TRUE(image) << path;
    EXPECT_TRUE(near(at(*image, 20, 40), 211, 15, 38)) << "the navigation bar";
    EXPECT_TRUE(near(at(*image, 188, 477), 255, 255, 255)) << "the stop image of a playing stream";
}

// The article list in the window, then its first article opened from it
// (as a tap on the header does) and rendered by WebKit: the window's picture
// shows the page's title, dark text where the page is white. Skipped with
// the reason when no X server starts or the web engine cannot load.
TEST(KestrelScreens, WindowUnderXvfbOpensAnArticleFromTheListInWebKit) {
    std::optional<std::string> xvfb = testsupport::privateXvfbCommand();
    if (!xvfb) GTEST_SKIP() << "xvfb-run is not installed";
    std::string path = picturePath("kestrel-screens-article-window.png");
    std::string log = picturePath("kestrel-screens-article-window.log");
    fs::remove(path);
    std::string command = *xvfb +
                          " '" KESTREL_SCREENS_PROGRAM
                          "' BCListArticlesViewController open --port 0 --wait 90 --window-snapshot '" +
                          path + "' >'" + log + "' 2>&1";
    int status = std::system(command.c_str());
    status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream output(log);
    std::string text((std::istreambuf_iterator<char>(output)), std::istreambuf_iterator<char>());
    if (status != 0 && !fs::exists(path)) GTEST_SKIP() << "no X server could start under xvfb-run: " << text;
    if (text.find("the web engine could not be loaded") != std::string::npos)
        GTEST_SKIP() << "WebKit could not start: " << text;
    ASSERT_EQ(status, 0) << text;
    EXPECT_NE(text.find("kestrel-screens: opening article"), std::string::npos) << text;
    auto image = gfx::Image::fromFile(path);
    ASSERT_TRUE(image) << path;
    EXPECT_TRUE(near(at(*image, 20, 30), 138, 184, 36)) << "the news bar";
    // The development server's first article: its picture fills the top of
    // the page, its title is the line under it, in the page's dark grey. The
    // sample data name the fixed port 8642 for the picture, which the
    // program's server on a free port does not serve: the picture loads only
    // when a development server holds 8642, and its box (so the title's line)
    // is taller when it does not. The title is looked for in the first 40
    // points below the top of the page that hold it, from 300 to 560.
    std::vector<int> darkInRow;
    for (double y = 300; y < 560; y += 1) {
        int dark = 0;
        for (double x = 15; x < 360; x += 1) {
            gfx::Color c = at(*image, x, y);
            if (c.red < 0.35 && c.green < 0.35 && c.blue < 0.35) ++dark;
        }
        darkInRow.push_back(dark);
    }
    int titlePixels = 0;
    for (std::size_t top = 0; top + 40 <= darkInRow.size(); ++top) {
        int band = 0;
        for (std::size_t row = top; row < top + 40; ++row) band += darkInRow[row];
        titlePixels = std::max(titlePixels, band);
    }
    EXPECT_GT(titlePixels, 200) << "the article's title, drawn by WebKit, under its picture";
    EXPECT_TRUE(near(at(*image, 300, 375), 255, 255, 255)) << "the page's background beside the date";
}

// A sample clip playing inside the first video row, in the window under
// Xvfb: the row's picture is the clip's colour bars, neither black (no
// picture) nor the thumbnail's grey and white.
TEST(KestrelScreens, WindowUnderXvfbPlaysASampleClipInAVideoRow) {
    std::optional<std::string> xvfb = testsupport::privateXvfbCommand();
    if (!xvfb) GTEST_SKIP() << "xvfb-run is not installed";
    std::string path = picturePath("kestrel-screens-video-row.png");
    fs::remove(path);
    int status = run(PlayingQuietly + *xvfb,
                     "KRVideoListViewController play --port 0 --wait 90 --window-snapshot '" + path + "'");
    if (status != 0 && !fs::exists(path))
        GTEST_SKIP() << "no X server could start under xvfb-run (status " << status << ")";
    ASSERT_EQ(status, 0);
    auto image = gfx::Image::fromFile(path);
    ASSERT_TRUE(image) << path;
    // The first row's player: 150 x 85 points at (10, 8) of the row, below
    // the 64 points of the status and navigation bars.
    std::set<std::tuple<int, int, int>> colours;
    int black = 0;
    for (double x = 15; x < 160; x += 14) {
        gfx::Color c = at(*image, x, 64 + 8 + 25);
        if (near(c, 0, 0, 0)) ++black;
        colours.insert({static_cast<int>(c.red * 255) / 32, static_cast<int>(c.green * 255) / 32,
                        static_cast<int>(c.blue * 255) / 32});
    }
    EXPECT_LT(black, 3) << "the row shows no picture of the clip";
    EXPECT_GE(colours.size(), 5u) << "the row does not show the clip's colour bars";
}

// The desktop's media controls: on a session bus of its own, playerctl reads
// the title on air from the player in the window and its play-pause stops
// the stream. The program is ended by its own id (SIGTERM), which ends
// xvfb-run and its X server with it.
constexpr const char* MPRISScript = R"sh(P="$1"; OUT="$2"; XVFB="$3"; PIDFILE="$OUT.pid"
KESTREL_AUDIO_SINK='fakesink sync=true' $XVFB sh -c '"$0" KRRadioPlayerViewController full.playing --port 0 >/dev/null 2>&1 & echo $! > "$1"; wait' "$P" "$PIDFILE" &
runner=$!
title=""; status=""
for i in $(seq 1 300); do
  title=$(playerctl -p kestrel-screens metadata title 2>/dev/null)
  status=$(playerctl -p kestrel-screens status 2>/dev/null)
  [ -n "$title" ] && [ "$status" = "Playing" ] && break
  sleep 0.2
done
echo "title=$title" > "$OUT"
echo "before=$status" >> "$OUT"
playerctl -p kestrel-screens play-pause 2>/dev/null
for i in $(seq 1 300); do
  status=$(playerctl -p kestrel-screens status 2>/dev/null)
  [ "$status" = "Stopped" ] && break
  sleep 0.2
done
echo "after=$status" >> "$OUT"
[ -s "$PIDFILE" ] && kill "$(cat "$PIDFILE")"
wait $runner
)sh";

TEST(KestrelScreens, MediaControlsReadTheTitleAndStopTheStream) {
    for (const char* tool : {"dbus-run-session", "playerctl"})
        if (std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) != 0)
            GTEST_SKIP() << tool << " is not installed";
    std::optional<std::string> xvfb = testsupport::privateXvfbCommand();
    if (!xvfb) GTEST_SKIP() << "xvfb-run is not installed";
    std::string script = picturePath("kestrel-screens-mpris.sh");
    std::string out = picturePath("kestrel-screens-mpris.txt");
    fs::remove(out);
    {
        std::ofstream file(script);
        file << MPRISScript;
    }
    int status = std::system(("dbus-run-session -- sh '" + script + "' '" KESTREL_SCREENS_PROGRAM "' '" + out + "' '" +
                              *xvfb + "' >/dev/null 2>&1")
                                 .c_str());
    std::ifstream result(out);
    std::string text((std::istreambuf_iterator<char>(result)), std::istreambuf_iterator<char>());
    if (text.find("title=\n") != std::string::npos && text.find("before=\n") != std::string::npos)
        GTEST_SKIP() << "no session bus or X server could start (status " << status << ")";
    EXPECT_NE(text.find("before=Playing"), std::string::npos) << text;
    EXPECT_EQ(text.find("title=\n"), std::string::npos) << "a title on air: " << text;
    EXPECT_NE(text.find("after=Stopped"), std::string::npos) << text;
}

TEST(KestrelScreens, BadInputIsRefusedWithUsage) {
    EXPECT_EQ(run("", "NoSuchViewController --snapshot /dev/null"), 2);
    EXPECT_EQ(run("", "KRRadioPlayerViewController sideways --port 0 --snapshot /dev/null"), 2);
    EXPECT_EQ(run("", "KRRadioPlayerViewController --radio zero --snapshot /dev/null"), 2);
    EXPECT_EQ(run("", "KRRadioPickerViewController sideways --port 0 --snapshot /dev/null"), 2);
    EXPECT_EQ(run("", "BCListArticlesViewController sideways --port 0 --snapshot /dev/null"), 2);
    EXPECT_EQ(run("", "KRLoadingViewController --now yesterday --dump /dev/null"), 2);
    EXPECT_EQ(run("", "KRLoadingViewController --dump /dev/null --window-snapshot /dev/null"), 2);
    EXPECT_EQ(run("", "--list"), 0);
}

}  // namespace
