// The loading screen in the headless host: the launch image and the waiting
// text in its face.
#include <gtest/gtest.h>

#include "tests/radio/screens/shell/ShellScreensTestSupport.h"

namespace {

using namespace shelltest;

TEST_F(KRShellTest, LoadingScreenShowsTheLaunchImageAndTheWaitingText) {
    auto loading = std::make_shared<KRLoadingViewController>();
    open(loading);
    ASSERT_TRUE(loading->imageView()->image()) << "Info.json names the launch image";
    EXPECT_FALSE(loading->loadingLabel()->text().empty());
    EXPECT_EQ(loading->loadingLabel()->font()->fontName(), "Gotham-Bold");
    keepSnapshot("KRLoadingViewController", "loading");
    EXPECT_TRUE(matchesGolden("radio/shell", "KRLoadingViewController", "loading"));
}

}  // namespace
