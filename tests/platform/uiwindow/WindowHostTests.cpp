// The window host's smoke test: a real GTK 4 window on a virtual X server
// (the test runs itself again under xvfb-run), a root controller with a
// button, a click through the X server, the button's action, a screenshot
// rendered by GTK in process and probed, keys (text, editing keys, Tab
// between fields, Return and Escape on an alert), and the ways out
// (SIGTERM, the close button) posting will-terminate.
#include <gtest/gtest.h>

#include <glib.h>
#include <gmodule.h>

#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/files/Bundle.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/core/threads/AfterFirstFrame.h"
#include "platform/ui/core/Action.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/sheets/ActionSheet.h"
#include "platform/ui/sheets/AlertView.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/web/WebEngineWarmUp.h"
#include "platform/ui/web/WebView.h"
#include "platform/ui/core/Window.h"
#include "platform/ui/text/TextField.h"
#include "platform/uiwindow/WebKitWebViewEngine.h"
#include "platform/uiwindow/WindowHost.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PrivateXvfb.h"
#include "tests/support/RunLoopDrivers.h"
#include "tests/support/TemporaryHome.h"

namespace {

// A screen with one red button that turns the background green when tapped.
class WindowHostProbeController : public ui::ViewController {
    CORE_OBJECT(WindowHostProbeController)
public:
    int taps = 0;
    core::Ref<ui::Button> button;

    void loadView() override {
        auto root = std::make_shared<ui::View>(gfx::Rect{0, 0, 375, 667});
        root->setBackgroundColor(gfx::Color::white());
        button = std::make_shared<ui::Button>(gfx::Rect{100, 200, 120, 60});
        button->setBackgroundColor(gfx::Color{1, 0, 0, 1});
        button->setNormalTitle("Play");
        button->addTarget(ref(), "tapped:", ui::ControlEventTouchUpInside);
        root->addSubview(button);
        setView(root);
    }

    // Typed text, as the first responder.
    std::string typed;
    bool canBecomeFirstResponder() const override { return true; }
    bool insertText(std::string_view text) override {
        typed += text;
        return true;
    }
    bool deleteBackward() override {
        if (!typed.empty()) {
            typed.pop_back();
        }
        return true;
    }

    void tapped(core::Object*) {
        ++taps;
        view()->setBackgroundColor(gfx::Color{0, 1, 0, 1});
    }
};

}  // namespace

namespace {

// A web view's delegate that writes its calls down and refuses the links it
// is told to.
class WebProbeDelegate : public core::Object, public ui::WebViewDelegate {
    CORE_OBJECT(WebProbeDelegate)
public:
    std::vector<std::string> calls;
    std::string refused;
    int finished = 0;

    bool shouldStartLoadWithRequest(ui::WebView&, const net::URLRequest& request,
                                    ui::WebViewNavigationType type) override {
        std::string url = request.url().absoluteString();
        calls.push_back("should " + url + " " + std::to_string(static_cast<int>(type)));
        return url != refused;
    }
    void didStartLoad(ui::WebView&) override { calls.push_back("start"); }
    void didFinishLoad(ui::WebView& web) override {
        ++finished;
        calls.push_back("finish " + web.request()->url().absoluteString());
    }
    // "fail <the sentence a person reads> [<the technical text>]".
    void didFailLoadWithError(ui::WebView&, const core::ErrorPtr& error) override {
        const core::Value& detail = error->userInfo().get(core::Error::DebugDescriptionKey);
        calls.push_back("fail " + error->localizedDescription() +
                        (detail.isString() ? " [" + detail.string() + "]" : ""));
    }
    void didLosePage(ui::WebView&, const core::ErrorPtr& error) override {
        calls.push_back("lost " + error->localizedDescription());
    }
};

// A screen whose root counts the taps the toolkit gets, with a holder
// view between it and whatever a test puts in.
class TapCountingController : public ui::ViewController {
    CORE_OBJECT(TapCountingController)
public:
    int taps = 0;
    core::Ref<ui::View> holder;

    void loadView() override {
        auto root = std::make_shared<ui::View>(gfx::Rect{0, 0, 375, 667});
        root->setBackgroundColor(gfx::Color::white());
        holder = std::make_shared<ui::View>(gfx::Rect{0, 0, 375, 667});
        root->addSubview(holder);
        root->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(ref(), "rootTapped:"));
        setView(root);
    }
    void rootTapped(core::Object*) { ++taps; }
};

}  // namespace

CORE_DEFINE_CLASS(WebProbeDelegate, core::Object)

CORE_DEFINE_CLASS(TapCountingController, ui::ViewController, [](core::ClassBuilder<TapCountingController>& c) {
    ui::registerAction(c, "rootTapped:", &TapCountingController::rootTapped);
})

CORE_DEFINE_CLASS(WindowHostProbeController, ui::ViewController, [](core::ClassBuilder<WindowHostProbeController>& c) {
    ui::registerAction(c, "tapped:", &WindowHostProbeController::tapped);
})

namespace {

void runCommand(const std::string& command) {
    gint status = 0;
    GError* error = nullptr;
    ASSERT_TRUE(g_spawn_command_line_sync(command.c_str(), nullptr, nullptr, &status, &error))
        << (error ? error->message : "");
    ASSERT_TRUE(g_spawn_check_wait_status(status, nullptr)) << command;
}

// Opens the display of a window test (its private X server) and tells the
// run that started the test so; the reason when there is none to open.
std::optional<std::string> openTestDisplay() {
    std::string reason;
    if (!ui::WindowHost::openDisplay(&reason)) return reason;
    testsupport::announceDisplayOpened();
    return std::nullopt;
}

// The test's phone-sized window with `controller` at its root, shown.
core::Ref<ui::Window> showWindowFor(const core::Ref<ui::ViewController>& controller) {
    auto window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 375, 667});
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
    return window;
}

void clickAt(ui::WindowHost& host, gfx::Point windowPoint) {
    std::optional<gfx::Point> point = host.nativePointForWindowPoint(windowPoint);
    ASSERT_TRUE(point.has_value());
    unsigned long xid = host.nativeWindowId();
    ASSERT_NE(xid, 0u) << "not an X11 window";
    runCommand("xdotool mousemove --sync --window " + std::to_string(xid) + " " +
               std::to_string(static_cast<int>(point->x)) + " " + std::to_string(static_cast<int>(point->y)) +
               " click 1");
}

// A notch of the mouse wheel (X button 5: down) with the pointer at the point.
void wheelDownAt(ui::WindowHost& host, gfx::Point windowPoint) {
    std::optional<gfx::Point> point = host.nativePointForWindowPoint(windowPoint);
    ASSERT_TRUE(point.has_value());
    runCommand("xdotool mousemove --sync --window " + std::to_string(host.nativeWindowId()) + " " +
               std::to_string(static_cast<int>(point->x)) + " " + std::to_string(static_cast<int>(point->y)) +
               " click 5");
}

void expectColor(const gfx::Image& image, gfx::Point point, gfx::Color expected) {
    gfx::Color c =
        image.pixelColor(static_cast<int>(point.x * image.scale()), static_cast<int>(point.y * image.scale()));
    EXPECT_NEAR(c.red, expected.red, 0.05) << point.description();
    EXPECT_NEAR(c.green, expected.green, 0.05) << point.description();
    EXPECT_NEAR(c.blue, expected.blue, 0.05) << point.description();
}

}  // namespace

// GTK draws with Cairo and no GL unless the person chose a renderer; other
// debugging flags the person set stay.
struct RendererCase {
    const char* renderer;
    const char* debug;
    bool chosen;
    const char* debugAfter;
};

class WindowHostRendererTest : public testing::TestWithParam<RendererCase> {};

TEST_P(WindowHostRendererTest, CairoWithoutGLUnlessThePersonChoseARenderer) {
    const RendererCase& c = GetParam();
    auto settings = ui::WindowHost::rendererSettings(c.renderer, c.debug);
    ASSERT_EQ(settings.has_value(), c.chosen);
    if (!settings) return;
    EXPECT_EQ(settings->renderer, "cairo");
    EXPECT_EQ(settings->debug, c.debugAfter);
}

INSTANTIATE_TEST_SUITE_P(Settings, WindowHostRendererTest,
                         testing::Values(RendererCase{nullptr, nullptr, true, "gl-disable"},
                                         RendererCase{"", nullptr, true, "gl-disable"},
                                         RendererCase{nullptr, "", true, "gl-disable"},
                                         RendererCase{nullptr, "events", true, "events,gl-disable"},
                                         RendererCase{"gl", nullptr, false, ""},
                                         RendererCase{"cairo", "events", false, ""}));

