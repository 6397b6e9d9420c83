// The video web site screen in the headless host with the recording web
// engine: the channel's page loading into view, the navigation policy (only
// http and https load inside; mailto, tel and sms go to the system, recorded by
// the application; anything else is refused), a failure after the page
// loaded that keeps the page, a channel without address, and the bar that
// hides while the page is pushed up.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/net/URLError.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/testing/ControlDrivers.h"
#include "platform/ui/testing/TextInputDrivers.h"
#include "platform/ui/text/Label.h"
#include "radio/core/audio/KRRadioPlayerController.h"
#include "radio/core/lists/KRCurrentTrackRemoteObjectController.h"
#include "radio/core/model/KRVideoChannel.h"
#include "radio/screens/player/KRRadioPlayerViewController.h"
#include "radio/screens/videos/KRVideoChannelScreens.h"
#include "radio/screens/videos/KRVideoWebsiteViewController.h"
#include "tests/radio/core/RadioTestSupport.h"
#include "tests/support/screens/ScenarioFixture.h"
#include "tests/radio/screens/ScreenDependencies.h"

namespace {

constexpr const char* kSite = "http://127.0.0.1:8642/channel/index.html";

class KRVideoWebsiteTest : public testsupport::ScenarioFixture {
protected:
    KRVideoWebsiteTest() {
        // The footer player over the shared radio player as a fresh run
        // finds it: no radio (the scenario stops it).
        KRRadioPlayerController::sharedInstance()->setRadio(nullptr);
        // Nor a radio of an earlier test's store to read the track of when
        // the footer player switches tracking on.
        KRRadioPlayerController::sharedInstance()->trackRemoteObjectController()->setRadio(nullptr);
    }
    // The screen as its scenario makes it: the channel's site at kSite
    // ("loaded") or a channel without address ("noAddress").
    core::Ref<KRVideoWebsiteViewController> openSite(std::string_view state = "loaded") {
        if (!openScenario("KRVideoWebsiteViewController", state, "http://127.0.0.1:8642")) return nullptr;
        auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(scenarioRoot());
        if (!navigation || navigation->viewControllers().empty()) return nullptr;
        return std::dynamic_pointer_cast<KRVideoWebsiteViewController>(navigation->viewControllers().front());
    }
    // The footer's player stopped: its button offers play, no spinner.
    static bool footerShowsStopped(KRVideoWebsiteViewController& screen) {
        const auto& footer = screen.trackPlayerViewController();
        return footer && footer->footerPlayButton()->isEnabled() && !footer->footerPlayButton()->isSelected() &&
               !footer->footerActivityIndicator()->isAnimating();
    }
    static ui::RecordingWebViewEngine& engine(KRVideoWebsiteViewController& screen) {
        return ui::testing::recordingEngine(*screen.webView());
    }
    bool loaded(KRVideoWebsiteViewController& screen) {
        return runUntil([&] { return screen.dataState() == ui::ContentStateData; });
    }
};

TEST_F(KRVideoWebsiteTest, LoadsTheChannelsPageAndFadesItIn) {
    auto screen = openSite();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->navigationItem()->title(), "Kestrel TV");
    EXPECT_EQ(screen->loadingLabel()->text(), "Chargement en cours...");
    ASSERT_TRUE(loaded(*screen));
    ASSERT_EQ(engine(*screen).loadedURLs().size(), 1u);
    EXPECT_EQ(engine(*screen).loadedURLs()[0].absoluteString(), kSite);
    EXPECT_EQ(screen->webView()->superview(), screen->contentContainerView().get());
    EXPECT_EQ(screen->loadingView()->superview(), nullptr);
    host().finishAnimations();
    EXPECT_EQ(screen->webView()->alpha(), 1.0);
    EXPECT_EQ(KRRadioPlayerController::sharedInstance()->state(), KRRadioPlayerStateStopped);
    EXPECT_TRUE(footerShowsStopped(*screen));
    EXPECT_TRUE(matchesGolden("loaded"));

