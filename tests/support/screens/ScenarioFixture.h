#pragma once
// testsupport::ScenarioFixture: the screens' fixture (ScreenFixture.h) that
// opens a screen from its registered scenario (libs/scenarios: its host,
// its data from the server given, its named states and its ready check),
// as kestrel-screens and the screen benches open it. The test executable
// links the scenarios' library whole.
//
//   class DossierScenarioTest : public testsupport::ScenarioFixture {};
//   TEST_F(DossierScenarioTest, BecomesReady) {
//       ASSERT_NE(openScenario("BCDossierViewController", "data", server.baseURL()), nullptr);
//       ASSERT_TRUE(runUntilScenarioReady());
//       EXPECT_TRUE(matchesGolden("data"));  // news/dossier/BCDossierViewController.data.json
//   }
//
// A test that scripts a collaborator in its place (a player controller over
// scripted audio players) gives it in `parts`, which the scenario hands its
// screens where it makes them; what a test sets on a screen itself (its
// delegate) it sets in `standIns`, handed each screen of the scene once,
// before it shows.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "libs/scenarios/ScreenScenario.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/screens/ScreenFixture.h"

namespace testsupport {

class ScenarioFixture : public ScreenFixture {
protected:
    // Opens the registered scenario of the screen `name` in `state` ("" for
    // its first), its data from the server at `serverURL`, on a phone; fails
    // the test (and answers null) when there is no such scenario or state.
    // The scene stays with the fixture until the test ends.
    const scenarios::ScreenScenario* openScenario(std::string_view name, std::string_view state,
                                                  const std::string& serverURL,
                                                  std::function<void(ui::ViewController& screen)> standIns = {},
                                                  std::vector<core::Ref<core::Object>> parts = {});
    // Opens the scenario as `kestrel-screens NAME STATE` opens it: its data
    // from a development server of the fixture's own (the development
    // server's files and every route of it, on a free port, its dates from
    // the screens' moment), the build's address of the web services
    // (127.0.0.1:8642: pictures, media) reaching it as the program's
    // settings reach its own, nothing given in place of the program's parts.
    // The golden of a state is this scene's: what a test checks of its own
    // data it checks on the screen itself.
    const scenarios::ScreenScenario* openScenarioAsTheProgramDoes(std::string_view name, std::string_view state);
    // That development server (started at the first call).
    testsupport::FixtureServer& developmentServer();

    // The root the opened scenario made (its host: a navigation stack, the
    // player's slot, or the screen itself).
    const core::Ref<ui::ViewController>& scenarioRoot() const { return scene_.root; }
    // The navigation stack around the screen: the opened scenario's root
    // when it is one, else the fixture's (ScreenFixture::open).
    const core::Ref<ui::NavigationController>& navigationController() const;
    // The screen on top of the opened scenario's navigation stack (its root
    // when it is no stack) once it is a `Screen` that has loaded its view
    // (a scenario may push it after a first screen); null when none is
    // within `timeoutSeconds`.
    template <class Screen>
    core::Ref<Screen> loadedScenarioScreen(double timeoutSeconds = 60) {
        return std::dynamic_pointer_cast<Screen>(loadedScenarioScreen(
            [](const ui::ViewController& top) { return dynamic_cast<const Screen*>(&top) != nullptr; },
            timeoutSeconds));
    }
    core::Ref<ui::ViewController> loadedScenarioScreen(const std::function<bool(const ui::ViewController&)>& is,
                                                       double timeoutSeconds);
    // Turns the run loop until the opened scenario's screen is ready.
    bool runUntilScenarioReady(double timeoutSeconds = 60);

    // The key window's tree against the opened scenario's golden of `state`
    // (tests/fixtures/screens/<its family>/<its screen>.<state>.json); a
    // golden is its scenario's state, so `state` is the one the scenario was
    // opened in (a failure otherwise).
    using ScreenFixture::matchesGolden;
    ::testing::AssertionResult matchesGolden(std::string_view state);
    // The key window's picture as "<its screen>.<state>.png", when kept.
    using ScreenFixture::keepSnapshot;
    void keepSnapshot(std::string_view state);

    void TearDown() override;

private:
    const scenarios::ScreenScenario* scenario_ = nullptr;
    std::string openedState_;
    scenarios::Scene scene_;
    core::Ref<ui::NavigationController> scenarioNavigation_;
    std::unique_ptr<testsupport::FixtureServer> developmentServer_;
    bool connectsToDevelopmentServer_ = false;
};

}  // namespace testsupport
