// The kit's home pager and its side-menu container in the headless host,
// against a fixture server under the news hosts: the pages and the page
// shown first, the remembered last page, selections (never past the
// pages), the two notifications, paging off below the list, and the menu
// opened from a page, whose choices move the pager; the paced requests of
// the home's appearances.
#include <gtest/gtest.h>

#include <ctime>

#include "libs/ads/AdServer.h"
#include "news/screens/ads/BCInterstitialController.h"
#include "news/screens/shell/BCSideMenuViewController.h"
#include "news/screens/article/BCBrivoDetailsArticleViewController.h"
#include "news/screens/dossier/BCBrivoDossierViewController.h"
#include "news/screens/shell/BCHomePageViewController.h"
#include "news/services/service/BCClient.h"
#include "platform/core/files/UserDefaults.h"
#include "platform/net/HTTPFetcher.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/testing/TableDrivers.h"
#include "tests/news/screens/KitShellTestSupport.h"
#include "tests/news/screens/KitWrappersTestSupport.h"
#include "tests/news/screens/NewsProgramScenarioTest.h"
#include "tests/news/services/NewsServicesTestSupport.h"
#include "tests/support/RunLoopDrivers.h"
#include "tests/support/screens/ScenarioFixture.h"

namespace {

// Three hours before the screens' pinned moment, as the server writes its
// dates: in the reader's time zone, without naming it.
std::string threeHoursBeforeThePinnedMoment() {
    std::time_t moment = static_cast<std::time_t>(testsupport::ScreenMoment) - 3 * 3600;
    std::tm local{};
    localtime_r(&moment, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

std::string articles() {
    core::Array items;
    for (int n = 1; n <= 3; ++n) {
        auto item = newstest::articleItem(n, threeHoursBeforeThePinnedMoment()).dictionary();
        item.set("titre", "Article " + std::to_string(n) + " : le festival ouvre ses portes");
        items.push_back(core::Value(item));
    }
    return newstest::dataAnswer(items);
}

core::Value lastPage() {
    return core::UserDefaults::standardUserDefaults()->objectForKey(BCHomePageViewController::LastPageKey);
}

class KitHomeTest : public kitwrapperstest::KitScreensTest {
protected:
    void SetUp() override {
        // Every news host reaches the server, the media host too: nothing waits on a name lookup.
        kittest::routeKitHosts(server);
        server.answer("/actu/mobile/get_fil.json", newstest::json(articles()));
        kittest::serveAds(server, true);
        core::UserDefaults::standardUserDefaults()->removeObjectForKey(BCHomePageViewController::LastPageKey);
        instances = kittest::storeInstances(2);
        kittest::serveInstances(server, 2);
    }
    // The pager as its scenario shows it, over this test's instances
    // (stored, and listed by its server): ready once the page shown has
    // listed its articles.
    core::Ref<BCHomePageViewController> openPager() {
        if (!openScenario("BCHomePageViewController", "actu", server.baseURL()) || !runUntilScenarioReady())
            return nullptr;
        host().finishAnimations();
        return std::dynamic_pointer_cast<BCHomePageViewController>(scenarioRoot());
    }
    std::optional<std::size_t> shown(const core::Ref<BCHomePageViewController>& pager) {
        auto pages = pager->pageViewController()->viewControllers();
        if (pages.empty()) return std::nullopt;
        for (std::size_t i = 0; i < pager->myViewControllers().size(); ++i)
            if (pager->myViewControllers()[i] == pages[0]) return i;
        return std::nullopt;
    }
    bool listed(const core::Ref<BCInstanceViewController>& page) {
        bool ok = runUntil([&] {
            const auto& list = page->listArticlesViewController()->listArticlesViewController();
            return list && list->state() == ui::ContentStateData && list->firstArticle();
        });
        if (!ok) {
            const auto& list = page->listArticlesViewController()->listArticlesViewController();
            ADD_FAILURE() << "list " << (list ? list->state() : -1) << " loaded " << (list && list->isViewLoaded())
                          << " requests " << server.requests().size() << " page loaded " << page->isViewLoaded();
        }
        return ok;
    }

    std::vector<core::Ref<BCInstance>> instances;
};

TEST_F(KitHomeTest, OnePagePerInstanceTheFirstNewsInstanceFirstAndNoPageBeyondTheEnds) {
    auto pager = openPager();
    ASSERT_TRUE(pager);
    ASSERT_EQ(pager->myViewControllers().size(), 3u);
    EXPECT_EQ(pager->myViewControllers()[0]->instance(), instances[0]) << "the user's own feed is page 0";
    EXPECT_EQ(shown(pager), 1u);
    EXPECT_EQ(pager->selectedInstance(), instances[1]);
    auto& pages = *pager->pageViewController();
    EXPECT_EQ(pager->viewControllerBeforeViewController(pages, *pager->myViewControllers()[0]), nullptr);
    EXPECT_EQ(pager->viewControllerAfterViewController(pages, *pager->myViewControllers()[2]), nullptr);
    EXPECT_EQ(pager->viewControllerAfterViewController(pages, *pager->myViewControllers()[0]),
              pager->myViewControllers()[1]);
    ASSERT_TRUE(listed(pager->myViewControllers()[1]));
    host().finishAnimations();
    // The page's bar: the menu button, the instance's colour, its name or logo and the dots.
    const auto& page = pager->myViewControllers()[1];
    auto bar = page->menuNavigationController()->navigationBar();
    EXPECT_EQ(bar->barTintColor(), gfx::Color::fromHex("#8AB824"));
    EXPECT_TRUE(page->listArticlesViewController()->navigationItem()->leftBarButtonItem());
    EXPECT_EQ(page->listArticlesViewController()->pageControl()->numberOfPages(), 3);
    EXPECT_EQ(page->listArticlesViewController()->pageControl()->currentPage(), 1);
    const auto& list = page->listArticlesViewController()->listArticlesViewController();
    EXPECT_EQ(list->headerTitleLabel()->text(), "Article 1 : le festival ouvre ses portes");
}

// The pager as the program shows it (kestrel-screens BCHomePageViewController
// actu): the development server's instances, the first news instance's page
// listed.
class KitHomeProgramTest : public newstest::ProgramScenarioTest {
protected:
    void SetUp() override {
        newstest::ProgramScenarioTest::SetUp();
        core::UserDefaults::standardUserDefaults()->removeObjectForKey(BCHomePageViewController::LastPageKey);
    }
    void TearDown() override {
        newstest::ProgramScenarioTest::TearDown();
        ads::AdServer::resetForTesting();
    }
};

TEST_F(KitHomeProgramTest, TheProgramsPagerIsTheGolden) {
    ASSERT_TRUE(openScenarioAsTheProgramDoes("BCHomePageViewController", "actu"));
    ASSERT_TRUE(runUntilScenarioReady());
    host().finishAnimations();
    auto pager = std::dynamic_pointer_cast<BCHomePageViewController>(scenarioRoot());
    ASSERT_TRUE(pager);
    ASSERT_GE(pager->myViewControllers().size(), 2u);
    EXPECT_EQ(pager->selectedInstance(), pager->myViewControllers()[1]->instance());
    const auto& list = pager->myViewControllers()[1]->listArticlesViewController()->listArticlesViewController();
    ASSERT_TRUE(list && list->firstArticle());
    EXPECT_EQ(list->headerTitleLabel()->text(), list->firstArticle()->title());
    EXPECT_TRUE(matchesGolden("actu"));
    keepSnapshot("actu");
}

class KitHomeStoredPageTest : public KitHomeTest, public testing::WithParamInterface<std::pair<long, std::size_t>> {};

TEST_P(KitHomeStoredPageTest, AStoredLastPageIsShownFirstWhenItIsAPage) {
    core::UserDefaults::standardUserDefaults()->setInteger(GetParam().first, BCHomePageViewController::LastPageKey);
    auto pager = openPager();
    ASSERT_TRUE(pager);
    EXPECT_EQ(shown(pager), GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(Indexes, KitHomeStoredPageTest,
                         testing::Values(std::pair<long, std::size_t>{0, 0}, std::pair<long, std::size_t>{2, 2},
                                         std::pair<long, std::size_t>{3, 1}, std::pair<long, std::size_t>{-1, 1}));

TEST_F(KitHomeTest, ASwipeStoresThePageASelectionDoesNot) {
    auto pager = openPager();
    ASSERT_TRUE(pager);
    ui::testing::swipePage(host(), *pager->pageViewController(), true);
    EXPECT_EQ(shown(pager), 2u);
    EXPECT_EQ(lastPage(), core::Value(2));
    pager->setSelectedInstance(instances[0]);
    host().finishAnimations();
    EXPECT_EQ(shown(pager), 0u);
    EXPECT_EQ(pager->selectedInstance(), instances[0]);
    EXPECT_EQ(lastPage(), core::Value(2));
}

// An instance stored after the pages were built has no page: selecting it
// (or an index beyond the pages) leaves the pager on the page it shows.
TEST_F(KitHomeTest, AnInstanceWithoutAPageDoesNotIndexPastTheEnd) {
    auto pager = openPager();
    ASSERT_TRUE(pager);
    auto later = kittest::storeInstances(1, 3).back();
    pager->instancesArrayController()->fetch(nullptr);
    ASSERT_EQ(pager->instancesArrayController()->arrangedObjects().size(), 4u);
    pager->setSelectedInstance(later);
    pager->setSelectedInstanceIndex(3);
    pager->setSelectedInstanceIndex(100);
    pager->setSelectedInstance(nullptr);
    host().finishAnimations();
    EXPECT_EQ(shown(pager), 1u);
    EXPECT_EQ(pager->selectedInstance(), instances[1]);
}

TEST_F(KitHomeTest, TheNotificationsShowTheOwnFeedAndRebuildThePages) {
    auto pager = openPager();
    ASSERT_TRUE(pager);
    core::NotificationCenter::defaultCenter().post(BCHomePageViewController::GoToMyInstanceNotification);
    host().finishAnimations();
    EXPECT_EQ(shown(pager), 0u);
    auto before = pager->myViewControllers();
    kittest::storeInstances(1, 3);
    core::NotificationCenter::defaultCenter().post(BCHomePageViewController::InstancesDidChangeNotification);
    host().finishAnimations();
    EXPECT_EQ(pager->myViewControllers().size(), 4u);
    EXPECT_NE(pager->myViewControllers()[0], before[0]) << "new page objects";
    EXPECT_EQ(shown(pager), 1u) << "the stored index decides, not the page shown before";
}

TEST_F(KitHomeTest, PagingStopsWhileADeeperScreenIsPushed) {
    auto pager = openPager();
    ASSERT_TRUE(pager);
    const auto& page = pager->myViewControllers()[1];
    auto scroll = pager->pageViewController()->scrollView();
    EXPECT_TRUE(scroll->isScrollEnabled());
    page->menuNavigationController()->pushViewController(std::make_shared<ui::ViewController>(), false);
    host().finishAnimations();
    EXPECT_FALSE(scroll->isScrollEnabled());
    page->menuNavigationController()->popViewController(false);
    host().finishAnimations();
    EXPECT_TRUE(scroll->isScrollEnabled());
}

TEST_F(KitHomeTest, TheMenuOpensFromAPageAndItsChoicesMoveThePager) {
    auto container = BCSideMenuViewController::create();
    open(container);
    host().finishAnimations();
    const auto& pager = container->homePageViewController();
    const auto& page = pager->myViewControllers()[1];
    instances[1]->setActiveThema(kittest::thema("11"));

    // The menu button travels up the responder chain to the page.
    auto button = page->listArticlesViewController()->navigationItem()->leftBarButtonItem();
    ASSERT_TRUE(button);
    page->toggleMenu(nullptr);
    ASSERT_TRUE(runUntil([&] { return container->turnProgress() > 0.4; }));
    keepSnapshot("BCSideMenuViewController", "midTurn");
    host().finishAnimations();
    const auto& menu = container->leftSideMenuViewController();
    EXPECT_EQ(menu->selectedInstance(), instances[1]);
    EXPECT_EQ(menu->selectedThema(), kittest::thema("11"));
    EXPECT_EQ(container->turnProgress(), 1);
    keepSnapshot("BCSideMenuViewController", "open");

    // A thema becomes the active one only once the menu has closed.
    container->didSelectThema(*menu, kittest::thema("10"));
    EXPECT_EQ(instances[1]->activeThema(), kittest::thema("11"));
    host().finishAnimations();
    EXPECT_EQ(instances[1]->activeThema(), kittest::thema("10"));
    EXPECT_EQ(container->turnProgress(), 0);

    // An instance moves the pager at once.
    page->toggleMenu(nullptr);
    host().finishAnimations();
    container->didSelectInstance(*menu, instances[2]);
    EXPECT_EQ(pager->selectedInstance(), instances[2]);
    host().finishAnimations();
    EXPECT_EQ(container->turnProgress(), 0);
    EXPECT_EQ(lastPage(), core::Value()) << "a choice in the menu is not a swipe";
}

}  // namespace

namespace {

long pacedRequests() {
    return static_cast<long>(
        core::UserDefaults::standardUserDefaults()->integerForKey(BCInterstitialController::CountKey));
}

// The home comes on screen again each time the menu closes (the container
// takes it out of the window while the menu shows): each closing is one
// paced request, the sixth appearance brings an interstitial, the menu
// opening dismisses a shown one, and after a trip to the background the
// next closing brings one.
TEST_F(KitHomeTest, EachClosingOfTheMenuIsOnePacedRequestAndOpeningItDismissesTheInterstitial) {
    kittest::serveAds(server);  // interstitials that load
    auto container = BCSideMenuViewController::create();
    open(container);
    host().finishAnimations();
    const auto& pager = container->homePageViewController();
    const auto& page = pager->myViewControllers()[1];
    EXPECT_TRUE(pager->isViewVisible());
    EXPECT_EQ(pacedRequests(), 1) << "the home's first appearance";
    auto openMenu = [&] {
        page->toggleMenu(nullptr);
        host().finishAnimations();
        ASSERT_EQ(container->turnProgress(), 1);
        EXPECT_FALSE(pager->isViewVisible());
    };
    auto closeMenu = [&] {
        ASSERT_TRUE(host().tapAt({300, 333}));  // on the picture of the home, turned to the right
        host().finishAnimations();
        ASSERT_EQ(container->turnProgress(), 0);
        EXPECT_TRUE(pager->isViewVisible());
    };
    for (long closing = 2; closing <= 5; ++closing) {
        openMenu();
        closeMenu();
        EXPECT_EQ(pacedRequests(), closing);
        EXPECT_EQ(pager->adInterstitial(), nullptr);
    }
    openMenu();
    closeMenu();
    auto ad = pager->adInterstitial();
    ASSERT_TRUE(ad) << "the sixth appearance";
    EXPECT_EQ(pacedRequests(), 0);
    ASSERT_TRUE(runUntil([&] { return ad->superview() == container->view()->window(); }, 60));
    keepSnapshot("BCSideMenuViewController", "interstitial");

    openMenu();
    ASSERT_TRUE(runUntil([&] { return ad->state() == ads::AdView::State::Dismissed && !ad->superview(); }, 60));
    closeMenu();
    EXPECT_EQ(pacedRequests(), 1);

    ui::Application::sharedApplication()->enterBackground();
    ui::Application::sharedApplication()->enterForeground();
    openMenu();
    closeMenu();
    EXPECT_TRUE(pager->adInterstitial()) << "the first appearance after the background";
    EXPECT_NE(pager->adInterstitial(), ad);
    EXPECT_EQ(pacedRequests(), 0);
}

// A login presented over a page of the home takes the whole container out
// of the window and puts it back when it goes: that return is no coming on
// screen, so it asks for no interstitial over the page the person reads,
// even when one is due; the next closing of the menu asks again.
TEST_F(KitHomeTest, ALoginPresentedOverAPageAsksForNoInterstitialWhenItGoes) {
    kittest::serveAds(server);  // interstitials that load
    auto container = BCSideMenuViewController::create();
    open(container);
    host().finishAnimations();
    const auto& pager = container->homePageViewController();
    const auto& page = pager->myViewControllers()[1];
    auto dossier = BCBrivoDossierViewController::initWithDossier("501", instances[1], {});
    page->menuNavigationController()->pushViewController(dossier, false);
    host().finishAnimations();
    core::UserDefaults::standardUserDefaults()->setInteger(5, BCInterstitialController::CountKey);

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        dossier->handleSubscribeToDossierToggle(*dossier->dossierViewController(), nullptr);
        host().finishAnimations();
        auto* login = dynamic_cast<BCBrivoLoginViewController*>(dossier->presentedViewController());
        ASSERT_TRUE(login);
        EXPECT_FALSE(pager->isViewVisible());
        ASSERT_TRUE(host().tap(*login->loginViewController()->cancelButton()));
        host().finishAnimations();
        ASSERT_EQ(dossier->presentedViewController(), nullptr);
        EXPECT_TRUE(pager->isViewVisible());
        EXPECT_EQ(pager->adInterstitial(), nullptr);
        EXPECT_EQ(pacedRequests(), 5);
    }

    page->toggleMenu(nullptr);
    host().finishAnimations();
    ASSERT_TRUE(host().tapAt({300, 333}));  // on the picture of the home, turned to the right
    host().finishAnimations();
    ASSERT_EQ(container->turnProgress(), 0);
    EXPECT_TRUE(pager->adInterstitial()) << "the closing of the menu";
    EXPECT_EQ(pacedRequests(), 0);
}

}  // namespace
