// kestrel-news used by the keyboard alone in a window, from its first start
// to its end, each road of a person's session in a test of its own.
#include <gtest/gtest.h>

#include "tests/apps/AppByKeys.h"

namespace {

class NewsByKeys : public testing::Test {
protected:
    void SetUp() override {
        if (std::string why = app.missing(); !why.empty()) GTEST_SKIP() << why;
        ASSERT_TRUE(app.start(KESTREL_NEWS_PROGRAM, "kestrel-news")) << app.report();
    }
    appwalk::AppByKeys app;
};

// The first start shows the home pager read whole; Tab reaches its bar and
// the article at the top, Return opens it with its comments' button, and
// Ctrl+Q ends the program with 0.
TEST_F(NewsByKeys, OpensTheArticleAtTheTopThenQuits) {
    std::vector<testsupport::AccessibleElement> home = app.tree();
    EXPECT_EQ(appwalk::accessibleFaults(home), "") << appwalk::describeAccessible(home);
    ASSERT_TRUE(app.tabTo("Ouvrir l’article à la une", 8)) << app.report();
    ASSERT_TRUE(app.press("Return"));
    EXPECT_TRUE(app.waitShown("Commentaires", "push button")) << app.report();
    EXPECT_TRUE(app.quit()) << app.report();
}

}  // namespace
