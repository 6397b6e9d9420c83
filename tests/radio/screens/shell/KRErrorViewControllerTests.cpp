// The error screen in the headless host: the error given for each
// appearance, else the live connectivity text.
#include <gtest/gtest.h>

#include "tests/radio/screens/shell/ShellScreensTestSupport.h"

namespace {

using namespace shelltest;

TEST_F(KRShellTest, ErrorScreenShowsTheErrorOfEachAppearanceElseTheLiveConnectivity) {
    // Starting reachable shows that the scenario's error wins over the connectivity text, and lets
    // the later switch to unreachable prove that a given error stays shown.
    net::Reachability::setSimulatedStatusForTesting(net::ReachableViaWiFi);
    ASSERT_TRUE(openScenario("KRErrorViewController", "error", server.baseURL()));
    ASSERT_TRUE(runUntilScenarioReady());
    auto screen = std::dynamic_pointer_cast<KRErrorViewController>(scenarioRoot());
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->connectionStatusLabel()->text(), "Le serveur ne répond pas");
    net::Reachability::setSimulatedStatusForTesting(net::NotReachable);
    EXPECT_EQ(screen->connectionStatusLabel()->text(), "Le serveur ne répond pas") << "the error stays";
    keepSnapshot("error");
    EXPECT_TRUE(matchesGolden("error"));

    // Shown again with another error: that one; then with none: the connectivity, live.
    auto other = std::make_shared<ui::ViewController>();
    // Swapping the root to another controller and back makes the screen disappear and appear
    // again, and each appearance takes the error then set.
    window()->setRootViewController(other);
    screen->setError(core::Error::make("test", 2, "Délai dépassé"));
    window()->setRootViewController(screen);
    // Layout completes the new appearance so the label is refreshed before it is read.
    host().layout();
    EXPECT_EQ(screen->connectionStatusLabel()->text(), "Délai dépassé");
    window()->setRootViewController(other);
    // With no error set, the next appearance falls back to connectivity, still NotReachable from
    // earlier.
    screen->setError(nullptr);
    window()->setRootViewController(screen);
    host().layout();
    EXPECT_EQ(screen->connectionStatusLabel()->text(), "Aucune connexion Internet");
    // Without an error, the label follows reachability at once, with no new appearance or layout.
    net::Reachability::setSimulatedStatusForTesting(net::ReachableViaWiFi);
    EXPECT_EQ(screen->connectionStatusLabel()->text(), "Connexion Internet active");
    keepSnapshot("KRErrorViewController", "connectivity");
}

}  // namespace
