// The application: life-cycle notifications and delegate calls as the host
// tells them, opened URLs, push registration, the status bar and the
// network-activity indicator; the screen; and the appearance registry.
#include <gtest/gtest.h>

#include "platform/ui/sheets/AlertView.h"

#include "platform/core/objects/NotificationCenter.h"
#include "platform/ui/core/Appearance.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/testing/HeadlessHost.h"
#include "platform/ui/text/Label.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/core/Screen.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/core/Window.h"

namespace uitest {

// Records each delegate call as a short string, in call order; an opened URL keeps its source, and
// a device token keeps only its byte count.
class RecordingDelegate : public ui::ApplicationDelegate {
    CORE_OBJECT(RecordingDelegate)
public:
    bool didFinishLaunchingWithOptions(ui::Application&, const core::Dictionary&) override {
        calls.push_back("launch");
        return true;
    }
    void applicationDidBecomeActive(ui::Application&) override { calls.push_back("active"); }
    void applicationWillResignActive(ui::Application&) override { calls.push_back("resign"); }
    void applicationDidEnterBackground(ui::Application&) override { calls.push_back("background"); }
    void applicationWillEnterForeground(ui::Application&) override { calls.push_back("foreground"); }
    void applicationWillTerminate(ui::Application&) override { calls.push_back("terminate"); }
    bool openURL(ui::Application&, const core::URL& url, const std::string& source, const core::Value&) override {
        calls.push_back("open " + url.absoluteString() + " from " + source);
        return true;
    }
    void didRegisterForRemoteNotificationsWithDeviceToken(ui::Application&, const core::Data& token) override {
        calls.push_back("token " + std::to_string(token.size()));
    }
    std::vector<std::string> calls;
};

}  // namespace uitest

CORE_DEFINE_CLASS(uitest::RecordingDelegate, ui::ApplicationDelegate)

namespace {

class ApplicationTest : public testing::Test {
protected:
    void SetUp() override {
        // Keeps, in order, only the names of received notifications that begin with
        // "UIApplication".
        token = core::NotificationCenter::defaultCenter().addObserver("", nullptr, [this](const core::Notification& n) {
            if (n.name.rfind("UIApplication", 0) == 0) posted.push_back(n.name);
        });
    }
    // The default center outlives the fixture and the observer captures this, so it must be
    // removed at the end of every test.
    void TearDown() override { core::NotificationCenter::defaultCenter().removeObserver(token); }
    ui::HeadlessHost host;
    core::NotificationCenter::Token token;
    std::vector<std::string> posted;
};

TEST_F(ApplicationTest, LifeCycleCallsTheDelegateThenPostsOnce) {
    // The shared application outlives each test, so state set here can reach later tests.
    auto& app = ui::Application::sharedApplication();
    auto delegate = std::make_shared<uitest::RecordingDelegate>();
    app->setDelegate(delegate);
    app->didFinishLaunching();
    app->becomeActive();
    app->enterBackground();
    // A second entry into the background makes no delegate call and posts nothing; leaving the
    // active state first gave both "resign" and "background".
    app->enterBackground();  // already there: nothing
    app->enterForeground();
    app->becomeActive();
    app->terminate();
    app->terminate();
    // Seven delegate calls and seven notifications: each repeated call adds nothing.
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"launch", "active", "resign", "background", "foreground",
                                                         "active", "terminate"}));
    EXPECT_EQ(posted, (std::vector<std::string>{
                          "UIApplicationDidFinishLaunchingNotification", "UIApplicationDidBecomeActiveNotification",
                          "UIApplicationWillResignActiveNotification", "UIApplicationDidEnterBackgroundNotification",
                          "UIApplicationWillEnterForegroundNotification", "UIApplicationDidBecomeActiveNotification",
                          "UIApplicationWillTerminateNotification"}));
    EXPECT_EQ(app->applicationState(), ui::ApplicationState::Active);
}

