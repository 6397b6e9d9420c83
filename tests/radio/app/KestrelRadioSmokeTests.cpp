// The smoke test of the program: the start-up of kestrel-radio
// (KRApplicationRunner, as main() runs it) in the window host on a virtual
// X server of its own (the test runs itself again under `xvfb-run -a`),
// against the development server's files (a fixture server in place of
// the build's 127.0.0.1:8642). It waits for the home screen, opens the menu
// by a click through the X server (xdotool), chooses a radio by a click and
// checks the player plays it. The program itself, run 20 times against a
// listing of 20,000 radios, ends cleanly when SIGTERM comes while the
// answer is being mapped.
#include <gtest/gtest.h>
#include <glib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/HTTPFetcher.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/core/Animator.h"
#include "platform/ui/core/Window.h"
#include "platform/ui/lists/TableView.h"
#include "platform/uiwindow/WindowHost.h"
#include "radio/app/program/KRApplicationRunner.h"
#include "radio/core/audio/KRRadioPlayerController.h"
#include "radio/core/model/KRRadio.h"
#include "radio/screens/shell/KRMenuItemCellController.h"
#include "radio/screens/shell/KRSideViewPanelController.h"
#include "tests/radio/core/RadioTestSupport.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/PrivateXvfb.h"
#include "tests/support/RunLoopDrivers.h"

namespace {

void clickAt(ui::WindowHost& host, ui::View& view) {
    gfx::Rect frame = view.convertRectToView(view.bounds(), nullptr);
    gfx::Point centre{frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2};
    std::optional<gfx::Point> point = host.nativePointForWindowPoint(centre);
    ASSERT_TRUE(point.has_value());
    ASSERT_NE(host.nativeWindowId(), 0u) << "not an X11 window";
    std::string command = "xdotool mousemove --sync --window " + std::to_string(host.nativeWindowId()) + " " +
                          std::to_string(static_cast<int>(point->x)) + " " +
                          std::to_string(static_cast<int>(point->y)) + " click 1";
    gint status = 0;
    GError* error = nullptr;
    ASSERT_TRUE(g_spawn_command_line_sync(command.c_str(), nullptr, nullptr, &status, &error))
        << (error ? error->message : "");
    ASSERT_TRUE(g_spawn_check_wait_status(status, nullptr)) << command;
}

// Whether a thread of process `pid` named `name` is running (not waiting).
bool threadRuns(pid_t pid, const std::string& name) {
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream comm(task.path() / "comm");
        std::string threadName;
        std::getline(comm, threadName);
        if (threadName != name) continue;
        std::ifstream stat(task.path() / "stat");
        std::string line;
        std::getline(stat, line);
        std::string::size_type close = line.rfind(')');
        if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'R') return true;
    }
    return false;
}

}  // namespace

// SIGTERM while the listing's answer is mapped on the "RUDMapper" thread:
// the program ends through its run loop (will-terminate, the pipelines'
// threads stopped and joined) with status 0, never by a crash of a mapping
// thread reading what exit() destroyed. Twenty programs, two at a time:
// each two a test of their own, which CTest runs beside the others.
class KestrelRadioSigtermTest : public testing::TestWithParam<int> {};