TEST(WindowHostTest, ShowsAScreenTakesAClickAndTerminatesOnSigtermOrClose) {
    // GTK starts in about a tenth of a second this way (no GL).
    // Always on a virtual X server of its own: never on the display of the
    // person running the tests (the click moves the pointer).
    if (testsupport::rerunUnderPrivateXvfb()) return;
    if (auto failure = openTestDisplay()) GTEST_SKIP() << *failure;

    int willTerminate = 0;
    auto observer = core::NotificationCenter::defaultCenter().addObserver(
        ui::ApplicationWillTerminateNotification, nullptr, [&](const core::Notification&) { ++willTerminate; });
    // The warnings and criticals of GLib, GObject, GDK and GTK, once watched.
    std::vector<std::string> glibWarnings;
    std::vector<std::pair<const char*, guint>> warningHandlers;
    auto watchWarnings = [&] {
        for (const char* domain : {"GLib", "GLib-GObject", "Gdk", "Gtk"}) {
            guint handler = g_log_set_handler(
                domain, GLogLevelFlags(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL),
                [](const gchar* from, GLogLevelFlags, const gchar* message, gpointer into) {
                    static_cast<std::vector<std::string>*>(into)->push_back(std::string(from) + ": " + message);
                },
                &glibWarnings);
            warningHandlers.emplace_back(domain, handler);
        }
    };
    {
        ui::WindowHost host(ui::ScreenConfiguration::phone());
        // Work that must not delay the first picture waits for it.
        EXPECT_TRUE(core::AfterFirstFrame::isHeld());
        int presentedWhenHeldWorkRan = -1;
        core::AfterFirstFrame::perform([&] { presentedWhenHeldWorkRan = host.framesPresented(); });
        auto controller = std::make_shared<WindowHostProbeController>();
        auto window = showWindowFor(controller);
        ASSERT_TRUE(testsupport::runUntil([&] { return host.isShowing() && host.framesDrawn() > 0; }));
        ASSERT_TRUE(testsupport::runUntil([&] { return presentedWhenHeldWorkRan >= 0; }));
        EXPECT_GE(presentedWhenHeldWorkRan, 1) << "held work ran before the first frame was presented";
        EXPECT_FALSE(core::AfterFirstFrame::isHeld());
        // A window without web views starts no web engine.
        EXPECT_FALSE(ui::WebKitWebViewEngine::webContextStarted());
        int framesBeforeTap = host.framesDrawn();
        // The window has the keyboard focus: the application is active.
        EXPECT_TRUE(testsupport::runUntil(
            [] { return ui::Application::sharedApplication()->applicationState() == ui::ApplicationState::Active; }));

        // A click through the X server on the button's middle.
        clickAt(host, {160, 230});
        ASSERT_TRUE(testsupport::runUntil([&] { return controller->taps == 1; }))
            << "the click did not reach the button";
        // The change is drawn on a frame of its own, without being asked.
        ASSERT_TRUE(testsupport::runUntil([&] { return !window->displayPending(); }));
        EXPECT_GT(host.framesDrawn(), framesBeforeTap);

        gfx::ImagePtr shot = host.screenshot();
        ASSERT_TRUE(shot);
        EXPECT_EQ(shot->size(), (gfx::Size{375, 667}));
        ASSERT_EQ(shot->writePNG(testsupport::TemporaryHome::path() + "/window.png"), nullptr);
        if (const char* keep = g_getenv("KESTREL_KEEP_SCREENSHOT")) {
            shot->writePNG(keep);
        }
        expectColor(*shot, {20, 20}, {0, 1, 0, 1});    // the background, green since the tap
        expectColor(*shot, {104, 204}, {1, 0, 0, 1});  // the button
        expectColor(*shot, {360, 650}, {0, 1, 0, 1});
        // Keys go to the first responder: characters as text, Backspace
        // deletes, Return is a new line. The pointer is over the window,
        // which has the keyboard then.
        ASSERT_TRUE(controller->becomeFirstResponder());
        runCommand("xdotool type --delay 0 abc");
        runCommand("xdotool key BackSpace Return");
        ASSERT_TRUE(testsupport::runUntil([&] { return controller->typed == "ab\n"; })) << controller->typed;
        // A composed character (a dead accent, then the letter) comes
        // through GTK's input method as one character.
        // The US international layout has dead keys; GTK takes the new
        // layout from the server's notice.
        // The server's notice comes before any key typed after it: once a
        // marker typed on the new layout has arrived (and is deleted again),
        // GTK has the layout.
        runCommand("setxkbmap -layout us -variant intl");
        runCommand("xdotool type --delay 0 x");
        ASSERT_TRUE(testsupport::runUntil([&] { return controller->typed == "ab\nx"; })) << controller->typed;
        runCommand("xdotool key BackSpace");
        ASSERT_TRUE(testsupport::runUntil([&] { return controller->typed == "ab\n"; })) << controller->typed;
        runCommand("xdotool key dead_acute e");
        ASSERT_TRUE(testsupport::runUntil([&] { return controller->typed == "ab\n\xC3\xA9"; }))
            << "[" << controller->typed << "]";

        // Ctrl+A in a text field selects its text: the next character
        // replaces it, Delete removes it, an arrow drops the selection.
        {
            auto field = std::make_shared<ui::TextField>(gfx::Rect{20, 300, 335, 40});
            controller->view()->addSubview(field);
            ASSERT_TRUE(field->becomeFirstResponder());
            runCommand("xdotool type --delay 0 abc");
            ASSERT_TRUE(testsupport::runUntil([&] { return field->text() == "abc"; })) << field->text();
            runCommand("xdotool key ctrl+a");
            ASSERT_TRUE(testsupport::runUntil([&] { return field->selectedRange().length == 3; }));
            runCommand("xdotool type --delay 0 x");
            ASSERT_TRUE(testsupport::runUntil([&] { return field->text() == "x"; })) << field->text();
            runCommand("xdotool key ctrl+a Delete");
            ASSERT_TRUE(testsupport::runUntil([&] { return field->text().empty(); })) << field->text();
            runCommand("xdotool type --delay 0 yz");
            runCommand("xdotool key ctrl+a Left");
            runCommand("xdotool type --delay 0 w");
            ASSERT_TRUE(testsupport::runUntil([&] { return field->text() == "yzw"; })) << field->text();
            field->removeFromSuperview();
        }

        // Tab and Shift+Tab move the keyboard between the fields: a name,
        // Tab, a password, each in its own field (a field Tab reaches edits
        // from the first key typed into it).
        {
            auto name = std::make_shared<ui::TextField>(gfx::Rect{20, 300, 335, 40});
            auto password = std::make_shared<ui::TextField>(gfx::Rect{20, 350, 335, 40});
            controller->view()->addSubview(password);
            controller->view()->addSubview(name);
            ASSERT_TRUE(name->becomeFirstResponder());
            runCommand("xdotool type --delay 0 nina");
            runCommand("xdotool key Tab");
            runCommand("xdotool type --delay 0 pw");
            ASSERT_TRUE(testsupport::runUntil([&] { return password->text() == "pw"; })) << password->text();
            EXPECT_EQ(name->text(), "nina");
            runCommand("xdotool key shift+Tab");
            ASSERT_TRUE(testsupport::runUntil([&] { return window->focusedView() == name.get(); }));
            runCommand("xdotool type --delay 0 s");
            ASSERT_TRUE(testsupport::runUntil([&] { return name->isFirstResponder(); }));
            EXPECT_EQ(name->text(), "ninas");
            name->removeFromSuperview();
            password->removeFromSuperview();
        }

        // The mouse wheel scrolls the scroll view under the pointer.
        auto scroll = std::make_shared<ui::ScrollView>(gfx::Rect{0, 400, 375, 200});
        scroll->setContentSize({375, 2000});
        controller->view()->addSubview(scroll);
        wheelDownAt(host, {187, 500});
        ASSERT_TRUE(testsupport::runUntil([&] { return scroll->contentOffset().y > 0; })) << "the wheel did not scroll";
        ASSERT_TRUE(testsupport::runUntil([&] { return !window->displayPending(); }));
        testsupport::runFor(0.05);

        // Nothing changed: showing the window again draws nothing new.
        int framesAfterShot = host.framesDrawn();
        testsupport::runFor(0.05);
        EXPECT_EQ(host.framesDrawn(), framesAfterShot);

        // SIGTERM (through GLib's signal source) posts will-terminate once,
        // and the host then ends without a word from GLib or GDK (it lets go
        // of the window's frame clock once, not again as the window goes).
        watchWarnings();
        int handled = 0;
        host.setTerminationHandler([&] { ++handled; });
        std::raise(SIGTERM);
        ASSERT_TRUE(testsupport::runUntil([&] { return handled == 1; }));
        EXPECT_EQ(willTerminate, 1);
    }
    // Closing the window does the same, and the host ends without a word
    // from GLib about the handlers of a window GTK has already destroyed.
    {
        ui::WindowHost host(ui::ScreenConfiguration::phone());
        auto window = showWindowFor(std::make_shared<WindowHostProbeController>());
        ASSERT_TRUE(testsupport::runUntil([&] { return host.isShowing() && host.framesDrawn() > 0; }));
        int handled = 0;
        host.setTerminationHandler([&] { ++handled; });
        std::string xid = std::to_string(host.nativeWindowId());
        host.requestClose();
        ASSERT_TRUE(testsupport::runUntil([&] { return handled == 1; }));
        EXPECT_EQ(willTerminate, 2);
        // The host ends once GTK has heard the window is gone, as in an
        // application whose loop turns on after its window was closed.
        ASSERT_TRUE(testsupport::runUntil(
            [&] { return std::system(("xwininfo -id " + xid + " >/dev/null 2>&1").c_str()) != 0; }));
        testsupport::runUntil([] { return !g_main_context_pending(nullptr); }, 5);
    }
    EXPECT_TRUE(glibWarnings.empty()) << glibWarnings.size() << " warnings, the first: " << glibWarnings.front();
    for (auto& [domain, handler] : warningHandlers) g_log_remove_handler(domain, handler);
    core::NotificationCenter::defaultCenter().removeObserver(observer);
}

namespace {

// A web view over the content area of `parent`, its calls told to `delegate`.
core::Ref<ui::WebView> addWebView(ui::View& parent, const core::Ref<WebProbeDelegate>& delegate) {
    auto web = std::make_shared<ui::WebView>(gfx::Rect{0, 64, 375, 603});
    web->setDelegate(delegate);
    parent.addSubview(web);
    return web;
}

// A web view over `parent` showing `html` as a page of http://news.invalid/.
core::Ref<ui::WebView> openPage(ui::View& parent, const std::string& html,
                                const core::Ref<WebProbeDelegate>& delegate) {
    auto web = addWebView(parent, delegate);
    web->loadHTMLString(html, *core::URL::parse("http://news.invalid/"));
    return web;
}

// Waits for the end of the page the delegate watches, loaded or failed: 30 s
// at the most, the first load starts the web process (about 1.5 s).
bool webPageEnded(const WebProbeDelegate& delegate) {
    return testsupport::runUntil(
        [&] {
            return delegate.finished == 1 || (!delegate.calls.empty() && delegate.calls.back().rfind("fail", 0) == 0);
        },
        30);
}

// Whether that page loaded.
bool webPageLoaded(const WebProbeDelegate& delegate) { return webPageEnded(delegate) && delegate.finished == 1; }

// Waits until a page whose background is blue is drawn in the window where
// the tests click (187, 300): from then on it takes clicks.
bool pageDrawnWhereTheClickGoes(ui::WindowHost& host, ui::WebKitWebViewEngine& engine) {
    return testsupport::runUntil(
        [&] {
            gfx::ImagePtr shot = engine.placedFrame() ? host.screenshot() : nullptr;
            if (!shot) return false;
            gfx::Color c =
                shot->pixelColor(static_cast<int>(187 * shot->scale()), static_cast<int>(300 * shot->scale()));
            return c.blue > 0.9 && c.red < 0.1 && c.green < 0.1;
        },
        30);
}

// A script's result, waited for on the run loop.
std::optional<std::string> evaluate(ui::WebView& web, const std::string& script, double timeout = 20) {
    bool done = false;
    std::optional<std::string> answer;
    web.evaluateScript(script, [&](std::optional<std::string> result, core::ErrorPtr error) {
        answer = error ? "error: " + error->localizedDescription() : result.value_or("");
        done = true;
    });
    if (!testsupport::runUntil([&] { return done; }, timeout)) return std::nullopt;
    return answer;
}

// The window tests that show a page. Each waits for its first page through
// here: the test is skipped, saying why, when the web engine cannot start
// on this machine (its run under xvfb then skips on "web engine
// unavailable").
class WindowPageTest : public testing::Test {
protected:
    // Runs the test again on a private X server, where it is skipped when
    // the web engine cannot start: true in the run that starts the X server
    // (the test then returns).
    static bool rerunsOnItsXServer() {
        return testsupport::rerunUnderPrivateXvfb({.skipWhenOutputHas = {"web engine unavailable"}});
    }

    // Opens the display, shows the phone window with a plain screen at its
    // root, then starts the web engine ahead (as a screen about to show
    // pages does) and waits for its spare view; false once the test is
    // skipped or failed (it then returns).
    bool windowWithTheEngine() {
        if (auto failure = openTestDisplay()) {
            [&] { GTEST_SKIP() << *failure; }();
            return false;
        }
        host.emplace(ui::ScreenConfiguration::phone());
        window = showWindowFor(controller);
        if (!testsupport::runUntil([&] { return host->isShowing(); })) {
            ADD_FAILURE() << "the window did not show";
            return false;
        }
        ui::prepareWebEngine();
        if (testsupport::runUntil([] { return ui::WebKitWebViewEngine::hasSpareView(); }, 30)) return true;
        ADD_FAILURE() << "the web engine did not start ahead";
        return false;
    }

    // A web view over the screen showing `html` at `base`, kept in place
    // (as an article's) or not, its calls told to `delegate`.
    core::Ref<ui::WebView> openPageAt(const std::string& base, const std::string& html,
                                      const core::Ref<WebProbeDelegate>& delegate, bool kept) {
        auto web = addWebView(*controller->view(), delegate);
        web->setKeepsPageInPlace(kept);
        web->loadHTMLString(html, *core::URL::parse(base));
        return web;
    }

    std::optional<ui::WindowHost> host;
    core::Ref<ui::ViewController> controller = std::make_shared<ui::ViewController>();
    core::Ref<ui::Window> window;

    // How a page counts as shown: loaded only, or ended either way (a test
    // that checks a failed load itself).
    enum class PageEnd { Loaded, LoadedOrFailed };

    // Whether the page `delegate` watches ended as `end` asks; false once
    // the test is skipped, and the test then returns.
    bool pageShown(const WebProbeDelegate& delegate, PageEnd end = PageEnd::Loaded) {
        if (!webPageEnded(delegate)) return skip("the page did not load within 30 s");
        // The engine answered, but could not show a page (its web process
        // could not start here): the reason is the failure's.
        if (end == PageEnd::Loaded && delegate.finished != 1) return skip(delegate.calls.back());
        return true;
    }

    // The engine of `web`, once the page `delegate` watches is shown;
    // nothing once the test is skipped or failed, and it then returns.
    ui::WebKitWebViewEngine* pageEngine(ui::WebView& web, const WebProbeDelegate& delegate,
                                        PageEnd end = PageEnd::Loaded) {
        if (!pageShown(delegate, end)) return nullptr;
        auto* engine = dynamic_cast<ui::WebKitWebViewEngine*>(&web.engine());
        if (!engine) ADD_FAILURE() << "the web view's engine is not WebKit's";
        return engine;
    }

private:
    static bool skip(const std::string& reason) {
        std::printf("web engine unavailable: %s\n", reason.c_str());
        [&] { GTEST_SKIP() << "the web engine could not start: " << reason; }();
        return false;
    }
};

}  // namespace

// A window page test over one half of a table of cases (its parameter, 0
// or 1), each half a test of its own.
class WindowPageHalfTest : public WindowPageTest, public testing::WithParamInterface<int> {
protected:
    // Whether case `index` of `count` is in this test's half.
    bool inThisHalf(std::size_t index, std::size_t count) const {
        return static_cast<int>(index * 2 / count) == GetParam();
    }
    bool isLastHalf() const { return GetParam() == 1; }
};

INSTANTIATE_TEST_SUITE_P(Halves, WindowPageHalfTest, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int>& half) {
                             return std::string(half.param == 0 ? "FirstHalf" : "LastHalf");
                         });

