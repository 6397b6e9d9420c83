// The kit's page of one instance in the headless host, as its scenario
// shows it against a fixture server under the news hosts (its first listed
// instance, the test's own): the title (logo or name) above the pager's
// dots, the two bar buttons, the banner in the footer (its height after a
// load, 0 after a failure, a second load ignored), and a tapped article
// opened in the kit's article page; with the wrappers' fixture, the
// profile button signing in first and two searches opened (the field
// taking the keyboard at once) and cancelled.
#include <gtest/gtest.h>

#include "libs/ads/AdServer.h"
#include "news/screens/account/BCBrivoResetPasswordViewController.h"
#include "news/screens/account/BCLoginViewController.h"
#include "news/screens/account/BCResetPasswordViewController.h"
#include "news/screens/article/BCBrivoDetailsArticleViewController.h"
#include "news/screens/articles/BCBrivoListArticlesViewController.h"
#include "news/screens/search/BCSearchViewController.h"
#include "news/screens/shell/BCShellScreens.h"
#include "news/services/service/BCClient.h"
#include "platform/net/HTTPFetcher.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/text/Label.h"
#include "platform/ui/text/SearchBar.h"
#include "platform/ui/text/TextField.h"
#include "tests/news/screens/KitShellTestSupport.h"
#include "tests/news/screens/KitWrappersTestSupport.h"
#include "tests/news/services/NewsServicesTestSupport.h"
#include "tests/support/screens/ScenarioFixture.h"

namespace {

class KitListPageTest : public kitwrapperstest::KitScreensTest {
protected:
    void SetUp() override {
        kittest::routeKitHosts(server);
        core::Array items;
        for (int n = 1; n <= 2; ++n) items.push_back(newstest::articleItem(n));
        server.answer("/actu/mobile/get_fil.json", newstest::json(newstest::dataAnswer(items)));
        instances = kittest::storeInstances(2);
        kittest::serveInstances(server, 2);
    }
    // The page as its scenario shows it: the server's first instance
    // (instances[1]), ready once its articles are listed.
    // `standIns`, when given, sees the page before it shows.
    core::Ref<BCBrivoListArticlesViewController> openPage(std::function<void(ui::ViewController&)> standIns = {}) {
        if (!openScenario("BCBrivoListArticlesViewController", "", server.baseURL(), std::move(standIns)) ||
            !runUntilScenarioReady())
            return nullptr;
        host().finishAnimations();
        page = std::dynamic_pointer_cast<BCBrivoListArticlesViewController>(
            navigationController()->viewControllers().back());
        return page;
    }
    double footerHeight() { return page->footerContainerView()->frame().size.height; }