    // A link followed inside: the loading view until it has loaded.
    ASSERT_TRUE(
        ui::testing::followWebLink(*screen->webView(), *core::URL::parse("http://127.0.0.1:8642/channel/about.html")));
    EXPECT_EQ(screen->dataState(), ui::ContentStateLoading);
    ASSERT_TRUE(loaded(*screen));
}

// Where a navigation goes, by scheme: what goes to the system goes only from
// a click, never when the site goes there by itself.
struct Navigation {
    const char* name;
    const char* url;
    bool loadsInside;
    bool handedToSystem;
};

class KRVideoWebsitePolicyTest : public KRVideoWebsiteTest, public testing::WithParamInterface<Navigation> {};

TEST_P(KRVideoWebsitePolicyTest, OnlyWebPagesLoadInside) {
    const Navigation& c = GetParam();
    auto screen = openSite();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(loaded(*screen));
    auto app = ui::Application::sharedApplication();
    std::size_t opened = app->openedURLs().size();
    auto url = core::URL::parse(c.url);
    ASSERT_TRUE(url) << c.url;
    // The site going there by itself (a refresh, a redirect) loads what a
    // click loads inside, and hands nothing to the system.
    if (!c.loadsInside) {
        EXPECT_FALSE(engine(*screen).pageNavigates(*url));
        EXPECT_EQ(app->openedURLs().size(), opened);
    }
    EXPECT_EQ(ui::testing::followWebLink(*screen->webView(), *url), c.loadsInside);
    ASSERT_EQ(app->openedURLs().size(), opened + (c.handedToSystem ? 1 : 0));
    if (c.handedToSystem) {
        EXPECT_EQ(app->openedURLs().back().absoluteString(), c.url);
    }
    if (!c.loadsInside) {
        // The page stays as it was.
        EXPECT_EQ(screen->dataState(), ui::ContentStateData);
        EXPECT_EQ(engine(*screen).loadedURLs().size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Schemes, KRVideoWebsitePolicyTest,
                         testing::Values(Navigation{"Http", "http://127.0.0.1:8642/channel/about.html", true, false},
                                         Navigation{"Https", "https://example.org/kestrel", true, false},
                                         Navigation{"Mailto", "mailto:studio@example.org", false, true},
                                         Navigation{"Tel", "tel:+33100000000", false, true},
                                         Navigation{"Sms", "sms:+33600000000", false, true},
                                         Navigation{"File", "file:///etc/passwd", false, false},
                                         Navigation{"Javascript", "javascript:alert(1)", false, false},
                                         Navigation{"Data", "data:text/html,hello", false, false},
                                         Navigation{"OtherApplication", "kestrel://open", false, false}),
                         [](const testing::TestParamInfo<Navigation>& param) { return param.param.name; });

// The site moving itself to a page of another host (a refresh to a fake
// login) is refused and the channel's page stays; on its own host it
// moves, and a person's click goes anywhere on the web.
TEST_F(KRVideoWebsiteTest, TheSiteStaysOnItsHostUnlessAPersonClicks) {
    auto screen = openSite();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(loaded(*screen));
    EXPECT_FALSE(engine(*screen).pageNavigates(*core::URL::parse("http://login.example/connexion")));
    EXPECT_EQ(screen->webView()->request()->url().absoluteString(), kSite);
    EXPECT_EQ(screen->dataState(), ui::ContentStateData);
    EXPECT_TRUE(engine(*screen).pageNavigates(*core::URL::parse("http://127.0.0.1:8642/channel/live.html")));
    ASSERT_TRUE(loaded(*screen));
    EXPECT_TRUE(ui::testing::followWebLink(*screen->webView(), *core::URL::parse("https://example.org/kestrel")));
    ASSERT_TRUE(loaded(*screen));
    EXPECT_EQ(screen->webView()->request()->url().absoluteString(), "https://example.org/kestrel");
}

TEST_F(KRVideoWebsiteTest, AFailureAfterThePageLoadedKeepsThePage) {
    auto screen = openSite();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(loaded(*screen));
    auto about = *core::URL::parse("http://127.0.0.1:8642/channel/missing.html");
    engine(*screen).failLoadOfURL(about, core::Error::make(net::URLErrorDomain, -1003, "no such host"));
    ASSERT_TRUE(ui::testing::followWebLink(*screen->webView(), about));
    ASSERT_TRUE(loaded(*screen));
    EXPECT_EQ(screen->noDataView()->superview(), nullptr);
}

TEST_F(KRVideoWebsiteTest, AFirstPageThatFailsShowsTheErrorsTextAndACancelledLoadIsNoFailure) {
    auto channel = std::dynamic_pointer_cast<KRVideoChannel>(radiotest::insert(
        "VideoChannel", {{"identifier", "tv"}, {"title", "Kestrel TV"}, {"order", 2}, {"channelType", 2}}));
    channel->setWebsiteURLString(kSite);
    auto screen = KRVideoWebsiteViewController::initWithVideoChannel(channel, radiotest::sharedPlayers());
    screen->view();  // loads the view: the page starts loading
    ASSERT_EQ(screen->dataState(), ui::ContentStateLoading);
    auto& web = *screen->webView();
    // Cut short by the next load: nothing changes.
    screen->didFailLoadWithError(web, core::Error::make(net::URLErrorDomain, net::URLErrorCancelled, "cancelled"));
    EXPECT_EQ(screen->dataState(), ui::ContentStateLoading);
    // The host cannot be reached, before any page loaded: the error's
    // sentence (the web engine's French one), never its technical text.
    screen->didFailLoadWithError(
        web, core::Error::make("WebKitNetworkError", 1, "La page n\u2019a pas pu \u00eatre charg\u00e9e.",
                               "Could not connect: Connection refused"));
    EXPECT_EQ(screen->dataState(), ui::ContentStateNoData);
    EXPECT_EQ(screen->noDataViewLabel()->text(), "La page n\u2019a pas pu \u00eatre charg\u00e9e.");
}

// The studio's page links to the video channel's page, which loads
// inside: the bar names it as the menu does, and its left button goes back
// to the studio's page, where the studio's title and the menu's button
// return. Another page of the site keeps the studio's title, with the way
// back.
TEST_F(KRVideoWebsiteTest, AFollowedLinkIsNamedInTheBarAndLeadsBack) {
    constexpr const char* kStudio = "http://127.0.0.1:8642/channel/live.html";
    auto insertChannel = [](const char* identifier, const char* title, int order, const char* site) {
        auto channel = std::dynamic_pointer_cast<KRVideoChannel>(radiotest::insert(
            "VideoChannel", {{"identifier", identifier}, {"title", title}, {"order", order}, {"channelType", 2}}));
        channel->setWebsiteURLString(site);
        return channel;
    };
    insertChannel("tv", "Kestrel TV", 2, kSite);
    auto studio = insertChannel("live", "Le studio en direct", 1, kStudio);
    auto screen = KRVideoWebsiteViewController::initWithVideoChannel(studio, radiotest::sharedPlayers());
    // The side panel's menu button, as the centre's root gets it.
    auto menuButton = ui::BarButtonItem::withTitle("Menu", ui::BarButtonItemStyle::Plain, nullptr, "");
    screen->navigationItem()->setLeftBarButtonItem(menuButton);
    open(screen, {.navigation = true});
    ASSERT_TRUE(loaded(*screen));
    EXPECT_EQ(screen->navigationItem()->title(), "Le studio en direct");
    EXPECT_EQ(screen->navigationItem()->leftBarButtonItem(), menuButton);

    struct Step {
        const char* link;
        const char* title;
    };
    for (const Step step :
         {Step{kSite, "Kestrel TV"}, Step{"http://127.0.0.1:8642/channel/about.html", "Le studio en direct"}}) {
        SCOPED_TRACE(step.link);
        ASSERT_TRUE(ui::testing::followWebLink(*screen->webView(), *core::URL::parse(step.link)));
        ASSERT_TRUE(runUntil([&] { return screen->dataState() == ui::ContentStateData && screen->pageBackItem(); }));
        EXPECT_EQ(screen->navigationItem()->title(), step.title);
        ASSERT_EQ(screen->navigationItem()->leftBarButtonItems().size(), 1u);
        EXPECT_EQ(screen->navigationItem()->leftBarButtonItem(), screen->pageBackItem());

        ASSERT_TRUE(ui::testing::tapBarButtonItem(host(), *screen->pageBackItem()));
        ASSERT_TRUE(runUntil([&] { return screen->dataState() == ui::ContentStateData && !screen->pageBackItem(); }));
        EXPECT_EQ(screen->webView()->request()->url().absoluteString(), kStudio);
        EXPECT_EQ(screen->navigationItem()->title(), "Le studio en direct");
        EXPECT_EQ(screen->navigationItem()->leftBarButtonItem(), menuButton);
    }
}

TEST_F(KRVideoWebsiteTest, AChannelWithoutAddressNeverTouchesTheWebView) {
    auto screen = openSite("noAddress");
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->dataState(), ui::ContentStateNoData);
    EXPECT_EQ(screen->noDataViewLabel()->text(), "Aucune vidéo disponible");
    EXPECT_TRUE(engine(*screen).loadedURLs().empty());
    EXPECT_TRUE(footerShowsStopped(*screen));
    EXPECT_TRUE(matchesGolden("noAddress"));
}

TEST_F(KRVideoWebsiteTest, PushingThePageUpHidesTheBarAndLeavingShowsItAgain) {
    auto screen = openSite();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(loaded(*screen));
    auto& scroll = *screen->webView()->scrollView();
    auto* navigation = screen->navigationController();
    ASSERT_TRUE(navigation);
    screen->scrollViewWillBeginDragging(scroll);
    scroll.setContentOffset({0, 120});
    screen->scrollViewWillBeginDecelerating(scroll);
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    screen->scrollViewWillBeginDragging(scroll);
    scroll.setContentOffset({0, 40});
    screen->scrollViewWillBeginDecelerating(scroll);
    EXPECT_FALSE(navigation->isNavigationBarHidden());

    screen->scrollViewWillBeginDragging(scroll);
    scroll.setContentOffset({0, 300});
    screen->scrollViewWillBeginDecelerating(scroll);
    ASSERT_TRUE(navigation->isNavigationBarHidden());
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    EXPECT_FALSE(navigation->isNavigationBarHidden());
}

}  // namespace