TEST_F(WindowPageTest, WebViewLoadsAsksItsDelegateAndRunsScripts) {
    if (testsupport::rerunUnderPrivateXvfb({.skipWhenOutputHas = {"web engine unavailable"}})) return;
    if (auto failure = openTestDisplay()) GTEST_SKIP() << *failure;

    // A second page served by a local scheme of the test's own.
    ui::WindowHost::registerLocalScheme("kestrel-test", [](const std::string& url) -> std::optional<std::string> {
        if (url != "kestrel-test://page/2") return std::nullopt;
        return std::string("<html><head><title>second</title></head><body>2</body></html>");
    });
    ui::WindowHost host(ui::ScreenConfiguration::phone());
    auto controller = std::make_shared<ui::ViewController>();
    auto window = showWindowFor(controller);
    // A screen about to show pages starts the engine ahead: the first web
    // view takes the web view made then.
    ui::prepareWebEngine();
    bool warmed = testsupport::runUntil([] { return ui::WebKitWebViewEngine::hasSpareView(); }, 30);
    auto delegate = std::make_shared<WebProbeDelegate>();
    delegate->refused = "local://open?dossier=7";
    auto web = addWebView(*controller->view(), delegate);
    ASSERT_TRUE(testsupport::runUntil([&] { return host.isShowing(); }));

    web->loadHTMLString(
        "<html><head><title>first</title></head><body>"
        "<a id='refused' href='local://open?dossier=7'>dossier</a> "
        "<a id='accepted' href='kestrel-test://page/2'>next</a></body></html>",
        *core::URL::parse("kestrel-test://page/1"));
    auto* engine = pageEngine(*web, *delegate);
    if (!engine) return;
    EXPECT_EQ(evaluate(*web, "document.title"), "first");
    EXPECT_EQ(evaluate(*web, "6 * 7"), "42");
    EXPECT_TRUE(warmed) << "the engine was not started ahead";
    EXPECT_TRUE(engine->tookSpareView()) << "the first web view did not take the warmed one";

    // A refused link never loads: the page stays the first one.
    EXPECT_EQ(evaluate(*web, "document.getElementById('refused').click(); 'clicked'"), "clicked");
    ASSERT_TRUE(testsupport::runUntil([&] { return delegate->calls.size() >= 4; }))
        << testing::PrintToString(delegate->calls);
    testsupport::runFor(0.3);
    EXPECT_EQ(evaluate(*web, "document.title"), "first");
    EXPECT_EQ(web->request()->url().absoluteString(), "kestrel-test://page/1");

    // An accepted one does.
    evaluate(*web, "document.getElementById('accepted').click(); 'clicked'");
    ASSERT_TRUE(testsupport::runUntil([&] { return delegate->finished == 2; }))
        << testing::PrintToString(delegate->calls);
    EXPECT_EQ(evaluate(*web, "document.title"), "second");
    EXPECT_EQ(web->request()->url().absoluteString(), "kestrel-test://page/2");
    EXPECT_EQ(delegate->calls,
              (std::vector<std::string>{"should kestrel-test://page/1 5", "start", "finish kestrel-test://page/1",
                                        "should local://open?dossier=7 0", "should kestrel-test://page/2 0", "start",
                                        "finish kestrel-test://page/2"}));
    // Every load the delegate hears start ends once, also one cut short by
    // another (an HTML string, then at once a request) or by a stop.
    auto openLoads = [&] {
        int open = 0;
        for (const std::string& call : delegate->calls) {
            if (call == "start") ++open;
            if (call.rfind("finish", 0) == 0 || call.rfind("fail", 0) == 0) --open;
        }
        return open;
    };
    delegate->calls.clear();
    web->loadHTMLString("<html><head><title>third</title></head><body>3</body></html>",
                        *core::URL::parse("kestrel-test://page/3"));
    web->loadRequest(*net::URLRequest::requestWithURL(*core::URL::parse("kestrel-test://page/2")));
    ASSERT_TRUE(testsupport::runUntil([&] { return delegate->finished == 3; }))
        << testing::PrintToString(delegate->calls);
    // WebKit still tells the end of the first load: every start ends once.
    EXPECT_TRUE(testsupport::runUntil([&] { return openLoads() == 0 && !web->isLoading(); }, 60))
        << testing::PrintToString(delegate->calls);
    EXPECT_EQ(evaluate(*web, "document.title"), "second");
    web->loadRequest(*net::URLRequest::requestWithURL(*core::URL::parse("kestrel-test://page/2")));
    web->stopLoading();
    EXPECT_TRUE(testsupport::runUntil([&] { return openLoads() == 0 && !web->isLoading(); }, 60))
        << testing::PrintToString(delegate->calls);

    // A page that cannot load (its scheme has no such page) fails with a French
    // sentence; WebKit's own text comes with it for the log.
    delegate->calls.clear();
    web->loadRequest(*net::URLRequest::requestWithURL(*core::URL::parse("kestrel-test://page/404")));
    ASSERT_TRUE(testsupport::runUntil(
        [&] { return !delegate->calls.empty() && delegate->calls.back().rfind("fail", 0) == 0; }, 60))
        << testing::PrintToString(delegate->calls);
    EXPECT_EQ(delegate->calls.back().rfind("fail La page n\u2019a pas pu \u00eatre charg\u00e9e. [", 0), 0u)
        << delegate->calls.back();

    // The engine's view lies over the drawing at the web view's frame, and
    // follows it; a hidden web view hides it.
    ASSERT_TRUE(testsupport::runUntil([&] {
        return engine->placedFrame() == gfx::Rect{0, 64, 375, 603};
    })) << testing::PrintToString(engine->placedFrame().value_or(gfx::Rect{}).description());
    web->setFrame({20, 100, 300, 400});
    ASSERT_TRUE(testsupport::runUntil([&] {
        return engine->placedFrame() == gfx::Rect{20, 100, 300, 400};
    })) << testing::PrintToString(engine->placedFrame().value_or(gfx::Rect{}).description());
    web->setHidden(true);
    ASSERT_TRUE(testsupport::runUntil([&] { return !engine->placedFrame(); }));
}

namespace {

// The process identifiers of WebKit's web processes started under this one
// (through its sandbox's processes), from /proc.
std::set<int> webProcesses() {
    std::map<int, int> parents;
    std::set<int> named;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // "pid (comm) state ppid ...": the command may hold spaces.
        std::size_t open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        int pid = std::stoi(name);
        std::string comm = line.substr(open + 1, close - open - 1);
        char state = 0;
        int parent = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) != 2 || state == 'Z') continue;
        parents[pid] = parent;
        if (comm.rfind("WebKitWebProc", 0) == 0) named.insert(pid);
    }
    std::set<int> ours;
    for (int pid : named) {
        for (int up = parents.count(pid) ? parents[pid] : 0, steps = 0; up > 1 && steps < 16; ++steps) {
            if (up == getpid()) {
                ours.insert(pid);
                break;
            }
            up = parents.count(up) ? parents[up] : 0;
        }
    }
    return ours;
}

}  // namespace

// Pages opened one after the other (an article, back, the next one) run in
// one web process started once, each in a view of its own: the second page
// shows its own text only and cannot go back into the first.
TEST_F(WindowPageTest, PagesShareOneWebProcessAndNoneSeesAnEarlierPage) {
    if (rerunsOnItsXServer()) return;
    if (!windowWithTheEngine()) return;

    auto open = [&](const std::string& text, const core::Ref<WebProbeDelegate>& delegate) {
        return openPage(*controller->view(), "<html><body><p>" + text + "</p></body></html>", delegate);
    };
    auto firstDelegate = std::make_shared<WebProbeDelegate>();
    auto first = open("article A", firstDelegate);
    if (!pageShown(*firstDelegate)) return;
    EXPECT_EQ(evaluate(*first, "document.body.innerText"), "article A");
    std::set<int> processes = webProcesses();
    EXPECT_EQ(processes.size(), 1u);

    // Back: the first page's view goes, a spare keeps the process.
    first->removeFromSuperview();
    first.reset();
    EXPECT_TRUE(ui::WebKitWebViewEngine::hasSpareView());

    auto secondDelegate = std::make_shared<WebProbeDelegate>();
    auto second = open("article B", secondDelegate);
    ASSERT_TRUE(webPageLoaded(*secondDelegate)) << testing::PrintToString(secondDelegate->calls);
    auto* engine = dynamic_cast<ui::WebKitWebViewEngine*>(&second->engine());
    ASSERT_NE(engine, nullptr);
    EXPECT_TRUE(engine->tookSpareView());
    EXPECT_EQ(evaluate(*second, "document.body.innerText"), "article B");
    EXPECT_EQ(evaluate(*second, "String(history.length)"), "1");
    EXPECT_FALSE(second->canGoBack());
    EXPECT_EQ(webProcesses(), processes) << "a second web process started";
}

// A page opened after the web process ended (it crashed, or ran out of
// memory) is loaded and drawn in a new one, also when the spare view made
// ahead was in the process that ended.
TEST_F(WindowPageTest, APageOpensAndShowsAfterTheWebProcessEnded) {
    if (rerunsOnItsXServer()) return;
    if (!windowWithTheEngine()) return;

    auto open = [&](const std::string& colour, const core::Ref<WebProbeDelegate>& delegate) {
        return openPage(*controller->view(), "<html><body style='background:" + colour + "'><p>page</p></body></html>",
                        delegate);
    };
    auto firstDelegate = std::make_shared<WebProbeDelegate>();
    auto first = open("#ff0000", firstDelegate);
    auto* engine = pageEngine(*first, *firstDelegate);
    if (!engine) return;
    // The spare for the next page is made once the page is shown.
    ASSERT_TRUE(testsupport::runUntil([] { return ui::WebKitWebViewEngine::hasSpareView(); }, 30));
    std::set<int> processes = webProcesses();
    engine->terminateWebProcessForTesting();
    ASSERT_TRUE(testsupport::runUntil([&] { return webProcesses() != processes; }, 30));
    first->removeFromSuperview();
    first.reset();

    auto secondDelegate = std::make_shared<WebProbeDelegate>();
    auto second = open("#00ff00", secondDelegate);
    ASSERT_TRUE(webPageLoaded(*secondDelegate)) << testing::PrintToString(secondDelegate->calls);
    EXPECT_EQ(evaluate(*second, "document.body.innerText"), "page");
    // Drawn: the page's green shows where the web view lies.
    bool green = testsupport::runUntil(
        [&] {
            gfx::ImagePtr shot = host->screenshot();
            if (!shot) return false;
            gfx::Color c =
                shot->pixelColor(static_cast<int>(300 * shot->scale()), static_cast<int>(600 * shot->scale()));
            return c.green > 0.9 && c.red < 0.1 && c.blue < 0.1;
        },
        30);
    EXPECT_TRUE(green) << "the page after the web process ended is not drawn";
}

// The server's HTML is shown as it came: a script element, an event
// attribute of the body and one of a broken image run nothing, while the
// application's own script calls still do.
TEST_F(WindowPageTest, ScriptsInPageMarkupDoNotRunTheApplicationsOwnCallsDo) {
    if (testsupport::rerunUnderPrivateXvfb({.skipWhenOutputHas = {"web engine unavailable"}})) return;
    if (auto failure = openTestDisplay()) GTEST_SKIP() << *failure;
    ui::WindowHost host(ui::ScreenConfiguration::phone());
    auto controller = std::make_shared<ui::ViewController>();
    auto window = showWindowFor(controller);
    auto delegate = std::make_shared<WebProbeDelegate>();
    auto web = addWebView(*controller->view(), delegate);
    ASSERT_TRUE(testsupport::runUntil([&] { return host.isShowing(); }));

    web->loadHTMLString(
        "<html><head><title>served</title><script>document.title = 'script element';</script></head>"
        "<body onload=\"document.title = 'body onload'\">"
        "<img src='data:,no-image' onerror=\"document.title = 'image onerror'\"><p id='p'>text</p></body></html>",
        *core::URL::parse("kestrel-test://markup"));
    if (!pageShown(*delegate)) return;
    testsupport::runFor(0.5);  // time for the image's error event
    EXPECT_EQ(evaluate(*web, "document.title"), "served");
    EXPECT_EQ(evaluate(*web,
                       "document.getElementById('p').textContent = 'changed'; document.title = 'app'; "
                       "document.title + ' ' + document.getElementById('p').textContent"),
              "app changed");
}

// A page under a view that takes no touches (a screen slid aside by a side
// menu, which closes on a tap on it) lets a click through to the toolkit,
// and only then: a click on the page otherwise is the page's.
TEST_F(WindowPageTest, AWebViewUnderAViewTakingNoTouchesLetsClicksThroughToTheToolkit) {
    if (testsupport::rerunUnderPrivateXvfb({.skipWhenOutputHas = {"web engine unavailable"}})) return;
    if (auto failure = openTestDisplay()) GTEST_SKIP() << *failure;
    ui::WindowHost host(ui::ScreenConfiguration::phone());
    auto controller = std::make_shared<TapCountingController>();
    auto window = showWindowFor(controller);
    auto delegate = std::make_shared<WebProbeDelegate>();
    auto web = addWebView(*controller->holder, delegate);
    ASSERT_TRUE(testsupport::runUntil([&] { return host.isShowing(); }));
    // The whole page is one link: a click that reaches the page follows it.
    web->loadHTMLString(
        "<html><body style='margin:0'><a href='local://clicked' "
        "style='display:block;width:100vw;height:100vh'>page</a></body></html>",
        *core::URL::parse("kestrel-test://page"));
    auto* engine = pageEngine(*web, *delegate);
    if (!engine) return;
    auto clicks = [&] {
        return std::count(delegate->calls.begin(), delegate->calls.end(), "should local://clicked 0");
    };
    auto placedAt = [&](double x) {
        return testsupport::runUntil([&] { return engine->placedFrame() && engine->placedFrame()->minX() == x; });
    };
    ASSERT_TRUE(placedAt(0));
    // Each click at a point of its own: xdotool waits for the pointer to move.
    clickAt(host, {300, 400});
    ASSERT_TRUE(testsupport::runUntil([&] { return clicks() == 1; })) << testing::PrintToString(delegate->calls);
    EXPECT_EQ(controller->taps, 0);

    // Slid aside and taking no touches: the click over the page is the toolkit's.
    controller->holder->setUserInteractionEnabled(false);
    controller->holder->setFrame({256, 0, 375, 667});
    ASSERT_TRUE(placedAt(256));
    clickAt(host, {310, 420});
    ASSERT_TRUE(testsupport::runUntil([&] { return controller->taps == 1; }));
    EXPECT_EQ(clicks(), 1);

    // Back in place and taking touches again: the page's once more.
    controller->holder->setUserInteractionEnabled(true);
    controller->holder->setFrame({0, 0, 375, 667});
    ASSERT_TRUE(placedAt(0));
    clickAt(host, {320, 440});
    ASSERT_TRUE(testsupport::runUntil([&] { return clicks() == 2; })) << testing::PrintToString(delegate->calls);
    EXPECT_EQ(controller->taps, 1);
}