    std::vector<core::Ref<BCInstance>> instances;
    core::Ref<BCBrivoListArticlesViewController> page;
};

TEST_F(KitListPageTest, TheTitleShowsTheNameAboveThePagersDotsAndTheBarHoldsProfileThenSearch) {
    kittest::serveAds(server, true);
    ASSERT_TRUE(openPage());
    EXPECT_EQ(page->instance(), instances[1]);
    const auto& title = page->titleView();
    EXPECT_EQ(title->frame().size, (gfx::Size{140, 44}));
    auto label = std::dynamic_pointer_cast<ui::Label>(title->subviews().at(0));
    ASSERT_TRUE(label) << "no media host: the name";
    EXPECT_EQ(label->text(), "Brivo Actu");
    EXPECT_EQ(page->pageControl()->numberOfPages(), 3);
    EXPECT_EQ(page->pageControl()->currentPage(), 1);
    EXPECT_EQ(title->subviews().back(), page->pageControl());
    EXPECT_EQ(page->navigationItem()->rightBarButtonItems().size(), 2u);
    EXPECT_EQ(page->navigationItem()->titleView(), title);
}

TEST_F(KitListPageTest, AnInstanceWithAMediaHostShowsItsLogoTheOwnFeedItsName) {
    kittest::serveAds(server, true);
    // The listed instance given a media host before its page shows.
    ASSERT_TRUE(openPage([](ui::ViewController& shown) {
        auto* page = dynamic_cast<BCBrivoListArticlesViewController*>(&shown);
        if (!page) return;
        const auto& instance = page->instance();
        instance->setValueForKey(core::Value("media"), "mediaSubDomain");
        instance->setValueForKey(core::Value("brivo.test"), "mediaDomain");
        instance->setValueForKey(core::Value("logo.png"), "mediaURLString");
    }));
    EXPECT_EQ(page->instance(), instances[1]);
    EXPECT_TRUE(std::dynamic_pointer_cast<ui::ImageView>(page->titleView()->subviews().at(0)));
    EXPECT_TRUE(page->remoteImageController());

    auto own = BCBrivoListArticlesViewController::initWithInstance(instances[0], BCShellScreens());
    own->loadViewIfNeeded();
    auto label = std::dynamic_pointer_cast<ui::Label>(own->titleView()->subviews().at(0));
    ASSERT_TRUE(label) << "the user's own feed always shows its name";
    EXPECT_EQ(label->text(), instances[0]->name());
}

// A logo without a picture (none named, one the media host lacks) leaves
// the instance's name in the bar, once its load is over; a logo that loads
// takes the name's place, and its name for a reader.
TEST_F(KitListPageTest, TheNameShowsWhereTheLogoHasNoPicture) {
    kittest::serveAds(server, true);
    server.answer("/logos/brivo.png", {.contentType = "image/png", .body = kittest::samplePNG()});
    server.answer("/logos/missing.png", {.status = 404, .body = "none"});
    struct Case {
        const char* name;
        std::string logo;
        bool logoShows;
    };
    const Case cases[] = {
        {"a logo that loads", server.baseURL() + "/logos/brivo.png", true},
        {"a logo the host lacks", server.baseURL() + "/logos/missing.png", false},
        {"no logo named", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto instance = instances[1];
        instance->setValueForKey(core::Value("media"), "mediaSubDomain");
        instance->setValueForKey(core::Value("brivo.test"), "mediaDomain");
        instance->setValueForKey(core::Value(c.logo), "mediaURLString");
        instance->setMediaURL(std::nullopt);
        auto shown = BCBrivoListArticlesViewController::initWithInstance(instance, BCShellScreens());
        shown->loadViewIfNeeded();
        const auto& remote = shown->remoteImageController();
        ASSERT_TRUE(remote);
        ASSERT_TRUE(runUntil([&] { return !remote->loading(); }));
        auto logo = std::dynamic_pointer_cast<ui::ImageView>(shown->titleView()->subviews().at(0));
        ASSERT_TRUE(logo);
        EXPECT_EQ(logo->image() != nullptr, c.logoShows);
        EXPECT_EQ(shown->titleNameLabel()->isHidden(), c.logoShows);
        EXPECT_EQ(shown->titleNameLabel()->text(), "Brivo Actu");
        // A reader hears the name once, from the logo in its place.
        EXPECT_EQ(logo->accessibilityLabel(), c.logoShows ? "Brivo Actu" : "");
    }
}

// A page made before its instance had a media host (a listing that reached
// the store after the page was made) shows the name, then the logo as soon
// as the host and the logo's address arrive, whatever their order.
TEST_F(KitListPageTest, TheLogoShowsWheneverTheMediaHostArrives) {
    kittest::serveAds(server, true);
    server.answer("/logos/brivo.png", {.contentType = "image/png", .body = kittest::samplePNG()});
    auto instance = instances[1];
    ASSERT_FALSE(instance->hasMediaHostURL());
    auto shown = BCBrivoListArticlesViewController::initWithInstance(instance, BCShellScreens());
    shown->loadViewIfNeeded();
    const auto& title = shown->titleView();
    ASSERT_TRUE(std::dynamic_pointer_cast<ui::Label>(title->subviews().at(0))) << "no media host yet: the name";
    EXPECT_FALSE(shown->remoteImageController());

    instance->setValueForKey(core::Value(server.baseURL() + "/logos/brivo.png"), "mediaURLString");
    instance->setValueForKey(core::Value("media"), "mediaSubDomain");
    EXPECT_FALSE(shown->remoteImageController()) << "half a media host is none";
    instance->setValueForKey(core::Value("brivo.test"), "mediaDomain");
    const auto& remote = shown->remoteImageController();
    ASSERT_TRUE(remote);
    ASSERT_TRUE(runUntil([&] { return !remote->loading(); }));
    auto logo = std::dynamic_pointer_cast<ui::ImageView>(title->subviews().at(0));
    ASSERT_TRUE(logo) << "the logo under the name";
    EXPECT_NE(logo->image(), nullptr);
    EXPECT_TRUE(shown->titleNameLabel()->isHidden());
    EXPECT_EQ(title->subviews().size(), 3u) << "the logo, the name and the dots";
    EXPECT_EQ(title->subviews().back(), shown->pageControl());
}

TEST_F(KitListPageTest, ALoadedBannerTakesTheFooterAndASecondLoadChangesNothing) {
    kittest::serveAds(server);
    ASSERT_TRUE(openPage());
    // The banner may already have loaded over loopback; until it has, the
    // footer takes no room.
    if (!page->isDisplayingAdBanner()) {
        EXPECT_EQ(footerHeight(), 0) << "no footer before the banner loads";
    }
    ASSERT_TRUE(runUntil([&] { return page->isDisplayingAdBanner(); }));
    host().finishAnimations();
    host().layout();
    EXPECT_EQ(footerHeight(), BCBrivoListArticlesViewController::BannerHeight);
    EXPECT_EQ(page->adBanner()->superview(), page->footerContainerView().get());
    page->adViewDidLoad(*page->adBanner());
    host().finishAnimations();
    EXPECT_EQ(page->footerContainerView()->subviews().size(), 1u);
    ASSERT_TRUE(runUntil([&] {
        auto list = page->listArticlesViewController();
        return list->state() == ui::ContentStateData && list->firstArticle();
    }));
    host().finishAnimations();
    keepSnapshot("BCBrivoListArticlesViewController", "banner");
}

TEST_F(KitListPageTest, AFailedBannerLeavesTheFooterAtHeightZero) {
    kittest::serveAds(server, true);
    ASSERT_TRUE(openPage());
    ASSERT_TRUE(runUntil([&] { return page->adBanner()->state() == ads::AdView::State::Dismissed; }));
    host().finishAnimations();
    host().layout();
    EXPECT_FALSE(page->isDisplayingAdBanner());
    EXPECT_EQ(footerHeight(), 0);
    EXPECT_EQ(page->contentContainerView()->frame().size.height, page->view()->bounds().size.height);
}

TEST_F(KitListPageTest, ATappedArticleOpensInTheKitsArticlePage) {
    kittest::serveAds(server, true);
    ASSERT_TRUE(openPage());
    ASSERT_TRUE(runUntil([&] { return page->listArticlesViewController()->firstArticle() != nullptr; }));
    auto article = page->listArticlesViewController()->firstArticle();
    page->didSelectArticle(*page->listArticlesViewController(), article);
    host().finishAnimations();
    auto top = dynamic_cast<BCBrivoDetailsArticleViewController*>(navigationController()->topViewController());
    ASSERT_TRUE(top);
    EXPECT_EQ(top->detailsArticleViewController()->article(), article);
}

using kitwrapperstest::KitWrappersTest;

TEST_F(KitWrappersTest, TheInstancePagesProfileButtonSignsInThenShowsTheProfile) {
    auto page = openWrapper<BCBrivoListArticlesViewController>("BCBrivoListArticlesViewController");
    ASSERT_TRUE(page);
    page->openProfile(nullptr);
    host().finishAnimations();
    auto* login = dynamic_cast<BCBrivoLoginViewController*>(page->presentedViewController());
    ASSERT_TRUE(login);
    page->didLogin(*login, reader);
    ASSERT_TRUE(runUntil([&] { return dynamic_cast<BCBrivoProfileViewController*>(top()) != nullptr; }));
    EXPECT_EQ(page->presentedViewController(), nullptr);
}

// The user's own feed signed out: its "SE CONNECTER" opens the kit's login,
// which a login closes on the same page (no profile pushed).
TEST_F(KitWrappersTest, TheOwnFeedsLoginButtonOpensTheLoginThatClosesOnTheFeed) {
    auto page = BCBrivoListArticlesViewController::initWithInstance(instances[0], BCShellScreens());
    open(page, {.navigation = true});
    const auto& list = page->listArticlesViewController();
    ASSERT_TRUE(runUntil([&] { return list->state() == ui::ContentStateError; }));
    host().finishAnimations();
    ASSERT_TRUE(list->loginButton() && list->loginButton()->superview());
    ASSERT_TRUE(host().tap(*list->loginButton()));
    host().finishAnimations();
    auto* login = dynamic_cast<BCBrivoLoginViewController*>(page->presentedViewController());
    ASSERT_TRUE(login);
    page->didLogin(*login, reader);
    ASSERT_TRUE(runUntil([&] { return page->presentedViewController() == nullptr; }));
    host().finishAnimations();
    EXPECT_EQ(top(), page.get());
}

// Every way into the login shows a logo in its header, and its forgotten
// password form the same one: an instance's page its instance's, the user's
// own feed, which has none of its own, the first news instance's.
TEST_F(KitWrappersTest, EveryWayIntoTheLoginShowsALogoTheOwnFeedsTheFirstInstances) {
    auto sport = kittest::storeInstances(1, 2).back();
    const std::string actuLogo = server.baseURL() + "/logos/actu.png";
    const std::string sportLogo = server.baseURL() + "/logos/sport.png";
    for (const auto& [instance, logo] : {std::pair{instances[1], actuLogo}, std::pair{sport, sportLogo}}) {
        instance->setValueForKey(core::Value(logo), "mediaURLString");
        instance->setMediaURL(std::nullopt);
    }
    core::ErrorPtr error;
    ASSERT_TRUE(newstest::newsContext()->save(&error));
    struct Case {
        const char* way;
        core::Ref<BCInstance> page;
        bool loginButton;  // else the bar's profile button
        std::string logo;
    };
    const Case cases[] = {
        {"Mon Flux's SE CONNECTER", instances[0], true, actuLogo},
        {"Mon Flux's profile button", instances[0], false, actuLogo},
        {"Brivo Actu's profile button", instances[1], false, actuLogo},
        {"Brivo Sport's profile button", sport, false, sportLogo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        auto page = BCBrivoListArticlesViewController::initWithInstance(c.page, BCShellScreens());
        open(page, {.navigation = true});
        if (c.loginButton) {
            const auto& list = page->listArticlesViewController();
            ASSERT_TRUE(runUntil([&] { return list->state() == ui::ContentStateError; }));
            host().finishAnimations();
            ASSERT_TRUE(list->loginButton() && host().tap(*list->loginButton()));
        } else {
            page->openProfile(nullptr);
        }
        host().finishAnimations();
        auto* login = dynamic_cast<BCBrivoLoginViewController*>(page->presentedViewController());
        ASSERT_TRUE(login);
        EXPECT_EQ(login->loginViewController()->remoteImageController()->urlString(), c.logo);

        login->shouldResetPassword(*login->loginViewController());
        host().finishAnimations();
        auto* reset = dynamic_cast<BCBrivoResetPasswordViewController*>(login->presentedViewController());
        ASSERT_TRUE(reset);
        EXPECT_EQ(reset->resetPasswordViewController()->remoteImageController()->urlString(), c.logo);
        BCDismissPresented(*login, false);
        BCDismissPresented(*page, false);
        host().finishAnimations();
    }
}

TEST_F(KitWrappersTest, TwoSearchesOpenedAndCancelledLeaveNoSearchScreen) {
    auto page = openWrapper<BCBrivoListArticlesViewController>("BCBrivoListArticlesViewController");
    ASSERT_TRUE(page);
    auto items = page->navigationItem()->rightBarButtonItems();
    for (int i = 0; i < 2; ++i) {
        page->search(nullptr);
        ASSERT_TRUE(page->searchViewController());
        EXPECT_EQ(page->navigationItem()->rightBarButtonItems().size(), 1u) << "the search bar alone";
        // The field has the keyboard at once: typing goes to it.
        const auto& field = page->searchViewController()->searchBar()->searchField();
        EXPECT_TRUE(field->isFirstResponder());
        EXPECT_TRUE(host().typeText("fest"));
        EXPECT_EQ(field->text(), "fest");
        EXPECT_EQ(page->navigationItem()->titleView(), nullptr);
        host().finishAnimations();
        if (i == 0) keepSnapshot("BCBrivoListArticlesViewController", "search");
        page->didCancelSearchViewController(*page->searchViewController());
        host().finishAnimations();
        EXPECT_EQ(page->searchViewController(), nullptr);
        EXPECT_EQ(page->navigationItem()->rightBarButtonItems(), items);
        EXPECT_EQ(page->navigationItem()->titleView(), page->titleView());
    }
    for (const auto& child : page->childViewControllers())
        EXPECT_FALSE(dynamic_cast<BCSearchViewController*>(child.get()));
}

// The field gives the keyboard up (an article opened from the results, and
// the person back): "Annuler" still closes the search at a tap.
TEST_F(KitWrappersTest, CancelClosesTheSearchAfterTheFieldGaveTheKeyboardUp) {
    auto page = openWrapper<BCBrivoListArticlesViewController>("BCBrivoListArticlesViewController");
    ASSERT_TRUE(page);
    page->search(nullptr);
    host().finishAnimations();
    ASSERT_TRUE(page->searchViewController());
    const auto& bar = page->searchViewController()->searchBar();
    ASSERT_TRUE(host().typeText("fest"));
    ASSERT_TRUE(bar->searchField()->resignFirstResponder());
    ASSERT_TRUE(runUntil([&] { return bar->cancelItem()->isEnabled(); }));
    ASSERT_TRUE(host().tap(*bar->cancelButton()));
    host().finishAnimations();
    EXPECT_TRUE(runUntil([&] { return page->searchViewController() == nullptr; }));
    EXPECT_EQ(page->navigationItem()->titleView(), page->titleView());
}

}  // namespace