namespace {

// A channel opens the screen of its type; another type opens nothing.
struct ChannelType {
    long type;
    const char* screen;  // the class name, or "" for none
};

class KRVideoChannelScreensTest : public testsupport::ScreenFixture, public testing::WithParamInterface<ChannelType> {};

TEST_P(KRVideoChannelScreensTest, OpensTheScreenOfItsTypeOnly) {
    auto channel = std::dynamic_pointer_cast<KRVideoChannel>(radiotest::insert(
        "VideoChannel", {{"identifier", "c"}, {"title", "C"}, {"order", 0}, {"channelType", GetParam().type}}));
    auto screen = kr_screenForVideoChannel(channel, radiotest::sharedPlayers());
    EXPECT_EQ(screen ? screen->className() : std::string(), GetParam().screen);
}

INSTANTIATE_TEST_SUITE_P(Types, KRVideoChannelScreensTest,
                         testing::Values(ChannelType{1, "KRVideoListViewController"},
                                         ChannelType{2, "KRVideoWebsiteViewController"}, ChannelType{0, ""},
                                         ChannelType{3, ""}, ChannelType{-1, ""}));

TEST(KRVideoChannelScreens, NoChannelOpensNothing) {
    EXPECT_EQ(kr_screenForVideoChannel(nullptr, radiotest::sharedPlayers()), nullptr);
}

}  // namespace