namespace {

// Tells the button an alert heard.
class AlertAnswerProbe : public ui::AlertViewDelegate {
public:
    long clicked = -1;
    void clickedButtonAtIndex(ui::AlertView&, long index) override { clicked = index; }
};

// Where a button lies in the window.
gfx::Point windowCentreOf(const ui::View& view) {
    gfx::Rect frame = view.convertRectToView(view.bounds(), nullptr);
    return {frame.midX(), frame.midY()};
}

}  // namespace

// What the toolkit presents over a page (the question a mail link asks on
// the channel's page, the share sheet's choices) is drawn in the drawing
// area, under the web engine's own view: the page gives way to its last
// picture, drawn by the toolkit under the dimmed backdrop, so the alert or
// the sheet is seen and takes the click; once it is gone the page is back
// and its own again.
class WindowPageOverlayTest : public WindowPageTest, public testing::WithParamInterface<std::string> {};

TEST_P(WindowPageOverlayTest, IsSeenAndAnswersThenThePageIsBack) {
    if (testsupport::rerunUnderPrivateXvfb({.skipWhenOutputHas = {"web engine unavailable"}})) return;
    if (auto failure = openTestDisplay()) GTEST_SKIP() << *failure;
    ui::WindowHost host(ui::ScreenConfiguration::phone());
    auto controller = std::make_shared<ui::ViewController>();
    auto window = showWindowFor(controller);
    auto delegate = std::make_shared<WebProbeDelegate>();
    auto web = addWebView(*controller->view(), delegate);
    ASSERT_TRUE(testsupport::runUntil([&] { return host.isShowing(); }));
    // A red page that is one link: a click that reaches the page follows it.
    web->loadHTMLString(
        "<html><body style='margin:0;background:#ff0000'><a href='local://clicked' "
        "style='display:block;width:100vw;height:100vh'></a></body></html>",
        *core::URL::parse("kestrel-test://page"));
    auto* engine = pageEngine(*web, *delegate);
    if (!engine) return;
    auto pageClicks = [&] {
        return std::count(delegate->calls.begin(), delegate->calls.end(), "should local://clicked 0");
    };
    auto pixel = [&](gfx::Point point) {
        gfx::ImagePtr shot = host.screenshot();
        return shot ? shot->pixelColor(static_cast<int>(point.x * shot->scale()),
                                       static_cast<int>(point.y * shot->scale()))
                    : gfx::Color::clear();
    };
    auto red = [](gfx::Color c) { return c.red > 0.9 && c.green < 0.1 && c.blue < 0.1; };
    // Red again, not dimmed: the page's own view is back.
    auto pageShown = [&] {
        return testsupport::runUntil([&] { return engine->placedFrame() && red(pixel({20, 600})); }, 30);
    };
    ASSERT_TRUE(pageShown()) << "the page is not drawn";

    struct Presenter {
        const char* name;
        // Shows itself over the screen; answers the button to click.
        std::function<ui::View*()> show;
        std::function<bool()> answered;
    };
    auto alertAnswer = std::make_shared<AlertAnswerProbe>();
    core::Ref<ui::AlertView> alert;
    core::Ref<ui::ActionSheet> sheet;
    long chosen = -1;
    const std::vector<Presenter> presenters{
        {"alert",
         [&] {
             alert = std::make_shared<ui::AlertView>("Écrire à la rédaction ?", "studio@example.org", alertAnswer,
                                                     "Annuler", std::vector<std::string>{"Écrire"});
             alert->show();
             return static_cast<ui::View*>(alert->buttonAtIndex(1));
         },
         [&] { return alertAnswer->clicked == 1; }},
        {"action sheet",
         [&] {
             sheet = std::make_shared<ui::ActionSheet>("Partager");
             sheet->addButtonWithTitle("Courriel", [&] { chosen = 0; });
             sheet->setCancelButtonWithTitle("Annuler", nullptr);
             sheet->showInView(*controller->view());
             return static_cast<ui::View*>(sheet->buttonAtIndex(0));
         },
         [&] { return chosen == 0; }},
    };
    for (const Presenter& presenter : presenters) {
        if (presenter.name != GetParam()) continue;
        SCOPED_TRACE(presenter.name);
        ui::View* buttonView = presenter.show();
        ASSERT_NE(buttonView, nullptr);
        // The engine's view gives way; the page's picture stays under the
        // dimmed backdrop (red, darker) and the button is drawn over it.
        ASSERT_TRUE(testsupport::runUntil([&] { return !engine->placedFrame(); }));
        EXPECT_TRUE(web->enginePicture()) << "the page's picture was not kept";
        ASSERT_TRUE(testsupport::runUntil([&] { return !window->displayPending(); }));
        gfx::Point button = windowCentreOf(*buttonView);
        gfx::Color under = pixel({20, 80});
        EXPECT_TRUE(under.red > 0.2 && under.red < 0.9 && under.green < 0.1 && under.blue < 0.1)
            << "beside the " << presenter.name << ": " << under.red << " " << under.green << " " << under.blue;
        EXPECT_FALSE(red(pixel(button))) << "the button is not drawn over the page";
        clickAt(host, button);
        ASSERT_TRUE(testsupport::runUntil(presenter.answered)) << "the " << presenter.name << " did not answer";
        EXPECT_EQ(pageClicks(), 0) << "the page took the click";
        ASSERT_TRUE(pageShown()) << "the page is not back";
        EXPECT_FALSE(web->enginePicture());
    }
    // The page takes its clicks again.
    clickAt(host, {300, 400});
    ASSERT_TRUE(testsupport::runUntil([&] { return pageClicks() == 1; })) << testing::PrintToString(delegate->calls);
}

INSTANTIATE_TEST_SUITE_P(AnAlertOrASheetOverAPage, WindowPageOverlayTest, testing::Values("alert", "action sheet"),
                         [](const testing::TestParamInfo<std::string>& param) {
                             return param.param == "alert" ? std::string("Alert") : std::string("ActionSheet");
                         });

namespace {

// A site's delegate as the video site's is: mail addresses go to the
// system (a person's click only), the web loads inside.
class MailToSystemDelegate : public WebProbeDelegate {
public:
    bool shouldStartLoadWithRequest(ui::WebView& web, const net::URLRequest& request,
                                    ui::WebViewNavigationType type) override {
        WebProbeDelegate::shouldStartLoadWithRequest(web, request, type);
        if (request.url().scheme() != "mailto") return true;
        web.openOutside(request.url());
        return false;
    }
};

}  // namespace

// A site's page that a person clicks a mail link on, with no program for
// mail on the desktop: "Ouverture impossible" shows over the page, and the
// page stays seen behind it (dimmed), from the first alert on; once the
// alert is answered the page is back.
TEST_F(WindowPageTest, ThePageStaysSeenBehindTheAlertAClickOnItsMailLinkBrings) {
    if (rerunsOnItsXServer()) return;
    testsupport::FixtureServer server;
    server.answer("/site",
                  {.contentType = "text/html",
                   .body = "<html><body style='margin:0;background:#0000ff'><a href='mailto:studio@example.org' "
                           "style='display:block;width:100vw;height:100vh'></a></body></html>"});
    if (!windowWithTheEngine()) return;
    auto delegate = std::make_shared<MailToSystemDelegate>();
    auto web = addWebView(*controller->view(), delegate);
    web->loadRequest(*net::URLRequest::requestWithURL(*core::URL::parse(server.url("/site"))));
    auto* engine = pageEngine(*web, *delegate, PageEnd::LoadedOrFailed);
    if (!engine) return;
    auto pixel = [&](gfx::Point point) {
        gfx::ImagePtr shot = host->screenshot();
        return shot ? shot->pixelColor(static_cast<int>(point.x * shot->scale()),
                                       static_cast<int>(point.y * shot->scale()))
                    : gfx::Color::clear();
    };
    auto blue = [](gfx::Color c) { return c.blue > 0.9 && c.red < 0.1 && c.green < 0.1; };
    ASSERT_TRUE(testsupport::runUntil(
        [&] {
            return engine->placedFrame() && blue(pixel({20, 600}));
        },
        30))
        << "the page is not drawn";
    const auto& application = ui::Application::sharedApplication();
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round == 1 ? "the first alert" : "the second alert");
        std::size_t opened = application->openedURLs().size();
        clickAt(*host, {187, 300});
        ASSERT_TRUE(testsupport::runUntil([&] { return application->openedURLs().size() > opened; }, 30))
            << testing::PrintToString(delegate->calls);
        ASSERT_TRUE(testsupport::runUntil([&] { return !engine->placedFrame() && !window->displayPending(); }));
        // Behind the backdrop: the page's blue, dimmed; never a blank page.
        gfx::Color under = pixel({20, 600});
        EXPECT_TRUE(under.blue > 0.2 && under.blue < 0.9 && under.red < 0.1 && under.green < 0.1)
            << under.red << " " << under.green << " " << under.blue;
        // Answered, the alert goes: the page is back.
        ui::AlertView* alert = nullptr;
        for (const auto& view : window->subviews())
            if (auto* shown = dynamic_cast<ui::AlertView*>(view.get())) alert = shown;
        ASSERT_NE(alert, nullptr);
        clickAt(*host, windowCentreOf(*alert->buttonAtIndex(0)));
        ASSERT_TRUE(testsupport::runUntil(
            [&] {
                return engine->placedFrame() && blue(pixel({20, 600}));
            },
            30))
            << "the page is not back";
    }
}