TEST_F(ApplicationTest, URLsPushAndIndicatorsAreRecorded) {
    auto& app = ui::Application::sharedApplication();
    auto delegate = std::make_shared<uitest::RecordingDelegate>();
    app->setDelegate(delegate);
    auto web = *core::URL::parse("https://radio.example/live");
    auto custom = *core::URL::parse("kestrel://radio/12");
    EXPECT_TRUE(app->canOpenURL(web));
    EXPECT_FALSE(app->canOpenURL(custom));
    EXPECT_TRUE(app->openURL(web));
    // The refused custom URL is still recorded, which makes two entries in openedURLs.
    EXPECT_FALSE(app->openURL(custom));
    ASSERT_EQ(app->openedURLs().size(), 2u);
    EXPECT_EQ(app->openedURLs()[0], web);
    app->addOpenableScheme("kestrel");
    EXPECT_TRUE(app->canOpenURL(custom));
    EXPECT_TRUE(app->handleOpenURL(custom, "browser"));

    app->registerForRemoteNotificationTypes(ui::RemoteNotificationTypeAlert | ui::RemoteNotificationTypeBadge);
    // The two flags are recorded as one combined value, which the test expects to be 5.
    EXPECT_EQ(app->remoteNotificationRegistrations(), (std::vector<unsigned>{5}));
    // Three bytes give the recorded call "token 3".
    app->didRegisterForRemoteNotifications(core::Data{1, 2, 3});
    EXPECT_EQ(delegate->calls.back(), "token 3");

    app->setNetworkActivityIndicatorVisible(true);
    // The setter's value is also readable by key.
    EXPECT_TRUE(app->valueForKey("networkActivityIndicatorVisible").boolValue());
    app->setStatusBarHidden(true, true);
    // A hidden status bar reports a height of 0.
    EXPECT_EQ(app->statusBarHeight(), 0);
    app->setStatusBarStyle(ui::StatusBarStyle::LightContent);
    EXPECT_EQ(app->statusBarStyle(), ui::StatusBarStyle::LightContent);
}

class LightScreen : public ui::ViewController {
public:
    // Tests set hidden, then call setNeedsStatusBarAppearanceUpdate, for the application to read
    // the new answer.
    ui::StatusBarStyle preferredStatusBarStyle() const override { return ui::StatusBarStyle::LightContent; }
    bool prefersStatusBarHidden() const override { return hidden; }
    bool hidden = false;
};

TEST_F(ApplicationTest, TheScreenOnTopDecidesTheStatusBar) {
    auto& app = ui::Application::sharedApplication();
    auto light = std::make_shared<LightScreen>();
    auto window = host.makeWindow(light);
    EXPECT_EQ(app->statusBarStyle(), ui::StatusBarStyle::LightContent);
    auto plain = std::make_shared<ui::ViewController>();
    light->presentViewController(plain, false);
    // With the plain screen presented on top, its default style wins over the light screen
    // underneath.
    EXPECT_EQ(app->statusBarStyle(), ui::StatusBarStyle::Default);
    light->dismissViewController(false);
    EXPECT_EQ(app->statusBarStyle(), ui::StatusBarStyle::LightContent);
    light->hidden = true;
    light->setNeedsStatusBarAppearanceUpdate();
    EXPECT_TRUE(app->isStatusBarHidden());
}

// A screen that hides the status bar while it is on screen by code, as a
// loading screen does, without saying so in its own answer.
class HidingScreen : public ui::ViewController {
public:
    // Hides the bar by a direct call as it appears, and shows it again as it disappears.
    void viewWillAppear(bool animated) override { ui::Application::sharedApplication()->setStatusBarHidden(true); }
    void viewWillDisappear(bool animated) override { ui::Application::sharedApplication()->setStatusBarHidden(false); }
};

