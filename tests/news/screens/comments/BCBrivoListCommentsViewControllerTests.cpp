// The kit's comments wrapper in the headless host: compose after a login
// pushes the posting screen, never a null one.
#include <gtest/gtest.h>

#include "tests/news/screens/KitWrappersTestSupport.h"

namespace {

using namespace kitwrapperstest;

// An article whose instance has no host has nowhere to post: the compose
// button never pushes a null posting screen, it says so.
TEST_F(KitWrappersTest, ComposeAfterALoginPushesThePostingScreenButNeverANullOne) {
    auto hostless = kittest::storeInstances(1, 5).back();
    hostless->setValueForKey(core::Value(), "subDomain");
    auto stranded = newstest::newsContext()->insertNewObject("Article");
    stranded->setValueForKey(core::Value(8), "identifier");
    stranded->setValueForKey(core::Value(std::static_pointer_cast<core::Object>(kittest::thema("50"))), "thema");
    auto comments =
        BCBrivoListCommentsViewController::initWithArticle(std::dynamic_pointer_cast<BCArticle>(stranded), hostless);
    open(comments, {.navigation = true});
    host().layout();
    EXPECT_EQ(comments->footerContainerView()->frame().size.height, 0);
    EXPECT_EQ(comments->title(), "Commentaires");
    comments->openPostComment(nullptr);
    host().finishAnimations();
    auto* login = dynamic_cast<BCBrivoLoginViewController*>(comments->presentedViewController());
    ASSERT_TRUE(login) << "nobody signed in: the kit's login first";
    comments->didLogin(*login, reader);
    host().finishAnimations();
    EXPECT_EQ(comments->presentedViewController(), nullptr);
    EXPECT_EQ(top(), comments.get()) << "no posting screen for an instance without host";
    bool hud = false;
    for (const auto& sub : navigationController()->view()->subviews())
        hud = hud || std::dynamic_pointer_cast<ui::ProgressHUD>(sub) != nullptr;
    EXPECT_TRUE(hud);

    auto hosted = BCBrivoListCommentsViewController::initWithArticle(article, instances[1]);
    navigationController()->pushViewController(hosted, false);
    host().finishAnimations();
    hosted->openPostComment(nullptr);
    host().finishAnimations();
    auto* second = dynamic_cast<BCBrivoLoginViewController*>(hosted->presentedViewController());
    ASSERT_TRUE(second);
    hosted->didLogin(*second, reader);
    host().finishAnimations();
    EXPECT_TRUE(dynamic_cast<BCPostCommentViewController*>(top()));
}

}  // namespace
