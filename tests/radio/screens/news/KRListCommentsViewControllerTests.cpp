// The radio's wrapper of an article's comments in the headless host: a
// login asked for before posting, never an empty posting screen.
#include <gtest/gtest.h>

#include "tests/radio/screens/news/NewsWrappersTestSupport.h"

namespace {

using namespace newswrapperstest;

TEST_F(KRNewsWrappersTest, TheCommentsAskForALoginAndNeverPushAnEmptyPostingScreen) {
    // The article page as its scenario shows it, on the article with many comments.
    auto page = openScreenScenario<KRDetailsArticleViewController>("KRDetailsArticleViewController", "101");
    ASSERT_TRUE(page);
    auto instance = page->instance();
    ASSERT_TRUE(instance);
    ASSERT_TRUE(runUntil([&] { return page->detailsArticleViewController()->article() != nullptr; }));
    page->openComments(nullptr);
    host().finishAnimations();
    auto* comments = dynamic_cast<KRListCommentsViewController*>(navigationController()->topViewController());
    ASSERT_TRUE(comments);
    EXPECT_EQ(comments->navigationItem()->title(), "COMMENTAIRES");
    EXPECT_EQ(pages().back(), "list_comments/7");
    ASSERT_EQ(comments->navigationItem()->rightBarButtonItems().size(), 1u);
    host().layout();
    keepSnapshot("KRListCommentsViewController", "comments");

    // Nobody signed in: the login first; its Annuler leaves it.
    comments->openPostComment(nullptr);
    host().finishAnimations();
    // The login is held here: leaving it lets the comments go of it.
    auto presentedLogin = [&] {
        ui::ViewController* presented = comments->presentedViewController();
        return presented ? std::dynamic_pointer_cast<KRLoginViewController>(presented->shared_from_this()) : nullptr;
    };
    auto login = presentedLogin();
    ASSERT_TRUE(login);
    host().layout();
    ASSERT_TRUE(host().tap(*login->loginViewController()->cancelButton()));
    host().finishAnimations();
    EXPECT_EQ(comments->presentedViewController(), nullptr);
    EXPECT_EQ(login->view()->window(), nullptr);
    EXPECT_EQ(comments->view()->window(), window().get());

    // After a login the form goes and the posting screen comes, for the new reader.
    comments->openPostComment(nullptr);
    host().finishAnimations();
    login = presentedLogin();
    ASSERT_TRUE(login);
    auto reader = std::dynamic_pointer_cast<BCUser>(instance->managedObjectContext()->insertNewObject("User"));
    reader->setValueForKey(core::Value(42), "identifier");
    reader->setValueForKey(core::Value("lea"), "login");
    comments->loginViewControllerDidLogin(*login, reader);
    host().finishAnimations();
    EXPECT_EQ(comments->presentedViewController(), nullptr);
    EXPECT_EQ(login->view()->window(), nullptr);
    EXPECT_TRUE(dynamic_cast<BCPostCommentViewController*>(navigationController()->topViewController()));
    navigationController()->popViewController(false);
    host().finishAnimations();

    // An article of no site (nowhere to post), or no reader: nothing is pushed.
    auto context = instance->managedObjectContext();
    auto lone = std::dynamic_pointer_cast<BCArticle>(context->insertNewObject("Article"));
    lone->setValueForKey(core::Value(778), "identifier");
    auto orphan = KRListCommentsViewController::initWithArticle(lone, nullptr, radiotest::sharedPlayers());
    navigationController()->pushViewController(orphan, false);
    host().finishAnimations();
    std::size_t depth = navigationController()->viewControllers().size();
    EXPECT_FALSE(orphan->pushPostComment(nullptr));
    EXPECT_EQ(navigationController()->viewControllers().size(), depth);
}

}  // namespace
