// The kit's article page and dossier page wrappers in the headless host
// (the article page as its scenario shows it, the article read from the
// test's server):
// the article page's bar (share, comments, the site's logo), its banner
// (footer height after a load, 0 after a failure, another view's failure
// left alone), the share sheet (or the HUD for an article without a link),
// the related dossier and articles opened in kit wrappers, and the dossier
// wrapper's title and empty footer.
#include <gtest/gtest.h>

#include "libs/ads/AdServer.h"
#include "news/screens/article/BCBrivoDetailsArticleViewController.h"
#include "news/screens/article/BCImageActivityItemProvider.h"
#include "news/screens/dossier/BCBrivoDossierViewController.h"
#include "news/services/model/BCArticle.h"
#include "news/services/service/BCClient.h"
#include "platform/net/HTTPFetcher.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/sheets/ActivityViewController.h"
#include "platform/ui/sheets/ProgressHUD.h"
#include "tests/news/screens/KitShellTestSupport.h"
#include "tests/news/screens/KitWrappersTestSupport.h"
#include "tests/news/services/NewsServicesTestSupport.h"
#include "tests/support/screens/ScenarioFixture.h"

namespace {

class KitArticleWrapperTest : public kitwrapperstest::KitScreensTest {
protected:
    void SetUp() override {
        // Routing the kit's hosts to the fixture server comes first, so every later request in
        // SetUp and the tests reaches `server`.
        kittest::routeKitHosts(server);
        // The tests expect the opened wrapper's instance to be instances[1], so this vector must
        // hold at least two entries.
        instances = kittest::storeInstances(1);
        // The first stored instance is the one the server lists, whose
        // thema 10 lists the article.
        kittest::serveInstances(server, 1);
        // The feed lists one item whose id_type 7 and id_thema 10 match the stored article below,
        // so the scenario's "7" names an article that both the server and the store know.
        server.answer("/actu/mobile/get_fil.json",
                      newstest::json(newstest::dataAnswer(core::Array{
                          core::Value(core::Dictionary{{"model", "article"},
                                                       {"id_type", 7},
                                                       {"titre", "Le festival ouvre ses portes"},
                                                       {"published_date", "2025-12-15 10:00:00"},
                                                       {"id_thema", 10}})})));
        // The stored article copies the served item's identifier, title and thema "10"; the share
        // test later relies on this title as the sheet's first item.
        auto context = newstest::newsContext();
        article = std::dynamic_pointer_cast<BCArticle>(context->insertNewObject("Article"));
        article->setValueForKey(core::Value(7), "identifier");
        article->setValueForKey(core::Value("Le festival ouvre ses portes"), "title");
        article->setValueForKey(core::Value(std::static_pointer_cast<core::Object>(kittest::thema("10"))), "thema");
        core::ErrorPtr error;
        // The save is asserted so that a store failure stops SetUp here rather than surfacing as a
        // confusing failure in a test.
        ASSERT_TRUE(context->save(&error));
    }
    // The page as its scenario shows it: article 7 of the first instance's
    // active thema, listed by this server (the headless host lays no web
    // page out: the page is taken once shown, not once ready).
    core::Ref<BCBrivoDetailsArticleViewController> openWrapper() {
        // On failure this returns nullptr and leaves `wrapper` unset, so every test guards the
        // call with ASSERT_TRUE before touching `wrapper`.
        if (!openScenario("BCBrivoDetailsArticleViewController", "7", server.baseURL())) return nullptr;
        wrapper = loadedScenarioScreen<BCBrivoDetailsArticleViewController>();
        return wrapper;
    }
    // Pending animations are finished and layout runs before the frame is read, so the height
    // reflects the banner's latest state and not an earlier frame.
    double footerHeight() {
        host().finishAnimations();
        host().layout();
        return wrapper->footerContainerView()->frame().size.height;
    }

