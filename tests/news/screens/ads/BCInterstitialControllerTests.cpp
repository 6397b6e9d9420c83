// Interstitial pacing: every sixth request, the first after a trip to the
// background, a stored count read unsigned, requests with no window that
// use up nothing, and the paced screen (the kit's home pager, opened from its
// scenario over the test's one instance) that shows the current interstitial
// on its window with the status bar hidden until it goes.
#include <gtest/gtest.h>

#include "news/screens/ads/BCInterstitialController.h"
#include "news/screens/ads/BCInterstitialViewController.h"
#include "news/screens/shell/BCHomePageViewController.h"
#include "news/services/service/BCClient.h"
#include "platform/core/files/UserDefaults.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/core/Window.h"
#include "libs/ads/AdServer.h"
#include "platform/net/HTTPFetcher.h"
#include "tests/news/screens/KitShellTestSupport.h"
#include "tests/news/screens/KitWrappersTestSupport.h"
#include "tests/news/services/NewsServicesTestSupport.h"
#include "tests/support/screens/ScenarioFixture.h"

namespace {

long storedCount() {
    return static_cast<long>(
        core::UserDefaults::standardUserDefaults()->integerForKey(BCInterstitialController::CountKey));
}

class BCInterstitialTest : public kitwrapperstest::KitScreensTest {
protected:
    void SetUp() override {
        kittest::serveAds(server);
        core::UserDefaults::standardUserDefaults()->removeObjectForKey(BCInterstitialController::CountKey);
        pacing = BCInterstitialController::sharedInstance().get();
    }

    // The paced screen, one request per appearance: the kit's home pager as
    // its scenario makes it, over one instance of the test's with one
    // article; it asks for an interstitial as it first appears.
    core::Ref<BCHomePageViewController> openPager() {
        kittest::routeKitHosts(server);
        server.answer("/actu/mobile/get_fil.json",
                      newstest::json(newstest::dataAnswer(core::Array{newstest::articleItem(1)})));
        core::UserDefaults::standardUserDefaults()->removeObjectForKey(BCHomePageViewController::LastPageKey);
        kittest::storeInstances(1);
        kittest::serveInstances(server, 1);
        if (!openScenario("BCHomePageViewController", "actu", server.baseURL())) return nullptr;
        return std::dynamic_pointer_cast<BCHomePageViewController>(scenarioRoot());
    }

    ui::View screenView{gfx::Rect{0, 0, 375, 667}};
    BCInterstitialController* pacing = nullptr;
};

TEST_F(BCInterstitialTest, EverySixthRequestGetsAnInterstitialOfTheViewsSize) {
    for (int round = 0; round < 2; ++round) {
        for (long i = 1; i <= 5; ++i) {
            EXPECT_EQ(pacing->gimmeAnInterstitialForView(&screenView), nullptr) << "request " << i;
            EXPECT_EQ(storedCount(), i);
        }
        auto ad = pacing->gimmeAnInterstitialForView(&screenView);
        ASSERT_TRUE(ad) << "round " << round;
        EXPECT_EQ(ad->frame(), screenView.bounds());
        EXPECT_EQ(ad->loaderKind(), 2);
        EXPECT_EQ(ad->state(), ads::AdView::State::Loading);
        EXPECT_EQ(storedCount(), 0);
    }
}

// A screen with no window has nowhere to show an interstitial: its requests
// are not requests, and the count of six is not used up by them.
TEST_F(BCInterstitialTest, ARequestWithNoWindowUsesUpNothing) {
    for (int i = 0; i < 10; ++i) EXPECT_EQ(pacing->gimmeAnInterstitialForView(nullptr), nullptr);
    EXPECT_EQ(storedCount(), 0);
    core::UserDefaults::standardUserDefaults()->setInteger(5, BCInterstitialController::CountKey);
    EXPECT_EQ(pacing->gimmeAnInterstitialForView(nullptr), nullptr);
    EXPECT_EQ(storedCount(), 5);
    EXPECT_TRUE(pacing->gimmeAnInterstitialForView(&screenView));
}

TEST_F(BCInterstitialTest, TheFirstRequestAfterTheBackgroundGetsOne) {
    EXPECT_EQ(pacing->gimmeAnInterstitialForView(&screenView), nullptr);
    ui::Application::sharedApplication()->enterBackground();
    EXPECT_EQ(storedCount(), 6);
    ui::Application::sharedApplication()->enterForeground();
    EXPECT_TRUE(pacing->gimmeAnInterstitialForView(&screenView));
    EXPECT_EQ(storedCount(), 0);
    ui::Application::sharedApplication()->enterBackground();
    EXPECT_EQ(storedCount(), 6) << "even just after an interstitial";
}

class BCInterstitialStoredCountTest : public BCInterstitialTest, public testing::WithParamInterface<long> {};

TEST_P(BCInterstitialStoredCountTest, AStoredCountOfFiveOrMoreOrANegativeOneMakesTheNextRequestShowOne) {
    core::UserDefaults::standardUserDefaults()->setInteger(GetParam(), BCInterstitialController::CountKey);
    EXPECT_TRUE(pacing->gimmeAnInterstitialForView(&screenView));
    EXPECT_EQ(storedCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Counts, BCInterstitialStoredCountTest, testing::Values(5L, 6L, 100L, -1L, -7L));

TEST_F(BCInterstitialTest, ThePacedScreenShowsTheCurrentInterstitialOnItsWindowUntilItGoes) {
    core::UserDefaults::standardUserDefaults()->setInteger(5, BCInterstitialController::CountKey);
    auto screen = openPager();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(screen->adInterstitial());
    auto ad = screen->adInterstitial();
    ASSERT_TRUE(runUntil([&] { return ad->superview() != nullptr; }));
    EXPECT_EQ(ad->superview(), window().get()) << "on top of the window";
    EXPECT_TRUE(ui::Application::sharedApplication()->isStatusBarHidden());
    keepSnapshot("BCInterstitialViewController", "shown");

    // An older interstitial's callbacks change nothing.
    auto older = std::make_shared<ads::InterstitialView>(gfx::Rect{0, 0, 10, 10}, 0);
    screen->adViewDidDisappear(*older);
    EXPECT_TRUE(ui::Application::sharedApplication()->isStatusBarHidden());

    // Leaving the screen dismisses it; the status bar comes back as it
    // begins to fade, so what shows through is laid out under the bar.
    screen->beginAppearanceTransition(false, false);
    screen->endAppearanceTransition();
    EXPECT_EQ(ad->superview(), window().get()) << "still fading";
    EXPECT_FALSE(ui::Application::sharedApplication()->isStatusBarHidden());
    host().finishAnimations();
    ASSERT_TRUE(runUntil([&] { return ad->state() == ads::AdView::State::Dismissed && !ad->superview(); }));
    EXPECT_FALSE(ui::Application::sharedApplication()->isStatusBarHidden());
}

TEST_F(BCInterstitialTest, AFailedInterstitialIsDismissedAndTheCountStartsAgain) {
    kittest::serveAds(server, true);
    core::UserDefaults::standardUserDefaults()->setInteger(5, BCInterstitialController::CountKey);
    auto screen = openPager();
    ASSERT_TRUE(screen);
    auto ad = screen->adInterstitial();
    ASSERT_TRUE(ad);
    ASSERT_TRUE(runUntil([&] { return ad->state() == ads::AdView::State::Dismissed; }));
    EXPECT_EQ(ad->superview(), nullptr);
    EXPECT_FALSE(ui::Application::sharedApplication()->isStatusBarHidden());
    EXPECT_EQ(storedCount(), 0);
}

}  // namespace