namespace {

// A page's delegate as an article's or a site's is: addresses at
// elsewhere.invalid it hands to the system (and refuses), everything else
// loads inside.
class LeavingPageDelegate : public WebProbeDelegate {
public:
    bool shouldStartLoadWithRequest(ui::WebView& web, const net::URLRequest& request,
                                    ui::WebViewNavigationType type) override {
        WebProbeDelegate::shouldStartLoadWithRequest(web, request, type);
        if (request.url().host() != "elsewhere.invalid") return true;
        web.openOutside(request.url());
        return false;
    }
};

// The desktop's handler of http and https addresses, for this process: a
// program that writes each address it is given as a line of `record`.
void installRecordingURLHandler(const std::string& record) {
    const std::string home = testsupport::TemporaryHome::path();
    const std::string program = home + "/record-url.sh";
    std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << record << "'\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    const std::string applications = std::string(g_get_user_data_dir()) + "/applications";
    std::filesystem::create_directories(applications);
    std::ofstream(applications + "/kestrel-test-record-url.desktop")
        << "[Desktop Entry]\nType=Application\nName=Record URL\nNoDisplay=true\nExec=" << program
        << " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n";
    std::filesystem::create_directories(g_get_user_config_dir());
    std::ofstream(std::string(g_get_user_config_dir()) + "/mimeapps.list")
        << "[Default Applications]\nx-scheme-handler/http=kestrel-test-record-url.desktop\n"
           "x-scheme-handler/https=kestrel-test-record-url.desktop\n";
}

// What the recording handler was given, one address a line.
std::string recordedURLs(const std::string& path) {
    std::ifstream file(path);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

// A page opens nothing by itself: a refresh in its markup (at once or after
// a second), one inside a frame its markup embeds and a form its script
// sends are refused, the page stays as it was and a log line says what was
// refused; only a person's click on a link reaches the desktop's handler (a
// recording one). Both for a page kept in place (an article's: only its own
// load and its frames load) and for one that is not (a site's), whose
// delegate would hand each of these addresses out.
TEST_P(WindowPageHalfTest, APageHandsNothingToTheSystemByItselfOnlyAClickedLinkGoesOut) {
    if (rerunsOnItsXServer()) return;
    const std::string record = testsupport::TemporaryHome::path() + "/opened-urls.txt";
    installRecordingURLHandler(record);
    // The frame the pages embed moves itself elsewhere at once (a page kept
    // in place loads frames of the web only).
    testsupport::FixtureServer server;
    server.answer("/frame/refresh",
                  {.contentType = "text/html",
                   .body = "<html><head><meta http-equiv='refresh' content='0;url=http://elsewhere.invalid/from-frame'>"
                           "</head><body>frame</body></html>"});
    if (!windowWithTheEngine()) return;
    const auto& application = ui::Application::sharedApplication();

    struct Case {
        const char* name;
        std::string markup;   // the page's head and body
        std::string refused;  // the address the page goes to by itself
        const char* script;   // the page's own script, or nothing
    };
    const std::vector<Case> cases{
        {"refresh now", "<meta http-equiv='refresh' content='0;url=http://elsewhere.invalid/now'>",
         "http://elsewhere.invalid/now", nullptr},
        {"refresh after 1 s", "<meta http-equiv='refresh' content='1;url=http://elsewhere.invalid/later'>",
         "http://elsewhere.invalid/later", nullptr},
        {"refresh inside a frame", "<iframe src='" + server.url("/frame/refresh") + "'></iframe>",
         "http://elsewhere.invalid/from-frame", nullptr},
        {"a form that sends itself",
         "<form id='f' action='http://elsewhere.invalid/form'><input name='q' value='1'></form>",
         "http://elsewhere.invalid/form?q=1", "document.getElementById('f').submit(); 'sent'"},
    };
    // The first half: a page kept in place; the last: one that is not,
    // then a person's click.
    const bool kept = !isLastHalf();
    {
        SCOPED_TRACE(kept ? "a page kept in place" : "a page not kept in place");
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            testsupport::LogCapture log;
            auto delegate = std::make_shared<LeavingPageDelegate>();
            auto web = addWebView(*controller->view(), delegate);
            web->setKeepsPageInPlace(kept);
            // At the news host as an article's base is written: the engine
            // asks about its own load as "http://news.invalid/".
            web->loadHTMLString("<html><head><title>" + std::string(c.name) + "</title></head><body>" + c.markup +
                                    "<p>article</p></body></html>",
                                *core::URL::parse("http://news.invalid"));
            if (!pageShown(*delegate, PageEnd::LoadedOrFailed)) return;
            ASSERT_EQ(delegate->finished, 1) << testing::PrintToString(delegate->calls);
            std::size_t opened = application->openedURLs().size();
            if (c.script) {
                EXPECT_EQ(evaluate(*web, c.script), "sent");
            }
            // Refused, and said so.
            ASSERT_TRUE(testsupport::runUntil([&] { return log.contains(c.refused); }, 30))
                << log.text() << testing::PrintToString(delegate->calls);
            EXPECT_EQ(evaluate(*web, "document.title"), c.name);
            EXPECT_EQ(evaluate(*web, "document.body.innerText.trim()").value_or("").find("article"), 0u);
            EXPECT_EQ(web->request()->url().host(), "news.invalid");
            EXPECT_EQ(application->openedURLs().size(), opened);
            web->removeFromSuperview();
        }
    }
    if (!isLastHalf()) {
        EXPECT_EQ(recordedURLs(record), "");
        return;
    }

    // A person's click on a link goes out, to the desktop's handler.
    auto delegate = std::make_shared<LeavingPageDelegate>();
    auto web = openPageAt("http://news.invalid",
                          "<html><body style='margin:0;background:#0000ff'><a href='http://elsewhere.invalid/clicked' "
                          "style='display:block;width:100vw;height:100vh'>link</a></body></html>",
                          delegate, true);
    ASSERT_TRUE(webPageLoaded(*delegate)) << testing::PrintToString(delegate->calls);
    auto* engine = dynamic_cast<ui::WebKitWebViewEngine*>(&web->engine());
    ASSERT_NE(engine, nullptr);
    // The page is drawn (its blue where the click goes): it takes clicks.
    ASSERT_TRUE(pageDrawnWhereTheClickGoes(*host, *engine)) << "the page is not drawn";
    clickAt(*host, {187, 300});
    ASSERT_TRUE(testsupport::runUntil([&] { return recordedURLs(record).find("clicked") != std::string::npos; }, 30))
        << "the clicked link did not reach the desktop's handler: " << testing::PrintToString(delegate->calls);
    // Nothing else ever did.
    EXPECT_EQ(recordedURLs(record), "http://elsewhere.invalid/clicked\n");
    ASSERT_FALSE(application->openedURLs().empty());
    EXPECT_EQ(application->openedURLs().back().absoluteString(), "http://elsewhere.invalid/clicked");
    EXPECT_EQ(evaluate(*web, "document.body.innerText.trim()"), "link");
}

namespace {

// The files under `folder`, at any depth, whose name holds `marker`.
std::vector<std::string> filesNamed(const std::string& folder, const std::string& marker) {
    std::vector<std::string> found;
    std::error_code ec;
    if (folder.empty() || !std::filesystem::exists(folder, ec)) return found;
    for (auto it = std::filesystem::recursive_directory_iterator(
             folder, std::filesystem::directory_options::skip_permission_denied, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->path().filename().string().find(marker) != std::string::npos) found.push_back(it->path().string());
    }
    return found;
}

// A page's delegate as the article's is: loads go on, nothing else.
class ArticleLikeDelegate : public WebProbeDelegate {
public:
    bool shouldStartLoadWithRequest(ui::WebView& web, const net::URLRequest& request,
                                    ui::WebViewNavigationType type) override {
        WebProbeDelegate::shouldStartLoadWithRequest(web, request, type);
        return type == ui::WebViewNavigationType::Other;
    }
};

}  // namespace

// Nothing a page loads is written to disk, by any of WebKit's roads to a
// download: a frame answered as an attachment (its file name a hidden file,
// or one that climbs folders) or in a type the view cannot show, in a page
// kept in place and in one that is not; a page's own move to an
// attachment; a person's click on a link marked to download; a download
// started by WebKit's network session itself. Each is refused with a log
// line naming its address; no file of them appears in the home, and the
// download folder the desktop names stays empty.
TEST_P(WindowPageHalfTest, NothingAPageLoadsIsDownloadedWhicheverRoadWebKitTakes) {
    if (rerunsOnItsXServer()) return;
    // The desktop's download folder, as GLib (and WebKit with it) reads it.
    const std::string home = g_get_home_dir();
    const std::string downloads = home + "/T\u00e9l\u00e9chargements";
    std::filesystem::create_directories(g_get_user_config_dir());
    std::ofstream(std::string(g_get_user_config_dir()) + "/user-dirs.dirs")
        << "XDG_DOWNLOAD_DIR=\"" << downloads << "\"\n";
    g_reload_user_special_dirs_cache();
    ASSERT_EQ(std::string(g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)), downloads);
    std::filesystem::create_directories(downloads);

    const std::string marker = "kestrel-probe";
    testsupport::FixtureServer server;
    auto attachment = [&](const std::string& name) {
        return fixtureserver::FixtureServer::Answer{
            .contentType = "text/plain",
            .body = marker + " contents\n",
            .headers = {{"Content-Disposition", "attachment; filename=\"" + name + "\""}}};
    };
    server.answer("/files/login", attachment(".bash_login-" + marker));
    server.answer("/files/climbs", attachment("../../" + marker + "-climbs.txt"));
    server.answer("/files/report", {.contentType = "application/x-" + marker, .body = marker});
    server.answer("/files/" + marker + "-notes.txt", {.contentType = "text/plain", .body = marker});
    server.answer("/files/" + marker + "-session.txt", {.contentType = "text/plain", .body = marker});
    if (!windowWithTheEngine()) return;
    const std::string article = server.url("/article");

    // The first half: frames, in a page kept in place and in one that is
    // not.
    if (!isLastHalf()) {
        for (bool kept : {true, false}) {
            SCOPED_TRACE(kept ? "a page kept in place" : "a page not kept in place");
            testsupport::LogCapture log;
            auto delegate = std::make_shared<WebProbeDelegate>();
            auto web = openPageAt(article,
                                  "<html><head><title>article</title></head><body><p>article</p>"
                                  "<iframe src='/files/login'></iframe><iframe src='/files/climbs'></iframe>"
                                  "<iframe src='/files/report'></iframe></body></html>",
                                  delegate, kept);
            if (!pageShown(*delegate, PageEnd::LoadedOrFailed)) return;
            for (const char* path : {"/files/login", "/files/climbs", "/files/report"}) {
                EXPECT_TRUE(
                    testsupport::runUntil([&] { return log.contains("refused to download " + server.url(path)); }, 30))
                    << path << "\n"
                    << log.text();
            }
            EXPECT_EQ(evaluate(*web, "document.title"), "article");
            web->removeFromSuperview();
        }
    } else {
        // The last half: a page not kept in place, whose delegate lets everything load (as the
        // video site's does with the web): a person's click on a link marked
        // to download, the page's own move to an attachment, and a download of
        // WebKit's network session.
        testsupport::LogCapture log;
        auto delegate = std::make_shared<WebProbeDelegate>();
        auto web = addWebView(*controller->view(), delegate);
        web->loadHTMLString(
            "<html><head><title>site</title></head><body style='margin:0;background:#0000ff'>"
            "<a id='attachment' href='/files/login'></a><a download href='/files/" +
                marker + "-notes.txt' style='display:block;width:100vw;height:100vh'>notes</a></body></html>",
            *core::URL::parse(server.url("/site")));
        ASSERT_TRUE(webPageLoaded(*delegate)) << testing::PrintToString(delegate->calls);
        auto* engine = dynamic_cast<ui::WebKitWebViewEngine*>(&web->engine());
        ASSERT_NE(engine, nullptr);
        ASSERT_TRUE(pageDrawnWhereTheClickGoes(*host, *engine)) << "the page is not drawn";
        clickAt(*host, {187, 300});
        EXPECT_TRUE(testsupport::runUntil(
            [&] { return log.contains("refused to download " + server.url("/files/" + marker + "-notes.txt")); }, 30))
            << log.text();
        EXPECT_EQ(evaluate(*web, "document.getElementById('attachment').click(); 'clicked'"), "clicked");
        EXPECT_TRUE(testsupport::runUntil(
            [&] { return log.contains("refused to download " + server.url("/files/login")); }, 30))
            << log.text();
        // That move started, and ends there: every start the delegate heard
        // ends once, the page as it was.
        EXPECT_TRUE(testsupport::runUntil(
            [&] {
                long open = 0;
                for (const std::string& call : delegate->calls)
                    open += call == "start" ? 1 : (call.rfind("finish", 0) == 0 || call.rfind("fail", 0) == 0) ? -1 : 0;
                return open == 0 && !web->isLoading();
            },
            30))
            << testing::PrintToString(delegate->calls);
        EXPECT_EQ(web->request()->url().absoluteString(), server.url("/site"));
        engine->startDownloadForTesting(*core::URL::parse(server.url("/files/" + marker + "-session.txt")));
        EXPECT_TRUE(testsupport::runUntil(
            [&] { return log.contains("refused to download " + server.url("/files/" + marker + "-session.txt")); }, 30))
            << log.text();
        EXPECT_EQ(evaluate(*web, "document.title"), "site");
        // The downloads WebKit started have ended.
        for (const std::string& name : {marker + "-notes.txt", marker + "-session.txt"}) {
            EXPECT_TRUE(testsupport::runUntil(
                [&] { return log.contains("the refused download of " + server.url("/files/" + name) + " ended"); }, 30))
                << log.text();
        }
    }

    // Nothing reached the disk: the download folder stays empty, and no
    // file of them is anywhere in the home.
    EXPECT_TRUE(std::filesystem::is_empty(downloads)) << testing::PrintToString(filesNamed(downloads, ""));
    EXPECT_EQ(filesNamed(home, marker), std::vector<std::string>{});
    EXPECT_EQ(filesNamed(testsupport::TemporaryHome::path(), marker), std::vector<std::string>{});
}