    std::vector<core::Ref<BCInstance>> instances;
    core::Ref<BCArticle> article;
    core::Ref<BCBrivoDetailsArticleViewController> wrapper;
};

TEST_F(KitArticleWrapperTest, TheBarHoldsShareThenCommentsAndTheSitesLogo) {
    // Passing true to serveAds ends with the banner dismissed (see
    // AFailedBannerCollapsesTheFooter), so this test checks the bar without a banner in the
    // footer.
    kittest::serveAds(server, true);
    ASSERT_TRUE(openWrapper());
    EXPECT_EQ(wrapper->instance(), instances[1]);
    // Two right items are the share and comments buttons; the 140×44 title view holds the site's
    // logo.
    EXPECT_EQ(wrapper->navigationItem()->rightBarButtonItems().size(), 2u);
    EXPECT_TRUE(wrapper->navigationItem()->leftBarButtonItem()) << "the kit's back button";
    ASSERT_TRUE(wrapper->navigationItem()->titleView());
    EXPECT_EQ(wrapper->navigationItem()->titleView()->frame().size, (gfx::Size{140, 44}));
    EXPECT_TRUE(wrapper->remoteImageController());
    // The article content lives in a child details controller whose parent must be this wrapper,
    // because the delegate calls in later tests pass it back.
    EXPECT_EQ(wrapper->detailsArticleViewController()->parentViewController(), wrapper.get());
}

TEST_F(KitArticleWrapperTest, TheBannerTakesTheFooterWhenLoadedAndNothingAfterAFailure) {
    kittest::serveAds(server);
    ASSERT_TRUE(openWrapper());
    // The banner loads through the server asynchronously, so the test waits for it before
    // measuring the footer.
    ASSERT_TRUE(runUntil([&] { return wrapper->isDisplayingAdBanner(); }));
    EXPECT_EQ(footerHeight(), BCBrivoDetailsArticleViewController::BannerHeight);
    keepSnapshot("BCBrivoDetailsArticleViewController", "banner");

    // Another ad view's failure: that view is dismissed, this footer stays.
    auto other = std::make_shared<ads::BannerView>(gfx::Rect{0, 0, 10, 10}, 0);
    // This banner is a fresh view the wrapper does not own: its failure dismisses it, yet the
    // footer keeps BannerHeight.
    wrapper->adViewDidFailToLoad(*other, nullptr);
    EXPECT_EQ(other->state(), ads::AdView::State::Dismissed);
    EXPECT_EQ(footerHeight(), BCBrivoDetailsArticleViewController::BannerHeight);
    // Only the failure of the wrapper's own banner clears the banner and collapses the footer to
    // 0.
    wrapper->adViewDidFailToLoad(*wrapper->adBanner(), nullptr);
    EXPECT_FALSE(wrapper->isDisplayingAdBanner());
    EXPECT_EQ(footerHeight(), 0);
}

TEST_F(KitArticleWrapperTest, AFailedBannerCollapsesTheFooter) {
    kittest::serveAds(server, true);
    ASSERT_TRUE(openWrapper());
    // With the failing ad answer, the test waits until the banner reaches Dismissed; the footer
    // then measures 0 with no explicit failure call.
    ASSERT_TRUE(runUntil([&] { return wrapper->adBanner()->state() == ads::AdView::State::Dismissed; }));
    EXPECT_EQ(footerHeight(), 0);
}

TEST_F(KitArticleWrapperTest, ShareOpensTheSheetOrSaysTheArticleCannotBeShared) {
    kittest::serveAds(server, true);
    ASSERT_TRUE(openWrapper());
    // The stored article has no linkURLString yet, so share presents no sheet and shows a HUD
    // instead.
    wrapper->openShare(nullptr);
    host().finishAnimations();
    EXPECT_FALSE(wrapper->presentedViewController());
    bool hud = false;
    // Each ProgressHUD found overwrites `hud`, so the result reflects the last HUD among the
    // subviews.
    for (const auto& sub : navigationController()->view()->subviews())
        if (auto h = std::dynamic_pointer_cast<ui::ProgressHUD>(sub))
            hud = h->detailsLabelText() == "Impossible de partager cet article";
    EXPECT_TRUE(hud);

    // Once a link is set, the same call presents an activity sheet with the title and the link as
    // its two items and three activity types excluded.
    article->setValueForKey(core::Value("http://fr.brivo.test/article/7"), "linkURLString");
    wrapper->openShare(nullptr);
    host().finishAnimations();
    auto sheet = dynamic_cast<ui::ActivityViewController*>(wrapper->presentedViewController());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->subject(), "Vu sur Brivo Actu");
    ASSERT_EQ(sheet->activityItems().size(), 2u);
    EXPECT_EQ(sheet->activityItems()[0], core::Value("Le festival ouvre ses portes"));
    EXPECT_EQ(sheet->activityItems()[1], core::Value("http://fr.brivo.test/article/7"));
    EXPECT_EQ(sheet->excludedActivityTypes().size(), 3u);
}

TEST_F(KitArticleWrapperTest, ARelatedDossierAndArticleOpenInKitWrappers) {
    kittest::serveAds(server, true);
    ASSERT_TRUE(openWrapper());
    // Selecting dossier "501" pushes a dossier wrapper that shares the article wrapper's instance
    // and has an empty footer.
    wrapper->didSelectDossier(*wrapper->detailsArticleViewController(), "501");
    host().finishAnimations();
    auto dossier = dynamic_cast<BCBrivoDossierViewController*>(navigationController()->topViewController());
    ASSERT_TRUE(dossier);
    EXPECT_EQ(dossier->title(), "Dossier");
    EXPECT_EQ(dossier->footerContainerView()->frame().size.height, 0);
    EXPECT_EQ(dossier->instance(), instances[1]);
    dossier->didSelectArticle(*dossier->dossierViewController(), article);
    host().finishAnimations();
    EXPECT_TRUE(dynamic_cast<BCBrivoDetailsArticleViewController*>(navigationController()->topViewController()));
    // Two pops remove the dossier wrapper and the article wrapper it pushed, leaving the original
    // wrapper on top before article 8 is selected.
    navigationController()->popViewController(false);
    navigationController()->popViewController(false);
    wrapper->didSelectArticle(*wrapper->detailsArticleViewController(), core::Value(8));
    host().finishAnimations();
    auto related = dynamic_cast<BCBrivoDetailsArticleViewController*>(navigationController()->topViewController());
    ASSERT_TRUE(related);
    // The related article opens in a new wrapper, not in the current one, while keeping
    // instances[1].
    EXPECT_NE(related, wrapper.get());
    EXPECT_EQ(related->instance(), instances[1]);
}

TEST(BCImageActivityItemProvider, GivesItsPictureToEveryActivityButMessage) {
    BCImageActivityItemProvider provider;
    // A blank 4×4 image is enough because only whether each item is nil is checked.
    provider.setImage(gfx::Image::blank(4, 4));
    EXPECT_TRUE(provider.itemForActivityType(ui::ActivityTypeMessage).isNil());
    for (const char* type : {ui::ActivityTypeMail, ui::ActivityTypePostToFacebook, ui::ActivityTypePostToTwitter})
        EXPECT_FALSE(provider.itemForActivityType(type).isNil()) << type;
}

}  // namespace
