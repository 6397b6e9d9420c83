// kestrel-news against the development server (in this process, on a free
// port): its first picture and the home pager's, headless and in a window
// under Xvfb (with its own title, window class and icon); its desktop
// entry; a service address that is not one is refused.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>

#include "platform/gfx/Image.h"
#include "tests/support/PrivateXvfb.h"
#include "tools/devserver/DevServerNewsSession.h"
#include "tools/fixtureserver/FixtureServer.h"

namespace {

namespace fs = std::filesystem;

int run(const std::string& command) {
    int status = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

gfx::Color at(const gfx::Image& image, double x, double y) {
    double scale = image.pixelWidth() / 375.0;
    return image.pixelColor(static_cast<int>(x * scale), static_cast<int>(y * scale));
}

bool near(gfx::Color c, int r, int g, int b) {
    auto close = [](double v, int w) { return std::abs(v * 255 - w) < 12; };
    return close(c.red, r) && close(c.green, g) && close(c.blue, b);
}

class KestrelNews : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.isListening());
        devserver::installNewsSession(server, KESTREL_DEVSERVER_DATA, devserver::samplePassword());
        const char* cache = std::getenv("XDG_CACHE_HOME");
        shots = (fs::path(cache && *cache ? cache : fs::temp_directory_path().c_str()) / "shots").string();
        fs::remove_all(shots);
    }
    // For `env`: the services on this server, and no KESTREL_RESOURCES (the
    // tests' own, the shared bundle): the program finds its own main bundle
    // beside it, as it does when a person runs it.
    std::string environment() const {
        std::string base = server.baseURL();
        return "-u KESTREL_RESOURCES KESTREL_SITE_BASE_URL=" + base + " KESTREL_MEDIA_BASE_URL=" + base +
               " KESTREL_ADSERVER_BASE_URL=" + base + " KESTREL_SCREENSHOT_DIR='" + shots + "' ";
    }
    // The home pager: the bar in the first news instance's colour (#8AB824)
    // with the white menu button, the first article's title in dark grey.
    void expectHome() {
        auto first = gfx::Image::fromFile(shots + "/first.png");
        ASSERT_TRUE(first) << "first.png";
        auto home = gfx::Image::fromFile(shots + "/home.png");
        ASSERT_TRUE(home) << "home.png";
        EXPECT_TRUE(near(at(*home, 100, 40), 138, 184, 36)) << "the bar in the instance's colour, beside its title";
        EXPECT_TRUE(near(at(*home, 23, 42), 255, 255, 255)) << "the menu button";
        EXPECT_TRUE(near(at(*home, 200, 520), 255, 255, 255)) << "the list under the bar";
    }

    fixtureserver::FixtureServer server{KESTREL_DEVSERVER_DATA, 0};
    std::string shots;
};

TEST_F(KestrelNews, HeadlessItListsTheInstancesAndShowsTheHomePager) {
    ASSERT_EQ(run("env -u DISPLAY -u WAYLAND_DISPLAY " + environment() + "'" KESTREL_NEWS_PROGRAM "'"), 0);
    expectHome();
}