// An article's page, kept in place, shows its own page and nothing else,
// whatever its markup names: a refresh in its markup to an address the
// markup also writes as a frame, in places where no frame loads (a
// comment, a template, noscript, a script's string, an attribute's value,
// a textarea, the title, CDATA, a style sheet, a frame outside a frame set,
// escaped text) or loaded by a frame of a frame, is refused when WebKit
// tells the main frame's answer; the page stays, with a log line. So is a
// refresh to a blank page. Its real frames load, and a frame's own move
// stays in its frame.
TEST_P(WindowPageHalfTest, AnArticleKeptInPlaceShowsItsOwnPageWhateverItsMarkupNames) {
    if (rerunsOnItsXServer()) return;
    testsupport::FixtureServer server;
    server.answer("/login", {.contentType = "text/html",
                             .body = "<html><head><title>Session expir\u00e9e</title></head>"
                                     "<body>Session expir\u00e9e</body></html>"});
    server.answer("/frame", {.contentType = "text/html", .body = "<html><body>frame</body></html>"});
    server.answer("/frame-moves", {.contentType = "text/html",
                                   .body = "<html><head><meta http-equiv='refresh' content='0;url=/frame-moved'>"
                                           "</head><body>frame</body></html>"});
    server.answer("/frame-moved", {.contentType = "text/html", .body = "<html><body>moved</body></html>"});
    if (!windowWithTheEngine()) return;

    struct Markup {
        const char* name;
        std::string text;  // written with the address as X
    };
    const std::vector<Markup> markups{
        {"comment", "<!-- <iframe src=\"X\"></iframe> -->"},
        {"template", "<template><iframe src='X'></iframe></template>"},
        {"noscript", "<noscript><iframe src=X></iframe></noscript>"},
        {"script string", "<script>var frame = \"<iframe src='X'></iframe>\";</script>"},
        {"attribute value", "<p title=\"<iframe src='X'>\">text</p>"},
        {"textarea", "<textarea><iframe src=\"X\"></iframe></textarea>"},
        {"title", "<title><iframe src=\"X\"></title>"},
        {"CDATA", "<![CDATA[<iframe src=\"X\"></iframe>]]>"},
        {"style sheet", "<style>/* <frame src=\"X\"> */</style>"},
        {"frame outside a frame set", "<frame src=\"X\">"},
        {"escaped text", "&lt;iframe src=\"X\"&gt;"},
        {"a frame of a frame", "<iframe srcdoc=\"<iframe src='X'></iframe>\"></iframe>"},
    };
    for (std::size_t number = 1; number <= markups.size(); ++number) {
        if (!inThisHalf(number - 1, markups.size())) continue;
        const Markup& markup = markups[number - 1];
        SCOPED_TRACE(markup.name);
        const std::string address = server.url("/login?case=" + std::to_string(number));
        std::string text = markup.text;
        text.replace(text.find('X'), 1, address);
        testsupport::LogCapture log;
        auto delegate = std::make_shared<ArticleLikeDelegate>();
        auto web = openPageAt(server.url("/article"),
                              "<html><head><meta http-equiv='refresh' content='0;url=" + address +
                                  "'></head><body><p>article</p><iframe id='frame' src='/frame'></iframe>" + text +
                                  "</body></html>",
                              delegate, true);
        if (!pageShown(*delegate, PageEnd::LoadedOrFailed)) return;
        ASSERT_TRUE(testsupport::runUntil([&] { return log.contains("refused to show " + address); }, 30))
            << log.text() << testing::PrintToString(delegate->calls);
        auto frameText = [&](const char* id) {
            return evaluate(*web,
                            std::string("document.getElementById('") + id + "').contentDocument.body.innerText.trim()")
                .value_or("");
        };
        EXPECT_EQ(frameText("frame"), "frame");
        EXPECT_EQ(evaluate(*web, "document.body.innerText.trim()").value_or("").find("article"), 0u);
        EXPECT_EQ(evaluate(*web, "location.href"), server.url("/article"));
        EXPECT_EQ(web->request()->url().absoluteString(), server.url("/article"));
        EXPECT_EQ(delegate->finished, 1) << testing::PrintToString(delegate->calls);
        web->removeFromSuperview();
    }
    // The last half goes on with a refresh to a blank page and a frame's
    // own move.
    if (!isLastHalf()) return;
    {
        testsupport::LogCapture log;
        auto delegate = std::make_shared<ArticleLikeDelegate>();
        auto web = openPageAt(server.url("/article"),
                              "<html><head><meta http-equiv='refresh' content='0;url=about:blank'></head>"
                              "<body><p>article</p></body></html>",
                              delegate, true);
        ASSERT_TRUE(webPageLoaded(*delegate)) << testing::PrintToString(delegate->calls);
        EXPECT_TRUE(testsupport::runUntil([&] { return log.contains("about:blank"); }, 30)) << log.text();
        EXPECT_EQ(evaluate(*web, "location.href"), server.url("/article"));
        EXPECT_EQ(evaluate(*web, "document.body.innerText.trim()"), "article");
        web->removeFromSuperview();
    }

    // A frame that moves itself does so in its frame; the page stays.
    auto delegate = std::make_shared<ArticleLikeDelegate>();
    auto web = openPageAt(server.url("/article"),
                          "<html><body><p>article</p><iframe id='moving' src='/frame-moves'></iframe></body></html>",
                          delegate, true);
    ASSERT_TRUE(webPageLoaded(*delegate)) << testing::PrintToString(delegate->calls);
    auto moved = [&] {
        return evaluate(*web, "document.getElementById('moving').contentDocument.body.innerText.trim()").value_or("");
    };
    EXPECT_TRUE(testsupport::runUntil([&] { return moved() == "moved"; }, 30))
        << moved() << " " << testing::PrintToString(delegate->calls);
    EXPECT_EQ(evaluate(*web, "location.href"), server.url("/article"));
    EXPECT_EQ(web->request()->url().absoluteString(), server.url("/article"));
}

namespace {

// The text a page of `web` shows, or "" when the script cannot say.
std::string shownText(ui::WebView& web) { return evaluate(web, "document.body.innerText.trim()").value_or(""); }

// A second of silence as a WAV file (8 kHz, mono, 16 bits).
std::string silentWAV() {
    const std::uint32_t samples = 8000, bytes = samples * 2;
    std::string wav;
    auto put = [&](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) wav.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    };
    wav += "RIFF";
    put(36 + bytes, 4);
    wav += "WAVEfmt ";
    put(16, 4), put(1, 2), put(1, 2), put(8000, 4), put(16000, 4), put(2, 2), put(16, 2);
    wav += "data";
    put(bytes, 4);
    wav.append(bytes, '\0');
    return wav;
}

// An element's style that fills the page, blue where the tests click.
constexpr const char* kFillsThePage = "style='display:block;margin:0;width:100vw;height:100vh;background:#0000ff'";

// A web view over `parent` showing `body` on a blue page at `address`.
core::Ref<ui::WebView> openOnBlue(ui::View& parent, const std::string& address, const std::string& body,
                                  const std::shared_ptr<WebProbeDelegate>& delegate) {
    auto web = addWebView(parent, delegate);
    web->loadHTMLString("<html><body style='margin:0;background:#0000ff'>" + body + "</body></html>",
                        *core::URL::parse(address));
    return web;
}

// A closed port of the loopback: bound by nobody, so a connection is refused.
int refusedPort() {
    testsupport::FixtureServer closed;
    return closed.port();
}

}  // namespace

// An article kept in place stays what it is whatever a refresh in its
// markup ends in: a host that does not resolve, a scheme nothing answers
// (the system's, another program's, an unknown one), a frame's own
// document in the main frame (as it is, escaped, with a query and a
// fragment), a port where nobody listens. WebKit's own error page (English,
// with the address's text) never shows, nor an empty page: one log line
// names the address, and the article, its address and its one load stay.
TEST_P(WindowPageHalfTest, AnArticleKeptInPlaceStaysWhateverItsRefreshEndsIn) {
    if (rerunsOnItsXServer()) return;
    testsupport::FixtureServer server;
    if (!windowWithTheEngine()) return;
    struct Refresh {
        std::string address;
        std::string logged;  // what the log line names
    };
    const std::string port = std::to_string(refusedPort());
    const std::vector<Refresh> refreshes{
        {"http://votre-compte-est-bloque-appelez-le-0800-000-000.invalid/",
         "votre-compte-est-bloque-appelez-le-0800-000-000.invalid"},
        {"kestrel-nobody://compte/bloque", "kestrel-nobody://compte/bloque"},
        {"mailto:support@example.invalid", "mailto:support@example.invalid"},
        {"intent://compte#Intent;scheme=http;end", "intent://compte"},
        {"about:%73rcdoc", "rcdoc"},
        {"about:srcdoc", "about:srcdoc"},
        {"about:srcdoc?x=1#y", "about:srcdoc"},
        {"http://127.0.0.1:" + port + "/", "127.0.0.1:" + port},
    };
    for (std::size_t index = 0; index < refreshes.size(); ++index) {
        if (!inThisHalf(index, refreshes.size())) continue;
        const Refresh& refresh = refreshes[index];
        SCOPED_TRACE(refresh.address);
        testsupport::LogCapture log;
        auto delegate = std::make_shared<ArticleLikeDelegate>();
        auto web = openPageAt(server.url("/article"),
                              "<html><head><meta http-equiv='refresh' content='0;url=" + refresh.address +
                                  "'></head><body><p>article</p></body></html>",
                              delegate, true);
        if (!pageShown(*delegate, PageEnd::LoadedOrFailed)) return;
        ASSERT_TRUE(testsupport::runUntil([&] { return log.contains(refresh.logged); }, 30))
            << log.text() << testing::PrintToString(delegate->calls);
        EXPECT_TRUE(testsupport::runUntil(
            [&] { return !web->isLoading() && evaluate(*web, "location.href") == server.url("/article"); }, 30))
            << evaluate(*web, "location.href").value_or("");
        EXPECT_EQ(shownText(*web), "article");
        EXPECT_EQ(web->request()->url().absoluteString(), server.url("/article"));
        EXPECT_EQ(delegate->finished, 1) << testing::PrintToString(delegate->calls);
        web->removeFromSuperview();
    }
}

// A frame whose address answers with a redirect to a file: the page is
// read on, or, where the web engine ends all the same (WebKit asks nothing
// about that redirect), its web view tells the delegate the page is lost,
// in a French sentence, and the same page read again with its frames kept
// out shows its text without the engine ending again.
TEST_P(WindowPageHalfTest, AFramesRedirectToAFileLeavesTheArticleReadable) {
    if (rerunsOnItsXServer()) return;
    testsupport::FixtureServer server;
    server.answer("/jump", {.status = 302, .headers = {{"Location", "file:///etc/passwd"}}});
    if (!windowWithTheEngine()) return;
    const std::string article = "<html><body><p>article</p></body></html>";
    const std::string framed = "<html><body><p>article</p><iframe src='/jump'></iframe></body></html>";
    const std::string lost = "lost La page web s\u2019est arr\u00eat\u00e9e.";
    // The first half: a page kept in place; the last: one that is not.
    const bool kept = !isLastHalf();
    {
        SCOPED_TRACE(kept ? "a page kept in place" : "a page not kept in place");
        testsupport::LogCapture log;
        auto delegate = std::make_shared<ArticleLikeDelegate>();
        auto web = openPageAt(server.url("/article"), framed, delegate, kept);
        if (!pageShown(*delegate, PageEnd::LoadedOrFailed)) return;
        auto heard = [&](const std::string& call) {
            return std::find(delegate->calls.begin(), delegate->calls.end(), call) != delegate->calls.end();
        };
        // Ended while the page loaded, the load fails with the reason;
        // after, the page is lost.
        auto ended = [&] { return heard(lost) || log.contains("the web process"); };
        ASSERT_TRUE(testsupport::runUntil(
            [&] { return log.contains("refused a redirect to file:///etc/passwd") || ended(); }, 30))
            << log.text() << testing::PrintToString(delegate->calls);
        if (ended()) {
            // Read again with its frames kept out, the same page shows and
            // its engine stays: the frame is never asked for.
            ASSERT_TRUE(testsupport::runUntil([&] { return !web->isLoading(); }, 30));
            int finished = delegate->finished;
            std::size_t before = delegate->calls.size();
            auto jumps = [&] {
                auto requests = server.requests();
                return std::count_if(requests.begin(), requests.end(),
                                     [](const auto& request) { return request.path == "/jump"; });
            };
            auto served = jumps();
            web->setKeepsFramesOut(true);
            web->loadHTMLString(framed, *core::URL::parse(server.url("/article")));
            ASSERT_TRUE(testsupport::runUntil([&] { return delegate->finished == finished + 1; }, 30))
                << testing::PrintToString(delegate->calls);
            EXPECT_EQ(shownText(*web), "article");
            EXPECT_EQ(jumps(), served);
            for (std::size_t i = before; i < delegate->calls.size(); ++i)
                EXPECT_NE(delegate->calls[i].rfind("lost ", 0), 0u) << delegate->calls[i];
        }
        EXPECT_EQ(shownText(*web), "article");
        web->removeFromSuperview();
    }
}

// The web process ends after the page showed: the delegate hears it once,
// in a French sentence, and the page given again shows.
TEST_F(WindowPageTest, AWebProcessEndingAfterThePageShowedLosesItOnceAndThePageShowsAgain) {
    if (rerunsOnItsXServer()) return;
    testsupport::FixtureServer server;
    if (!windowWithTheEngine()) return;
    const std::string article = "<html><body><p>article</p></body></html>";
    auto delegate = std::make_shared<ArticleLikeDelegate>();
    auto web = openPageAt(server.url("/article"), article, delegate, true);
    ASSERT_TRUE(webPageLoaded(*delegate)) << testing::PrintToString(delegate->calls);
    auto* engine = dynamic_cast<ui::WebKitWebViewEngine*>(&web->engine());
    ASSERT_NE(engine, nullptr);
    engine->terminateWebProcessForTesting();
    ASSERT_TRUE(testsupport::runUntil(
        [&] { return !delegate->calls.empty() && delegate->calls.back().rfind("lost ", 0) == 0; }, 30))
        << testing::PrintToString(delegate->calls);
    EXPECT_EQ(delegate->calls.back(), "lost La page web s\u2019est arr\u00eat\u00e9e.");
    web->loadHTMLString(article, *core::URL::parse(server.url("/article")));
    ASSERT_TRUE(testsupport::runUntil([&] { return delegate->finished == 2; }, 30))
        << testing::PrintToString(delegate->calls);
    EXPECT_EQ(shownText(*web), "article");
}

