// The kit's comments wrapper in the headless host: compose after a login
// pushes the posting screen (the wrapper as its scenario shows it, an
// article of the test server's first instance), never a null one (an
// instance without host, which no scenario makes: the test's own).
#include <gtest/gtest.h>

#include "tests/news/screens/KitWrappersTestSupport.h"

namespace {

using namespace kitwrapperstest;

// An article whose instance has no host has nowhere to post: the compose
// button never pushes a null posting screen, it says so.
TEST_F(KitWrappersTest, ComposeForAnInstanceWithoutHostSaysSoAndPushesNothing) {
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
}

TEST_F(KitWrappersTest, ComposeAfterALoginPushesThePostingScreen) {
    server.answer("/actu/mobile/get_fil.json",
                  newstest::json(newstest::dataAnswer(core::Array{newstest::articleItem(7)})));
    auto hosted = openWrapper<BCBrivoListCommentsViewController>("BCBrivoListCommentsViewController", "7");
    ASSERT_TRUE(hosted);
    EXPECT_EQ(hosted->instance(), instances[1]);
    hosted->openPostComment(nullptr);
    host().finishAnimations();
    auto* login = dynamic_cast<BCBrivoLoginViewController*>(hosted->presentedViewController());
    ASSERT_TRUE(login) << "nobody signed in: the kit's login first";
    hosted->didLogin(*login, reader);
    host().finishAnimations();
    EXPECT_EQ(hosted->presentedViewController(), nullptr);
    EXPECT_TRUE(dynamic_cast<BCPostCommentViewController*>(top()));
}

}  // namespace
