// Every news screen's registered scenario (libs/scenarios) opened in the
// screens' fixture against the development server in this process, on a
// free port: the host, data and ready check that kestrel-screens and the
// screens bench use make a screen that becomes ready. A screen that is one
// web page alone is left out: the headless host lays out no page.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "libs/scenarios/ScreenScenario.h"
#include "news/services/service/BCClient.h"
#include "tests/support/screens/ScenarioFixture.h"
#include "tools/devserver/DevServerBaseURL.h"
#include "tools/devserver/DevServerNewsArticles.h"
#include "tools/devserver/DevServerNewsComments.h"
#include "tools/devserver/DevServerNewsDossier.h"
#include "tools/devserver/DevServerNewsSession.h"
#include "tools/devserver/DevServerPresent.h"
#include "tools/fixtureserver/FixtureServer.h"

namespace {

std::vector<std::string> headlessScenarios() {
    std::vector<std::string> names;
    for (const scenarios::ScreenScenario& scenario : scenarios::all())
        if (scenario.drawsHeadless) names.push_back(scenario.name);
    return names;
}

class DevServerScenarios : public testsupport::ScenarioFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.isListening());
        auto atStart = [start = devserver::startMoment()] { return start; };
        devserver::installBaseURLRewrite(server, KESTREL_DEVSERVER_DATA, server.baseURL());
        devserver::installNewsSession(server, KESTREL_DEVSERVER_DATA, devserver::samplePassword(), atStart);
        devserver::installNewsComments(server);
        devserver::installNewsDossier(server, atStart);
        devserver::installNewsArticles(server, server.baseURL(), atStart);
        BCClient::resetSharedClient();
    }

    fixtureserver::FixtureServer server{KESTREL_DEVSERVER_DATA, 0};
};

class NewsScreenScenarios : public DevServerScenarios, public testing::WithParamInterface<std::string> {};

TEST_P(NewsScreenScenarios, BecomesReadyAgainstTheDevelopmentServer) {
    const scenarios::ScreenScenario* scenario = openScenario(GetParam(), "", server.baseURL());
    ASSERT_NE(scenario, nullptr);
    EXPECT_EQ(scenario->family.empty(), false);
    EXPECT_TRUE(runUntilScenarioReady(60)) << GetParam() << " was not ready";
}

INSTANTIATE_TEST_SUITE_P(Screens, NewsScreenScenarios, testing::ValuesIn(headlessScenarios()),
                         [](const testing::TestParamInfo<std::string>& screen) { return screen.param; });

// What a test sets on the screens (standIns) reaches every screen of the
// scene once, before it shows, though the scenario hands it none itself.
TEST_F(DevServerScenarios, StandInsReachEveryScreenOfTheSceneOnceBeforeItShows) {
    const scenarios::ScreenScenario* scenario = scenarios::find("BCChangePasswordViewController");
    ASSERT_NE(scenario, nullptr);
    std::map<const ui::ViewController*, int> handed;
    bool handedLoaded = false;
    std::string error;
    scenarios::Scene scene = scenarios::make(*scenario,
                                             {.state = "form",
                                              .serverURL = server.baseURL(),
                                              .standIns =
                                                  [&](ui::ViewController& screen) {
                                                      ++handed[&screen];
                                                      handedLoaded = handedLoaded || screen.isViewLoaded();
                                                  }},
                                             &error);
    ASSERT_TRUE(scene.root) << error;
    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(scene.root);
    ASSERT_TRUE(navigation);
    ASSERT_EQ(navigation->viewControllers().size(), 1u);
    const ui::ViewController* form = navigation->viewControllers().back().get();
    EXPECT_EQ(handed[navigation.get()], 1);
    EXPECT_EQ(handed[form], 1);
    open(scene.root);
    ASSERT_TRUE(runUntil(scene.ready, 30));
    for (const auto& [screen, times] : handed) EXPECT_EQ(times, 1);
    EXPECT_FALSE(handedLoaded) << "a screen was handed over after it loaded";
}

// A state the screen does not name is refused with a sentence; a free state
// reaches the screen's own check.
TEST(NewsScreenScenarioStates, UnnamedStatesAreRefused) {
    const scenarios::ScreenScenario* login = scenarios::find("BCLoginViewController");
    ASSERT_NE(login, nullptr);
    std::string error;
    EXPECT_EQ(scenarios::make(*login, {.state = "sideways", .serverURL = "http://127.0.0.1:1"}, &error).root, nullptr);
    EXPECT_EQ(error, "BCLoginViewController takes \"form\" or \"sample\" or \"error\", not \"sideways\"");
    const scenarios::ScreenScenario* comments = scenarios::find("BCListCommentsViewController");
    ASSERT_NE(comments, nullptr);
    error.clear();
    EXPECT_EQ(scenarios::make(*comments, {.state = "-3", .serverURL = "http://127.0.0.1:1"}, &error).root, nullptr);
    EXPECT_EQ(error, "the article is a positive number, not \"-3\"");
    EXPECT_EQ(scenarios::find("NoSuchViewController"), nullptr);
}

}  // namespace