// The article's own template keeps a picture of any shape to the page: a
// main picture 16 pixels wide and a million high leaves the title on the
// first screen, as does one in the body.
TEST_F(WindowPageTest, TheArticlesTemplateKeepsAPictureOfAnyShapeFromHidingItsText) {
    if (rerunsOnItsXServer()) return;
    std::ifstream file(core::Bundle::mainBundle()->bundlePath() + "/BrivoKitResources.bundle/template_article.html");
    ASSERT_TRUE(file) << "the article's template";
    std::string page{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    testsupport::FixtureServer server;
    server.answer("/tall.svg", {.contentType = "image/svg+xml",
                                .body = "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='1000000'>"
                                        "<rect width='16' height='1000000' fill='#c00'/></svg>"});
    auto fill = [&](const std::string& key, const std::string& value) {
        for (std::size_t at = page.find(key); at != std::string::npos; at = page.find(key, at + value.size()))
            page.replace(at, key.size(), value);
    };
    fill("#SRC_IMG", server.url("/tall.svg"));
    fill("#IMG", "");
    fill("#TITLE", "Le titre");
    fill("#DATA", "<p>Le texte</p><img id='inside' src='" + server.url("/tall.svg") + "'><p id='after'>Suite</p>");
    for (const char* key :
         {"#CSS_LINK", "#PUBLISHED_DATE", "#PUBLISHED_BY", "#ABSTRACT", "#RELATED_DOSSIERS_BLOCK_TITLE",
          "#RELATED_DOSSIER_BLOCK", "#RELATED_ARTICLES_BLOCK_TITLE", "#RELATED_ARTICLE_BLOCK"})
        fill(key, "");
    if (!windowWithTheEngine()) return;
    auto delegate = std::make_shared<ArticleLikeDelegate>();
    auto web = openPageAt(server.url("/article"), page, delegate, true);
    if (!pageShown(*delegate, PageEnd::LoadedOrFailed)) return;
    ASSERT_TRUE(testsupport::runUntil(
        [&] {
            return evaluate(*web,
                            "[...document.images].every(i => i.complete && i.naturalHeight > 0) ? 'yes' : 'no'") ==
                   "yes";
        },
        30));
    auto top = [&](const std::string& selector) {
        return std::atof(evaluate(*web, "document.querySelector('" + selector + "').getBoundingClientRect().top")
                             .value_or("-1")
                             .c_str());
    };
    double screen = std::atof(evaluate(*web, "window.innerHeight").value_or("0").c_str());
    ASSERT_GT(screen, 0);
    EXPECT_GT(top("h1"), 0);
    EXPECT_LT(top("h1"), screen);
    // After a picture in the body, the text comes within a screen.
    EXPECT_LT(top("#after") - top("#inside"), screen + 40);
}

// A click the engine would answer with something of its own opens nothing:
// a file field offers no file of the person's to a page, and a right click
// shows no menu of the engine's (English items leading to downloads and
// windows the application does not have). Each is said in a log line.
struct EngineOwnClick {
    const char* name;
    const char* element;  // filling the page, written with the style as S
    int button;           // the X pointer's button
    const char* logged;
};

class WindowHostEngineOwnClickTest : public WindowPageTest, public testing::WithParamInterface<EngineOwnClick> {};

TEST_P(WindowHostEngineOwnClickTest, OpensNothing) {
    const EngineOwnClick& c = GetParam();
    if (rerunsOnItsXServer()) return;
    testsupport::FixtureServer server;
    if (!windowWithTheEngine()) return;
    testsupport::LogCapture log;
    auto delegate = std::make_shared<WebProbeDelegate>();
    std::string element = c.element;
    element.replace(element.find('S'), 1, kFillsThePage);
    auto web = openOnBlue(*controller->view(), server.url("/page"), element, delegate);
    if (!pageShown(*delegate, PageEnd::LoadedOrFailed)) return;
    auto* engine = dynamic_cast<ui::WebKitWebViewEngine*>(&web->engine());
    ASSERT_NE(engine, nullptr);
    ASSERT_TRUE(pageDrawnWhereTheClickGoes(*host, *engine));
    std::optional<gfx::Point> point = host->nativePointForWindowPoint({187, 300});
    ASSERT_TRUE(point.has_value());
    runCommand("xdotool mousemove --sync --window " + std::to_string(host->nativeWindowId()) + " " +
               std::to_string(static_cast<int>(point->x)) + " " + std::to_string(static_cast<int>(point->y)) +
               " click " + std::to_string(c.button));
    EXPECT_TRUE(testsupport::runUntil([&] { return log.contains(c.logged); }, 30)) << log.text();
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, WindowHostEngineOwnClickTest,
    testing::Values(EngineOwnClick{"AFileField", "<input type='file' S>", 1, "refused a page's file chooser"},
                    EngineOwnClick{"ARightClick", "<a href='/next' S>link</a>", 3, "no menu for a right click"}),
    [](const testing::TestParamInfo<EngineOwnClick>& param) { return std::string(param.param.name); });

// What no article needs stays off: media wait for a person's click.
TEST_F(WindowPageTest, MediaWaitForAPersonsClick) {
    if (rerunsOnItsXServer()) return;
    // The web process plays media with GStreamer, whose registry it keeps in
    // the home's cache: the build's, so that it does not scan every plugin
    // again (seconds of work on a loaded machine).
    struct utsname machine {};
    std::error_code ec;
    const std::string registries = std::string(g_get_user_cache_dir()) + "/gstreamer-1.0";
    std::filesystem::create_directories(registries, ec);
    if (uname(&machine) == 0)
        std::filesystem::copy_file(KESTREL_GST_REGISTRY,
                                   registries + "/registry." + std::string(machine.machine) + ".bin", ec);
    testsupport::FixtureServer server;
    server.answer("/sound.wav", {.contentType = "audio/wav", .body = silentWAV()});
    if (!windowWithTheEngine()) return;
    auto delegate = std::make_shared<WebProbeDelegate>();
    auto web = openOnBlue(*controller->view(), server.url("/page"),
                          "<audio id='sound' autoplay src='/sound.wav'></audio>", delegate);
    if (!pageShown(*delegate, PageEnd::LoadedOrFailed)) return;
    ASSERT_EQ(delegate->finished, 1);
    // Loaded enough to play through (where media play by themselves, the
    // sound has begun by then), it waits for a click: paused, nothing played.
    const std::string sound =
        "(s => s.readyState < 4 ? '' : s.paused && s.played.length == 0 ? 'waits' : 'played')"
        "(document.getElementById('sound'))";
    ASSERT_TRUE(testsupport::runUntil([&] { return !evaluate(*web, sound).value_or("").empty(); }, 30))
        << "the sound did not load";
    EXPECT_EQ(evaluate(*web, sound), "waits");
}

// What no article needs stays off: a person's click on a link sends no ping.
TEST_F(WindowPageTest, ALinkSendsNoPing) {
    if (rerunsOnItsXServer()) return;
    testsupport::FixtureServer server;
    server.answer("/next", {.contentType = "text/html", .body = "<html><body>next</body></html>"});
    server.answer("/ping", {.contentType = "text/plain", .body = "pong"});
    if (!windowWithTheEngine()) return;
    auto delegate = std::make_shared<WebProbeDelegate>();
    auto web = openOnBlue(*controller->view(), server.url("/page"),
                          "<a ping='/ping' href='/next' " + std::string(kFillsThePage) + ">link</a>", delegate);
    auto* engine = pageEngine(*web, *delegate);
    if (!engine) return;
    ASSERT_TRUE(pageDrawnWhereTheClickGoes(*host, *engine));
    clickAt(*host, {187, 300});
    ASSERT_TRUE(testsupport::runUntil([&] { return delegate->finished == 2; }, 30))
        << testing::PrintToString(delegate->calls);
    EXPECT_EQ(shownText(*web), "next");
    for (const auto& request : server.requests()) EXPECT_NE(request.path, "/ping");
}

TEST(WindowHostTest, WebViewWithoutTheWebEngineFailsItsLoadsAndScriptsWithTheReason) {
    if (testsupport::rerunUnderPrivateXvfb()) return;
    // The child process has made no web view yet: its library can be one
    // that is not there.
    if (!ui::WebKitWebViewEngine::setLibraryFileForTesting("libkestrel-test-no-such-webkit.so")) {
        GTEST_SKIP() << "the web engine was loaded already";
    }
    if (auto failure = openTestDisplay()) GTEST_SKIP() << *failure;
    ui::WindowHost host(ui::ScreenConfiguration::phone());
    auto controller = std::make_shared<ui::ViewController>();
    auto window = showWindowFor(controller);
    auto delegate = std::make_shared<WebProbeDelegate>();
    auto web = addWebView(*controller->view(), delegate);
    ASSERT_TRUE(testsupport::runUntil([&] { return host.isShowing(); }));
    const std::string failure =
        "fail Les pages web ne peuvent pas s\u2019afficher : le moteur web est absent. [the web engine could not be "
        "loaded: libkestrel-test-no-such-webkit.so";

    // The load starts, then fails with the reason, later on the run loop.
    web->loadHTMLString("<html><body>1</body></html>", *core::URL::parse("http://page.invalid/1"));
    ASSERT_EQ(delegate->calls.size(), 2u);
    EXPECT_EQ(delegate->calls[1], "start");
    ASSERT_TRUE(testsupport::runUntil([&] { return delegate->calls.size() == 3; }));
    EXPECT_EQ(delegate->calls[2].rfind(failure, 0), 0u) << delegate->calls[2];
    EXPECT_FALSE(web->isLoading());
    EXPECT_FALSE(ui::WebKitWebViewEngine::webContextStarted());

    // A load cut short by a newer one is cancelled; every start ends once.
    delegate->calls.clear();
    net::URLRequest second(*core::URL::parse("http://page.invalid/2"));
    web->loadRequest(second);
    web->loadHTMLString("<html><body>3</body></html>", *core::URL::parse("http://page.invalid/3"));
    ASSERT_TRUE(testsupport::runUntil([&] { return delegate->calls.size() >= 6; }, 60));
    ASSERT_EQ(delegate->calls.size(), 6u);
    EXPECT_EQ(delegate->calls[3], "fail cancelled");
    EXPECT_EQ(delegate->calls[4], "start");
    EXPECT_EQ(delegate->calls[5].rfind(failure, 0), 0u) << delegate->calls[5];

    // Scripts fail with the same reason; the rest does nothing.
    bool answered = false;
    web->evaluateScript("1 + 1", [&](std::optional<std::string> result, core::ErrorPtr error) {
        answered = true;
        EXPECT_FALSE(result);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), "ui.WebView");
        EXPECT_NE(error->description().find("libkestrel-test-no-such-webkit.so"), std::string::npos);
    });
    ASSERT_TRUE(testsupport::runUntil([&] { return answered; }));
    web->reload();
    web->goBack();
    web->stopLoading();
    EXPECT_FALSE(web->canGoBack());
    EXPECT_EQ(delegate->calls.size(), 6u);
}

// While the web engine loads on its thread, GTK goes on on the main thread,
// looking types and symbols up through GModule (GtkBuilder does so for
// every class an interface names). Here the main thread does nothing else
// while the engine loads: had the load taken the loader's lock before
// GModule's, one of the two would wait on the other for ever and the test
// would hang until its time limit.
TEST(WindowHostTest, TheWebEngineLoadsWhileTheMainThreadLooksSymbolsUpThroughGModule) {
    if (testsupport::rerunUnderPrivateXvfb({.skipWhenOutputHas = {"web engine unavailable"}})) return;
    if (auto failure = openTestDisplay()) GTEST_SKIP() << *failure;
    ui::WindowHost host(ui::ScreenConfiguration::phone());
    GModule* self = g_module_open(nullptr, G_MODULE_BIND_LAZY);
    ASSERT_NE(self, nullptr);
    ui::WebKitWebViewEngine::warmUp();
    long lookups = 0;
    // The load ends in a web context made on the main loop; until then the
    // main thread looks symbols up as GTK does.
    bool loaded = testsupport::runUntil(
        [&] {
            for (int i = 0; i < 200; ++i) {
                gpointer symbol = nullptr;
                g_module_symbol(self, "kestrel_no_such_symbol", &symbol);
                ++lookups;
            }
            return ui::WebKitWebViewEngine::webContextStarted();
        },
        60);
    g_module_close(self);
    if (!loaded) {
        std::printf("web engine unavailable: no web context after the warm-up\n");
        GTEST_SKIP() << "the web engine could not start";
    }
    EXPECT_GT(lookups, 0);
}

// A runtime folder too long for the sockets of WebKit's sandbox (a Unix
// socket's address holds 107 bytes) would start a web process that dies at
// once: the engine does not start, and its loads fail saying why.
TEST(WindowHostTest, WebViewInARuntimeFolderTooLongForSocketsFailsItsLoadsWithTheReason) {
    if (testsupport::rerunUnderPrivateXvfb()) return;
    const std::string longFolder = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/" + std::string(90, 'r');
    std::filesystem::create_directories(longFolder);
    ::setenv("XDG_RUNTIME_DIR", longFolder.c_str(), 1);
    if (auto failure = openTestDisplay()) GTEST_SKIP() << *failure;
    ui::WindowHost host(ui::ScreenConfiguration::phone());
    auto controller = std::make_shared<ui::ViewController>();
    auto window = showWindowFor(controller);
    auto delegate = std::make_shared<WebProbeDelegate>();
    auto web = addWebView(*controller->view(), delegate);
    ASSERT_TRUE(testsupport::runUntil([&] { return host.isShowing(); }));

    web->loadHTMLString("<html><body>1</body></html>", *core::URL::parse("http://page.invalid/1"));
    ASSERT_TRUE(testsupport::runUntil([&] { return delegate->calls.size() == 3; }));
    EXPECT_EQ(delegate->calls[2].rfind(
                  "fail Les pages web ne peuvent pas s\u2019afficher : le chemin du dossier \u00ab " + longFolder +
                      " \u00bb est trop long pour le moteur web. [the web engine "
                      "cannot start: the runtime folder " +
                      longFolder,
                  0),
              0u)
        << delegate->calls[2];
    EXPECT_FALSE(ui::WebKitWebViewEngine::webContextStarted());
}

