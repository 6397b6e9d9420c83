// The loading screen in the headless host: the launch image and the waiting
// text in its face.
#include <gtest/gtest.h>

#include "tests/radio/screens/shell/ShellScreensTestSupport.h"

namespace {

using namespace shelltest;

TEST_F(KRShellTest, LoadingScreenShowsTheLaunchImageAndTheWaitingText) {
    ASSERT_TRUE(openScenario("KRLoadingViewController", "loading", server.baseURL()));
    ASSERT_TRUE(runUntilScenarioReady());
    auto loading = std::dynamic_pointer_cast<KRLoadingViewController>(scenarioRoot());
    ASSERT_TRUE(loading);
    ASSERT_TRUE(loading->imageView()->image()) << "Info.json names the launch image";
    EXPECT_FALSE(loading->loadingLabel()->text().empty());
    EXPECT_EQ(loading->loadingLabel()->font()->fontName(), "Gotham-Bold");
    keepSnapshot("loading");
    EXPECT_TRUE(matchesGolden("loading"));
}

}  // namespace
