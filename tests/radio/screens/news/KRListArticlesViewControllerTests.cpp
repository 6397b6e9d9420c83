// The radio's wrapper of a thema's article list in the headless host: the
// embedded news screen and footer player, one page tag per appearance,
// and the article pushed.
#include <gtest/gtest.h>

#include "tests/radio/screens/news/NewsWrappersTestSupport.h"

namespace {

using namespace newswrapperstest;

TEST_F(KRNewsWrappersTest, TheThemaListEmbedsTheListAndTheFooterTagsEachAppearanceAndPushesTheArticle) {
    // The list as its scenario shows it: the first instance's active thema.
    auto screen = openScreenScenario<KRListArticlesViewController>("KRListArticlesViewController", "");
    ASSERT_TRUE(screen);
    auto instance = screen->instance();
    ASSERT_TRUE(instance);
    EXPECT_EQ(screen->navigationItem()->title(), "LES ACTUALITÉS");
    auto list = screen->listArticlesViewController();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->view()->superview(), screen->contentContainerView().get());
    ASSERT_TRUE(screen->trackPlayerViewController());
    EXPECT_EQ(screen->trackPlayerViewController()->mode(), KRRadioPlayerModeFooter);
    EXPECT_EQ(screen->trackPlayerViewController()->view()->superview(), screen->footerContainerView().get());
    EXPECT_EQ(pages(), (std::vector<std::string>{instance->name() + "/7"}));
    ASSERT_TRUE(runUntil([&] { return list->firstArticle() && !list->remoteArrayController()->isSyncing(); }));
    host().layout();
    keepSnapshot("KRListArticlesViewController", "articles");

    // The list's choice: the radio's article page, pushed; coming back tags again.
    screen->didSelectArticle(*list, list->firstArticle());
    host().finishAnimations();
    auto* page = dynamic_cast<KRDetailsArticleViewController*>(navigationController()->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->instance(), instance);
    navigationController()->popViewController(false);
    host().layout();
    auto tags = pages();
    ASSERT_GE(tags.size(), 3u);
    EXPECT_EQ(tags[1], "details_article/7");
    EXPECT_EQ(tags.back(), instance->name() + "/7");
}

}  // namespace