// The status bar is hidden while code hides it or while the screen on top
// prefers it hidden: the update when a root appears never shows a bar that
// code hid, and code showing it never shows a bar that the screen hides.
TEST_F(ApplicationTest, TheStatusBarFollowsTheScreensAnswerAndAnExplicitHideAlike) {
    auto& app = ui::Application::sharedApplication();
    // The application is shared, so a bar hidden by an earlier test is shown first.
    app->setStatusBarHidden(false);
    auto window = host.makeWindow(std::make_shared<HidingScreen>());
    EXPECT_TRUE(app->isStatusBarHidden()) << "the root's appearance undid the screen's hide";
    EXPECT_EQ(app->statusBarHeight(), 0);

    auto light = std::make_shared<LightScreen>();
    light->hidden = true;
    // Replacing the root puts a screen that prefers the bar hidden on top.
    window->setRootViewController(light);
    EXPECT_TRUE(app->isStatusBarHidden());
    // Code asking to show the bar cannot outweigh the top screen's preference.
    app->setStatusBarHidden(false);
    EXPECT_TRUE(app->isStatusBarHidden()) << "the screen on top prefers it hidden";
    light->hidden = false;
    light->setNeedsStatusBarAppearanceUpdate();
    EXPECT_FALSE(app->isStatusBarHidden());
    // Once neither code nor the top screen hides it, the bar is shown with a height of 20.
    EXPECT_EQ(app->statusBarHeight(), 20);
    EXPECT_FALSE(app->valueForKey("statusBarHidden").boolValue());
}

TEST_F(ApplicationTest, ScreenComesFromTheHostAndComparesVersions) {
    auto screen = ui::Screen::mainScreen();
    // The default headless host gives a 375 by 667 phone screen at scale 2.
    EXPECT_EQ(screen->bounds(), (gfx::Rect{0, 0, 375, 667}));
    EXPECT_EQ(screen->scale(), 2);
    EXPECT_EQ(screen->userInterfaceIdiom(), ui::UserInterfaceIdiom::Phone);
    EXPECT_GE(ui::Screen::compareVersions(screen->systemVersion(), "7.0"), 0);
    // Missing parts count as equal: "7.0" and "7" compare as the same version.
    EXPECT_EQ(ui::Screen::compareVersions("7.0", "7"), 0);
    EXPECT_EQ(ui::Screen::compareVersions("6.1.3", "7.0"), -1);
    // Parts compare as numbers, not text: 10 is above 7, though "1" sorts before "7".
    EXPECT_EQ(ui::Screen::compareVersions("10.0", "7.0"), 1);
    {
        // The tablet host sets the main screen only while it lives; the braces end it here.
        ui::HeadlessHost tablet(ui::ScreenConfiguration::tablet());
        EXPECT_EQ(ui::Screen::mainScreen()->userInterfaceIdiom(), ui::UserInterfaceIdiom::Pad);
        EXPECT_EQ(ui::Screen::mainScreen()->bounds().size, (gfx::Size{768, 1024}));
    }
}

