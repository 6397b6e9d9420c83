// The error screen in the headless host: the error given for each
// appearance, else the live connectivity text.
#include <gtest/gtest.h>

#include "tests/radio/screens/shell/ShellScreensTestSupport.h"

namespace {

using namespace shelltest;

TEST_F(KRShellTest, ErrorScreenShowsTheErrorOfEachAppearanceElseTheLiveConnectivity) {
    net::Reachability::setSimulatedStatusForTesting(net::ReachableViaWiFi);
    auto screen = KRErrorViewController::create();
    screen->setError(core::Error::make("test", 1, "Le serveur ne répond pas"));
    open(screen);
    EXPECT_EQ(screen->connectionStatusLabel()->text(), "Le serveur ne répond pas");
    net::Reachability::setSimulatedStatusForTesting(net::NotReachable);
    EXPECT_EQ(screen->connectionStatusLabel()->text(), "Le serveur ne répond pas") << "the error stays";
    keepSnapshot("KRErrorViewController", "error");
    EXPECT_TRUE(matchesGolden("radio/shell", "KRErrorViewController", "error"));

    // Shown again with another error: that one; then with none: the connectivity, live.
    auto other = std::make_shared<ui::ViewController>();
    window()->setRootViewController(other);
    screen->setError(core::Error::make("test", 2, "Délai dépassé"));
    window()->setRootViewController(screen);
    host().layout();
    EXPECT_EQ(screen->connectionStatusLabel()->text(), "Délai dépassé");
    window()->setRootViewController(other);
    screen->setError(nullptr);
    window()->setRootViewController(screen);
    host().layout();
    EXPECT_EQ(screen->connectionStatusLabel()->text(), "Aucune connexion Internet");
    net::Reachability::setSimulatedStatusForTesting(net::ReachableViaWiFi);
    EXPECT_EQ(screen->connectionStatusLabel()->text(), "Connexion Internet active");
    keepSnapshot("KRErrorViewController", "connectivity");
}

}  // namespace