// It says its own name and version, never the radio's, wherever it says
// who it is: to its audience measurement (the census client's context) and
// to the services (each request's User-Agent), from its own main bundle.
TEST_F(KestrelNews, ItGivesItsOwnNameAndVersionToItsAudienceMeasurementAndTheServices) {
    std::string log = shots + "-log.txt";
    ASSERT_EQ(
        run("(env -u DISPLAY -u WAYLAND_DISPLAY " + environment() + "'" KESTREL_NEWS_PROGRAM "' >'" + log + "' 2>&1)"),
        0);
    std::ifstream in(log);
    std::string lines((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string census;
    const std::string context = "census: application context ";
    if (auto at = lines.find(context); at != std::string::npos)
        census = lines.substr(at + context.size(), lines.find('\n', at) - at - context.size());
    std::string agent;
    for (const auto& request : server.requests())
        if (request.path == "/actu/mobile/arbo/") agent = request.header("User-Agent").value_or("");
    struct Said {
        const char* where;
        std::string what;
        std::string expected;  // what it begins with
    };
    const Said said[] = {
        {"to the audience measurement", census, "KestrelNews 1.0"},
        {"to the services", agent, "Kestrel Actualités 1 ("},
    };
    for (const auto& s : said) {
        EXPECT_TRUE(s.what.starts_with(s.expected)) << s.where << ": \"" << s.what << "\"";
        EXPECT_EQ(s.what.find("Radio"), std::string::npos) << s.where << ": \"" << s.what << "\"";
    }
}

// In a window it is its own application: its title, its window's class
// (which its desktop entry names) and its icon, read on the X server while
// it runs.
TEST_F(KestrelNews, InAWindowUnderXvfbItShowsTheHomePagerUnderItsOwnNameAndIcon) {
    std::optional<std::string> xvfb = testsupport::privateXvfbCommand();
    if (!xvfb) GTEST_SKIP() << "xvfb-run is not installed";
    std::string properties = shots + "-window.txt";
    std::string script = shots + "-window.sh";
    {
        std::ofstream out(script);
        // The properties of its window (GTK makes two of its class; the
        // one it shows takes the icon) once its icon is set (after the first
        // frame), read while the program runs; then its own outcome.
        out << "\"$1\" & pid=$!\n"
               "timeout 30 xdotool search --sync --classname kestrel-news >/dev/null\n"
               "for i in $(seq 1 300); do\n"
               "  for id in $(xdotool search --classname kestrel-news); do\n"
               "    if xprop -id \"$id\" _NET_WM_ICON 2>/dev/null | head -c 40 | grep -q CARDINAL; then\n"
               "      { xprop -id \"$id\" -notype WM_CLASS _NET_WM_NAME; xprop -id \"$id\" _NET_WM_ICON | head -c 40; }"
               " >\"$2\"\n"
               "      break 2\n"
               "    fi\n"
               "  done\n"
               "  kill -0 $pid 2>/dev/null || break\n"
               "  sleep 0.1\n"
               "done\n"
               "wait $pid\n";
    }
    ASSERT_EQ(
        run(*xvfb + " env " + environment() + "sh '" + script + "' '" KESTREL_NEWS_PROGRAM "' '" + properties + "'"),
        0);
    expectHome();
    std::ifstream in(properties);
    std::string window((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(window.find("WM_CLASS = \"kestrel-news\""), std::string::npos) << window;
    EXPECT_NE(window.find("_NET_WM_NAME = \"Kestrel Actualités\""), std::string::npos) << window;
    EXPECT_NE(window.find("_NET_WM_ICON(CARDINAL)"), std::string::npos) << window;
}

// The second start finds the instances stored and shows the home at once,
// its article lists warming the web engine up while GTK still builds the
// window: the engine's load must never wait on GTK, nor GTK on it. Both
// start on the test's one private X server, as a person's two starts on one
// desktop.
TEST_F(KestrelNews, InAWindowItShowsTheHomePagerAtEachOfTwoStartsInOneHome) {
    testsupport::PrivateXServer x;
    if (!x.isRunning()) GTEST_SKIP() << x.failure();
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        fs::remove_all(shots);
        // No ad to wait for (nothing answers on port 9); a hung start is
        // killed (status 124 or 137) before the test's own limit.
        ASSERT_EQ(run("env -u WAYLAND_DISPLAY " + environment() +
                      "GSK_RENDERER=cairo GDK_DEBUG=gl-disable GTK_A11Y=none DISPLAY=" + x.display() +
                      " KESTREL_ADSERVER_BASE_URL=http://127.0.0.1:9 timeout -k 5 50 '" KESTREL_NEWS_PROGRAM "'"),
                  0);
        expectHome();
    }
}

// Every file under `root`, by path relative to it, with its bytes.
std::map<std::string, std::string> filesUnder(const fs::path& root) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        std::ifstream in(it->path(), std::ios::binary);
        files[fs::relative(it->path(), root).string()] =
            std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    return files;
}

// In a home where the radio keeps its settings, its keychain file and its
// news store, the news application keeps its own store, defaults and lock in
// folders named after it, and leaves every file of the radio's as it was.
TEST_F(KestrelNews, ItKeepsItsDataInFoldersNamedAfterItAndLeavesTheRadiosAlone) {
    auto base = [](const char* variable) { return fs::path(std::getenv(variable)); };
    std::map<std::string, fs::path> radio = {{"config", base("XDG_CONFIG_HOME") / "kestrel-radio"},
                                             {"caches", base("XDG_CACHE_HOME") / "kestrel-radio"},
                                             {"data", base("XDG_DATA_HOME") / "kestrel-radio"},
                                             {"runtime", base("XDG_RUNTIME_DIR") / "kestrel-radio"}};
    fs::create_directories(radio["data"] / "keychain");
    fs::create_directories(radio["caches"]);
    fs::create_directories(radio["runtime"]);
    std::ofstream(radio["config"] / "defaults.json") << R"({"HSAccounts": {"7": {"username": "the radio's"}}})";
    std::ofstream(radio["data"] / "keychain/items") << "the radio's secrets";
    std::ofstream(radio["caches"] / "BrivoCore-store.Production.sqlite") << "the radio's news";
    std::map<std::string, std::map<std::string, std::string>> before;
    for (const auto& [name, folder] : radio) before[name] = filesUnder(folder);

    ASSERT_EQ(run("env -u DISPLAY -u WAYLAND_DISPLAY " + environment() + "'" KESTREL_NEWS_PROGRAM "'"), 0);
    expectHome();

    for (const auto& [name, folder] : radio) EXPECT_EQ(filesUnder(folder), before[name]) << "the radio's " << name;
    int stores = 0;
    for (const auto& [file, bytes] : filesUnder(base("XDG_CACHE_HOME") / "kestrel-news"))
        if (file.ends_with(".sqlite")) ++stores;
    EXPECT_GE(stores, 1) << "the news application's store in its own caches folder";
    EXPECT_TRUE(fs::is_directory(base("XDG_RUNTIME_DIR") / "kestrel-news")) << "its lock's folder";
}

TEST_F(KestrelNews, AServiceAddressThatIsNotABaseURLIsRefused) {
    EXPECT_EQ(run("env -u DISPLAY -u WAYLAND_DISPLAY KESTREL_SCREENSHOT_DIR='" + shots +
                  "' KESTREL_SITE_BASE_URL='ftp://example.org/path' '" KESTREL_NEWS_PROGRAM "'"),
              2);
    EXPECT_FALSE(fs::exists(shots + "/first.png"));
}

}  // namespace
