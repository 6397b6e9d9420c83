// The radio's wrapper of an article page in the headless host: the title
// and bar buttons, its page tag, the dossiers it opens, the comments of an
// article the page has not read yet, and an article without thema.
#include <gtest/gtest.h>

#include "tests/radio/screens/news/NewsWrappersTestSupport.h"

namespace {

using namespace newswrapperstest;

TEST_F(KRNewsWrappersTest, TheArticlePageHasShareAndCommentsTagsItselfAndOpensDossiers) {
    // The page as its scenario shows it, on the article 9001.
    auto page = openScreenScenario<KRDetailsArticleViewController>("KRDetailsArticleViewController", "9001");
    ASSERT_TRUE(page);
    auto instance = page->instance();
    ASSERT_TRUE(instance);
    auto items = page->navigationItem()->rightBarButtonItems();
    ASSERT_EQ(items.size(), 2u) << "share (rightmost), then comments";
    EXPECT_EQ(pages(), (std::vector<std::string>{"details_article/7"}));
    EXPECT_EQ(page->trackPlayerViewController()->view()->superview(), page->footerContainerView().get());
    ASSERT_TRUE(runUntil([&] {
        auto web = page->detailsArticleViewController()->webView();
        return page->detailsArticleViewController()->dataState() == ui::ContentStateData && web && !web->isLoading();
    }));
    host().layout();
    keepSnapshot("KRDetailsArticleViewController", "article");

    // The page's links: "S'abonner" with nobody signed in opens the login,
    // which Annuler leaves; a related article opens in the radio's own page.
    auto& engine = ui::testing::recordingEngine(*page->detailsArticleViewController()->webView());
    EXPECT_FALSE(engine.followLink(*core::URL::parse("local://subscribe?dossier=9100")));
    host().finishAnimations();
    auto* login = dynamic_cast<KRLoginViewController*>(page->presentedViewController());
    ASSERT_TRUE(login) << "S'abonner asks the reader to sign in first";
    host().layout();
    ASSERT_TRUE(host().tap(*login->loginViewController()->cancelButton()));
    host().finishAnimations();
    EXPECT_EQ(page->presentedViewController(), nullptr);
    EXPECT_FALSE(engine.followLink(*core::URL::parse("local://9002")));
    host().finishAnimations();
    auto* related = dynamic_cast<KRDetailsArticleViewController*>(navigationController()->topViewController());
    ASSERT_TRUE(related);
    EXPECT_NE(related, page.get());
    EXPECT_EQ(related->instance(), instance);
    navigationController()->popViewController(false);
    host().finishAnimations();

    page->didSelectDossier(*page->detailsArticleViewController(), "42");
    host().finishAnimations();
    auto* dossier = dynamic_cast<KRDossierViewController*>(navigationController()->topViewController());
    ASSERT_TRUE(dossier);
    EXPECT_EQ(dossier->navigationItem()->title(), "DOSSIER");
    EXPECT_EQ(dossier->instance(), instance);
    EXPECT_EQ(pages().back(), "details_dossier/7");
    EXPECT_EQ(dossier->dossierViewController()->view()->superview(), dossier->contentContainerView().get());
    host().layout();
    keepSnapshot("KRDossierViewController", "dossier");
}

TEST_F(KRNewsWrappersTest, CommentsOpenedBeforeThePageReadItsArticleGetTheArticle) {
    // The page's own read held back: the comments button reads the article itself.
    std::ifstream file(std::string(KESTREL_DEVSERVER_DATA) + "/actu/mobile/get_article.json");
    std::stringstream body;
    body << file.rdbuf();
    int calls = 0;
    server.answer("/actu/mobile/get_article/", [&, text = body.str()](const testsupport::FixtureServer::Request&) {
        fixtureserver::FixtureServer::Answer answer{};
        answer.contentType = "application/json";
        answer.body = text;
        if (++calls == 1) answer.delay = std::chrono::milliseconds(3000);
        return answer;
    });
    auto page = openScreenScenario<KRDetailsArticleViewController>("KRDetailsArticleViewController", "101");
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->detailsArticleViewController()->article());
    page->openComments(nullptr);
    // The comments pushed once the article is read, over that article.
    auto comments = [&] {
        return dynamic_cast<KRListCommentsViewController*>(navigationController()->topViewController());
    };
    ASSERT_TRUE(runUntil([&] { return comments() && comments()->article(); }))
        << "the comments never got their article";
    EXPECT_EQ(comments()->article()->identifier().integerValue(), 101);
}

TEST_F(KRNewsWrappersTest, AnArticleWithoutThemaStillMakesAPage) {
    auto instance = firstInstance();
    ASSERT_TRUE(instance);
    auto context = instance->managedObjectContext();
    auto article = std::dynamic_pointer_cast<BCArticle>(context->insertNewObject("Article"));
    ASSERT_TRUE(article);
    article->setValueForKey(core::Value(777), "identifier");
    article->setValueForKey(core::Value("Sans rubrique"), "title");
    auto page = KRDetailsArticleViewController::initWithArticle(article, radiotest::sharedPlayers());
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->instance());
    open(page, {.navigation = true});
    EXPECT_TRUE(page->detailsArticleViewController()->isViewLoaded());
    page->openShare(nullptr);  // no link: one log line, no sheet
    EXPECT_FALSE(page->presentedViewController());
}

}  // namespace