TEST_F(ApplicationTest, AppearanceDefaultsApplyToNewInstancesAndCanBeRestored) {
    // Defaults are kept per class name; what is set here applies to navigation bars created
    // afterwards.
    auto& bars = ui::Appearance::forClass("ui::NavigationBar");
    bars.setValue(core::Value("#E2001A"), "barTintColor");
    core::Dictionary attributes{{"NSFont", "PTSans-Bold 17"}, {"NSColor", "#333333"}};
    bars.setValue(core::Value(attributes), "titleTextAttributes");
    // Only labels inside a navigation bar get white; the outside label keeps black.
    ui::Appearance::whenContainedIn("ui::Label", "ui::NavigationBar").setValue(core::Value("#FFFFFF"), "textColor");

    auto window = host.makeWindow(std::make_shared<ui::ViewController>());
    auto bar = std::make_shared<ui::NavigationBar>();
    auto inside = std::make_shared<ui::Label>();
    auto outside = std::make_shared<ui::Label>();
    bar->addSubview(inside);
    EXPECT_FALSE(bar->barTintColor());  // applied when it reaches a window
    window->addSubview(bar);
    window->addSubview(outside);
    EXPECT_EQ(bar->barTintColor(), gfx::Color::fromHex("#E2001A"));
    EXPECT_EQ(bar->titleTextAttributes()["NSFont"].string(), "PTSans-Bold 17");
    EXPECT_EQ(inside->textColor(), gfx::Color::white());
    EXPECT_EQ(outside->textColor(), gfx::Color::black());
    // What a screen sets afterwards wins.
    bar->setBarTintColor(gfx::Color::black());
    bar->removeFromSuperview();
    window->addSubview(bar);
    EXPECT_EQ(bar->barTintColor(), gfx::Color::black());

    // Saved, replaced for a moment, then put back.
    core::Value saved = bars.valueForKey("titleTextAttributes");
    bars.setValue(core::Value(core::Dictionary{{"NSColor", "#999999"}}), "titleTextAttributes");
    auto during = std::make_shared<ui::NavigationBar>();
    window->addSubview(during);
    EXPECT_EQ(during->titleTextAttributes()["NSColor"].string(), "#999999");
    bars.setValue(saved, "titleTextAttributes");
    auto after = std::make_shared<ui::NavigationBar>();
    window->addSubview(after);
    EXPECT_EQ(after->titleTextAttributes()["NSColor"].string(), "#333333");
    // Once removed, a key reads back as nil.
    bars.removeValueForKey("barTintColor");
    EXPECT_TRUE(bars.valueForKey("barTintColor").isNil());
}

}  // namespace

namespace {

// A host that records the URLs handed to the system, as a desktop with or
// without a handler for them.
class URLRecordingHost : public ui::HeadlessHost {
public:
    // Records every URL handed over and answers whether a handler took it.
    bool openURL(const core::URL& url) override {
        handed.push_back(url.absoluteString());
        return hasHandler;
    }
    std::vector<std::string> handed;
    bool hasHandler = true;
};

TEST(ApplicationURLs, OnlyURLsTheSystemOpensGoToTheHost) {
    // The host is made inside the test; the shared application hands URLs to it.
    URLRecordingHost host;
    auto& app = ui::Application::sharedApplication();
    EXPECT_TRUE(app->openURL(*core::URL::parse("mailto:studio@example.org")));
    EXPECT_TRUE(app->openURL(*core::URL::parse("tel:+33100000000")));
    // A scheme the system does not open is refused before reaching the host, so only two URLs were
    // handed.
    EXPECT_FALSE(app->openURL(*core::URL::parse("unknown-scheme://x")));
    EXPECT_EQ(host.handed, (std::vector<std::string>{"mailto:studio@example.org", "tel:+33100000000"}));
}

// Where no program opens the address (no browser on the desktop), the
// person is told so in French over the screen, and the answer is false;
// where one does, nothing is shown.
TEST(ApplicationURLs, AnAddressNothingOpensIsToldInAnAlert) {
    URLRecordingHost host;
    auto window = host.makeWindow(std::make_shared<ui::ViewController>());
    auto& app = ui::Application::sharedApplication();
    auto alerts = [&] {
        std::vector<core::Ref<ui::AlertView>> found;
        // Alerts are looked for among the window's direct subviews.
        for (const auto& view : window->subviews())
            if (auto alert = std::dynamic_pointer_cast<ui::AlertView>(view)) found.push_back(alert);
        return found;
    };
    EXPECT_TRUE(app->openURL(*core::URL::parse("https://example.org/jeux")));
    EXPECT_TRUE(alerts().empty());

    // From here on, the host reports that no program opened the address.
    host.hasHandler = false;
    EXPECT_FALSE(app->openURL(*core::URL::parse("https://example.org/offre")));
    auto shown = alerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->title(), "Ouverture impossible");
    EXPECT_EQ(shown[0]->message(),
              "Aucune application de cet ordinateur n'a pu ouvrir cette adresse :\nhttps://example.org/offre");
    EXPECT_EQ(shown[0]->buttonTitleAtIndex(0), "Ok");
    // The refused address is still among openedURLs, next to the one that opened.
    EXPECT_EQ(app->openedURLs().size(), 2u);
}

}  // namespace