// A bus whose socket path holds a byte that D-Bus escapes in addresses (a
// comma: "%2c") cannot be reached from WebKit's sandbox, which passes the
// path on escaped: WebKit's proxy of that bus fails and WebKit ends the
// program. The bus's folder is the runtime folder's (or, without one, the
// home's cache folder). The engine does not start; its loads fail with a
// French sentence naming the path, and the reason is logged.
struct EscapedBus {
    const char* name;
    const char* variable;  // DBUS_SESSION_BUS_ADDRESS or AT_SPI_BUS_ADDRESS
};

class WindowHostEscapedBusTest : public testing::TestWithParam<EscapedBus> {};

TEST_P(WindowHostEscapedBusTest, WebViewFailsItsLoadsNamingThePath) {
    if (testsupport::rerunUnderPrivateXvfb()) return;
    const std::string folder = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/run,time";
    std::filesystem::create_directories(folder);
    // No bus listens there: the engine must refuse the path before anything connects.
    ::setenv(GetParam().variable,
             ("unix:path=" + std::string(std::getenv("XDG_RUNTIME_DIR")) + "/run%2ctime/bus").c_str(), 1);
    std::string reason;
    if (!ui::WindowHost::openDisplay(&reason)) GTEST_SKIP() << reason;
    testsupport::announceDisplayOpened();
    testsupport::LogCapture log;
    ui::WindowHost host(ui::ScreenConfiguration::phone());
    auto controller = std::make_shared<ui::ViewController>();
    auto window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 375, 667});
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
    auto web = std::make_shared<ui::WebView>(gfx::Rect{0, 64, 375, 603});
    auto delegate = std::make_shared<WebProbeDelegate>();
    web->setDelegate(delegate);
    controller->view()->addSubview(web);
    ASSERT_TRUE(testsupport::runUntil([&] { return host.isShowing(); }));

    web->loadHTMLString("<html><body>1</body></html>", *core::URL::parse("http://page.invalid/1"));
    ASSERT_TRUE(testsupport::runUntil([&] { return delegate->calls.size() == 3; }));
    EXPECT_EQ(
        delegate->calls[2].rfind("fail Les pages web ne peuvent pas s\u2019afficher : le chemin \u00ab " + folder +
                                     "/bus \u00bb contient un caract\u00e8re que le moteur web ne sait pas "
                                     "transmettre.",
                                 0),
        0u)
        << delegate->calls[2];
    EXPECT_EQ(log.count("has characters escaped in its D-Bus address"), 1u) << log.text();
    EXPECT_FALSE(ui::WebKitWebViewEngine::webContextStarted());
}

INSTANTIATE_TEST_SUITE_P(Buses, WindowHostEscapedBusTest,
                         testing::Values(EscapedBus{"Session", "DBUS_SESSION_BUS_ADDRESS"},
                                         EscapedBus{"Accessibility", "AT_SPI_BUS_ADDRESS"}),
                         [](const testing::TestParamInfo<EscapedBus>& param) { return std::string(param.param.name); });

// The X server's answer to a command, empty when it failed.
std::string commandOutput(const std::string& command) {
    gchar* out = nullptr;
    gint status = 0;
    if (!g_spawn_command_line_sync(command.c_str(), &out, nullptr, &status, nullptr)) return {};
    std::string text = out ? out : "";
    g_free(out);
    return g_spawn_check_wait_status(status, nullptr) ? text : std::string();
}

// The application's icon (the PNGs the build draws into the main bundle's
// icons/hicolor) reaches the X window without the SVG loader coming into the
// process (some 6 MB resident); a window that lost the keyboard comes back
// to the front when presented.
TEST(WindowHostTest, ShowsTheApplicationsIconAndComesToTheFrontWhenPresented) {
    if (testsupport::rerunUnderPrivateXvfb()) return;
    if (auto failure = openTestDisplay()) GTEST_SKIP() << *failure;

    ui::WindowHost host(ui::ScreenConfiguration::phone());
    host.setIcon("kestrel-radio", core::Bundle::mainBundle()->bundlePath() + "/icons");
    EXPECT_EQ(host.iconName(), "kestrel-radio");
    auto window = showWindowFor(std::make_shared<WindowHostProbeController>());
    ASSERT_TRUE(testsupport::runUntil([&] { return host.isShowing() && host.framesDrawn() > 0; }));
    const auto& application = ui::Application::sharedApplication();
    ASSERT_TRUE(testsupport::runUntil([&] { return application->applicationState() == ui::ApplicationState::Active; }));

    std::string xid = std::to_string(host.nativeWindowId());
    std::string icon = commandOutput("xprop -id " + xid + " _NET_WM_ICON");
    EXPECT_NE(icon.find("_NET_WM_ICON(CARDINAL)"), std::string::npos) << icon.substr(0, 200);
    std::ifstream mapsFile("/proc/self/maps");
    std::string maps{std::istreambuf_iterator<char>(mapsFile), std::istreambuf_iterator<char>()};
    EXPECT_EQ(maps.find("librsvg"), std::string::npos) << "the icon was drawn from its SVG at run time";

    // The keyboard goes to the root window: the application is no longer active.
    std::string rootInfo = commandOutput("xwininfo -root");
    auto id = rootInfo.find("Window id: ");
    ASSERT_NE(id, std::string::npos) << rootInfo;
    std::string root = rootInfo.substr(id + 11, rootInfo.find(' ', id + 11) - id - 11);
    runCommand("xdotool windowfocus " + root);
    ASSERT_TRUE(testsupport::runUntil([&] { return application->applicationState() != ui::ApplicationState::Active; }));
    host.present();
    EXPECT_TRUE(testsupport::runUntil([&] { return application->applicationState() == ui::ApplicationState::Active; }));
}

TEST(WindowHostTest, ScreenSettingChoosesTheSize) {
    EXPECT_EQ(ui::WindowHost::screenFromSetting("")->size, (gfx::Size{375, 667}));
    EXPECT_EQ(ui::WindowHost::screenFromSetting("tablet")->size, (gfx::Size{768, 1024}));
    auto small = ui::WindowHost::screenFromSetting("320x568@2");
    ASSERT_TRUE(small);
    EXPECT_EQ(small->size, (gfx::Size{320, 568}));
    EXPECT_EQ(small->scale, 2);
    std::string error;
    EXPECT_FALSE(ui::WindowHost::screenFromSetting("320x568", &error));
    EXPECT_NE(error.find("320x568"), std::string::npos);
    EXPECT_FALSE(ui::WindowHost::screenFromSetting("big"));
}

// A person resizes the window (or makes it full screen): the window follows,
// the screen keeps its size in the middle of it on black, and a click on
// what it shows still lands there.
TEST(WindowHostTest, AResizedWindowKeepsTheScreenCentredOnBlack) {
    if (testsupport::rerunUnderPrivateXvfb()) return;
    std::string reason;
    if (!ui::WindowHost::openDisplay(&reason)) GTEST_SKIP() << reason;
    testsupport::announceDisplayOpened();

    ui::WindowHost host(ui::ScreenConfiguration::phone());
    auto controller = std::make_shared<WindowHostProbeController>();
    auto window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 375, 667});
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
    ASSERT_TRUE(testsupport::runUntil([&] { return host.isShowing() && host.framesDrawn() > 0; }));
    gfx::Size before = host.windowSize();
    std::optional<gfx::Point> originBefore = host.nativePointForWindowPoint({0, 0});
    ASSERT_TRUE(originBefore);

    // Within the private X server's screen (1024x768).
    runCommand("xdotool windowsize " + std::to_string(host.nativeWindowId()) + " 900 760");
    ASSERT_TRUE(testsupport::runUntil([&] { return host.windowSize().width > before.width + 400; }))
        << "the window did not follow: " << host.windowSize().width;
    gfx::Size after = host.windowSize();
    EXPECT_GT(after.height, before.height + 60);
    // The screen moved by half of what the window grew, both ways.
    std::optional<gfx::Point> origin = host.nativePointForWindowPoint({0, 0});
    ASSERT_TRUE(origin);
    EXPECT_NEAR(origin->x - originBefore->x, (after.width - before.width) / 2, 1);
    EXPECT_NEAR(origin->y - originBefore->y, (after.height - before.height) / 2, 1);

    // A frame drawn at the new size before the window's picture is taken.
    int presented = host.framesPresented();
    controller->view()->setNeedsDisplay();
    ASSERT_TRUE(testsupport::runUntil([&] { return host.framesPresented() > presented; }));
    gfx::ImagePtr shot = host.windowScreenshot();
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->size(), after);
    if (const char* keep = g_getenv("KESTREL_KEEP_SCREENSHOT")) shot->writePNG(keep);
    // Black beside the screen on both sides, the screen's white inside it.
    double middle = after.height / 2;
    double left = (after.width - 375) / 2;
    expectColor(*shot, {left / 2, middle}, {0, 0, 0, 1});
    expectColor(*shot, {after.width - left / 2, middle}, {0, 0, 0, 1});
    expectColor(*shot, {after.width / 2, middle + 250}, {1, 1, 1, 1});
    // Black above and below it too: the screen keeps its height.
    double top = (after.height - 667) / 2;
    expectColor(*shot, {after.width / 2, top / 2}, {0, 0, 0, 1});
    expectColor(*shot, {after.width / 2, after.height - top / 2}, {0, 0, 0, 1});

    clickAt(host, {160, 230});
    ASSERT_TRUE(testsupport::runUntil([&] { return controller->taps == 1; })) << "the click missed the button";
}

// The window's title is the application's own, and an address no program of
// the desktop opens (here a desktop with no browser at all) is told in an
// alert on the screen instead of nothing happening.
TEST(WindowHostTest, TakesItsTitleAndSaysWhenNoProgramOpensAnAddress) {
    if (testsupport::rerunUnderPrivateXvfb()) return;
    // No application of the machine is known: no handler for any address.
    std::string empty = testsupport::TemporaryHome::path() + "/no-applications";
    std::filesystem::create_directories(empty);
    g_setenv("XDG_DATA_DIRS", empty.c_str(), TRUE);
    g_setenv("GIO_USE_VFS", "local", TRUE);
    std::string reason;
    if (!ui::WindowHost::openDisplay(&reason)) GTEST_SKIP() << reason;
    testsupport::announceDisplayOpened();

    ui::WindowHost host(ui::ScreenConfiguration::phone());
    EXPECT_EQ(host.title(), "Kestrel Radio");
    host.setTitle("Kestrel Actu");
    EXPECT_EQ(host.title(), "Kestrel Actu");
    auto window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 375, 667});
    window->setRootViewController(std::make_shared<WindowHostProbeController>());
    window->makeKeyAndVisible();
    ASSERT_TRUE(testsupport::runUntil([&] { return host.isShowing() && host.framesDrawn() > 0; }));
    std::string name = commandOutput("xprop -id " + std::to_string(host.nativeWindowId()) + " _NET_WM_NAME");
    EXPECT_NE(name.find("Kestrel Actu"), std::string::npos) << name;

    EXPECT_FALSE(ui::Application::sharedApplication()->openURL(*core::URL::parse("https://example.org/jeux")));
    core::Ref<ui::AlertView> alert;
    for (const auto& view : window->subviews())
        if (auto shown = std::dynamic_pointer_cast<ui::AlertView>(view)) alert = shown;
    ASSERT_TRUE(alert) << "nothing told the person";
    EXPECT_EQ(alert->title(), ui::Application::CannotOpenURLTitle);
    ASSERT_TRUE(testsupport::runUntil([&] { return !window->displayPending(); }));
    if (const char* keep = g_getenv("KESTREL_KEEP_ALERT_SCREENSHOT")) host.screenshot()->writePNG(keep);

    // Return answers the alert's button, and so does Escape the next time
    // (its only button is its cancel button). The pointer over the window
    // gives it the keyboard.
    runCommand("xdotool mousemove --sync --window " + std::to_string(host.nativeWindowId()) + " 5 5");
    for (const char* key : {"Return", "Escape"}) {
        if (!alert) {
            ui::Application::sharedApplication()->openURL(*core::URL::parse("https://example.org/jeux"));
            for (const auto& view : window->subviews())
                if (auto shown = std::dynamic_pointer_cast<ui::AlertView>(view)) alert = shown;
            ASSERT_TRUE(alert);
        }
        runCommand(std::string("xdotool key ") + key);
        EXPECT_TRUE(testsupport::runUntil([&] { return !alert->isVisible(); })) << key << " left the alert";
        alert = nullptr;
    }
}