TEST_P(KestrelRadioSigtermTest, SIGTERMWhileALargeListingIsMappedEndsCleanly) {
    if (testsupport::rerunUnderPrivateXvfb()) return;
    testsupport::announceDisplayOpened();
    testsupport::FixtureServer server{KESTREL_DEVSERVER_DATA};
    server.answer("/radio/api/get_radio.json/",
                  {.contentType = "application/json", .body = radiotest::radiosAnswer(20000)});
    gchar** environment = g_get_environ();
    for (const char* name : {"KESTREL_SITE_BASE_URL", "KESTREL_MEDIA_BASE_URL", "KESTREL_ADSERVER_BASE_URL"})
        environment = g_environ_setenv(environment, name, server.baseURL().c_str(), TRUE);
    // Two programs at a time, each one its own folders (the instance's
    // socket in a short runtime path, its own store).
    struct Program {
        std::string folder;
        GPid pid = 0;
        int status = 0;
        bool signalled = false, ended = false;
        std::string output() const {
            std::ifstream file(folder + "/output");
            std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            return text.substr(text.size() > 4000 ? text.size() - 4000 : 0);
        }
    };
    constexpr int kAtATime = 2;
    {
        const int first = GetParam() * kAtATime;
        std::vector<Program> programs(kAtATime);
        for (Program& program : programs) {
            char folder[] = "/tmp/kestrel-exit-XXXXXX";
            ASSERT_TRUE(mkdtemp(folder));
            program.folder = folder;
            gchar** own = g_strdupv(environment);
            for (const char* name : {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
                own = g_environ_setenv(own, name, folder, TRUE);
            std::string command = "exec '" KESTREL_RADIO_PROGRAM "' >'" + program.folder + "/output' 2>&1";
            const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
            GError* error = nullptr;
            bool spawned = g_spawn_async(nullptr, const_cast<gchar**>(argv), own, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                                         nullptr, &program.pid, &error);
            g_strfreev(own);
            ASSERT_TRUE(spawned) << (error ? error->message : "");
        }
        // Each one gets SIGTERM as soon as its listing is being mapped.
        auto step = [&] {
            bool all = true;
            for (Program& program : programs) {
                if (!program.ended && waitpid(program.pid, &program.status, WNOHANG) == program.pid)
                    program.ended = true;
                if (!program.ended && !program.signalled && threadRuns(program.pid, "RUDMapper")) {
                    kill(program.pid, SIGTERM);
                    program.signalled = true;
                }
                all = all && program.ended;
            }
            return all;
        };
        bool ended = testsupport::runUntil(step, 180);
        for (std::size_t i = 0; i < programs.size(); ++i) {
            Program& program = programs[i];
            SCOPED_TRACE("round " + std::to_string(first + int(i)));
            if (!program.ended) {
                kill(program.pid, SIGKILL);
                waitpid(program.pid, &program.status, 0);
            }
            std::string text = program.output();
            EXPECT_TRUE(ended && program.signalled) << "never mapped, or SIGTERM did not end it:\n" << text;
            EXPECT_TRUE(WIFEXITED(program.status) && WEXITSTATUS(program.status) == 0)
                << "ended by signal " << (WIFSIGNALED(program.status) ? WTERMSIG(program.status) : 0) << ", status "
                << (WIFEXITED(program.status) ? WEXITSTATUS(program.status) : -1) << ":\n"
                << text;
            EXPECT_NE(text.find("terminating: SIGTERM"), std::string::npos) << text;
            // A helper the program started (the accessibility bus) may
            // still write in its folders for a moment after it ended.
            std::error_code removal;
            bool removed = testsupport::runUntil([&] {
                std::filesystem::remove_all(program.folder, removal);
                return !removal;
            });
            EXPECT_TRUE(removed) << program.folder << " stays: " << removal.message();
        }
    }
    g_strfreev(environment);
}

INSTANTIATE_TEST_SUITE_P(TwoPrograms, KestrelRadioSigtermTest, testing::Range(0, 10));

TEST(KestrelRadioSmokeTest, StartsShowsHomeOpensTheMenuByAClickAndPlaysTheChosenRadio) {
    if (testsupport::rerunUnderPrivateXvfb()) return;
    testsupport::FixtureServer server{KESTREL_DEVSERVER_DATA};
    net::HTTPFetcher::setConnectToForTesting({server.connectToEntry("127.0.0.1", 8642)});
    {
        KRApplicationRunner runner;
        std::string error;
        if (!runner.start(&error)) GTEST_SKIP() << error;
        testsupport::announceDisplayOpened();
        std::fflush(stdout);
        auto& host = runner.host();
        ASSERT_TRUE(testsupport::runUntil([&] { return runner.homeShows() && host.framesDrawn() > 0; }))
            << "the home screen did not show";
        // The window has the icon of the desktop entry the media controls
        // name, given once its first frame is out.
        EXPECT_TRUE(testsupport::runUntil([&] { return host.iconName() == KestrelRadioAppDelegate::ApplicationName; }))
            << "the window has the icon \"" << host.iconName() << "\"";
        auto panel =
            std::dynamic_pointer_cast<KRSideViewPanelController>(runner.delegate()->window()->rootViewController());
        ASSERT_TRUE(panel);

        // The menu button of the home screen, clicked.
        auto items = panel->homeNavController()->viewControllers().front()->navigationItem()->leftBarButtonItems();
        ASSERT_EQ(items.size(), 1u);
        auto menuButton = std::dynamic_pointer_cast<ui::BarButtonItem>(items[0])->customView();
        ASSERT_TRUE(menuButton);
        // Placed in the bar once the side panel's first frame is drawn.
        ASSERT_TRUE(testsupport::runUntil([&] { return menuButton->window() != nullptr; }, 60));
        auto& window = *runner.delegate()->window();
        // Nothing moving and everything drawn: what is clicked is where it shows.
        auto settled = [&] { return ui::Animator::shared().pendingCount() == 0 && !window.displayPending(); };
        ASSERT_TRUE(testsupport::runUntil(settled, 60));
        clickAt(host, *menuButton);
        ASSERT_TRUE(
            testsupport::runUntil([&] { return panel->state() == KRSidePanelContainer::State::LeftVisible; }, 60))
            << "the click did not open the menu";
        ASSERT_TRUE(testsupport::runUntil(settled, 60)) << "the slide did not end";

        // The second radio of the menu, clicked.
        auto table = panel->menuVC()->tableView();
        auto cell = std::dynamic_pointer_cast<KRMenuTableViewCell>(
            table->cellForRowAtIndexPath({KRMenuViewController::SectionRadios, 1}));
        ASSERT_TRUE(cell);
        std::string title = cell->titleLabel()->text();
        clickAt(host, *cell);
        ASSERT_TRUE(testsupport::runUntil([&] {
            auto radio = KRRadioPlayerController::sharedInstance()->radio();
            return radio && radio->title() == title;
        })) << "the click did not choose "
            << title;
        EXPECT_TRUE(
            testsupport::runUntil([&] { return panel->state() == KRSidePanelContainer::State::CenterVisible; }, 60));
        EXPECT_EQ(panel->centerPanel(), panel->homeNavController());
        KRRadioPlayerController::sharedInstance()->setRadio(nullptr);
    }
    net::HTTPFetcher::setConnectToForTesting({});
}

// The program started twice in one home, in a window: the second start finds
// the lists stored and shows the side panel at once. Each start shows its
// home screen (the program then writes home.png and ends with status 0).
// Both start on the test's one private X server, as a person's two starts
// on one desktop.
TEST(KestrelRadioSmokeTest, InAWindowItShowsTheHomeAtEachOfTwoStartsInOneHome) {
    if (testsupport::rerunUnderPrivateXvfb()) return;
    testsupport::announceDisplayOpened();
    testsupport::FixtureServer server{KESTREL_DEVSERVER_DATA};
    const std::string shots = std::string(std::getenv("XDG_CACHE_HOME")) + "/shots";
    const std::string base = server.baseURL();
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        std::filesystem::remove_all(shots);
        std::filesystem::create_directories(shots);
        std::string command = "env KESTREL_SITE_BASE_URL=" + base + " KESTREL_MEDIA_BASE_URL=" + base +
                              " KESTREL_ADSERVER_BASE_URL=http://127.0.0.1:9 KESTREL_SCREENSHOT_DIR='" + shots +
                              "' timeout -k 5 50 '" KESTREL_RADIO_PROGRAM "' >/dev/null 2>&1";
        // No ad to wait for (nothing answers on port 9); a hung start is
        // killed (status 124 or 137) before the test's own limit.
        int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << command;
        ASSERT_EQ(WEXITSTATUS(status), 0) << command;
        EXPECT_TRUE(std::filesystem::exists(shots + "/home.png"));
    }
}
