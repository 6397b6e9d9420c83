#pragma once
// testsupport::ScenarioFixture: the screens' fixture (ScreenFixture.h) that
// opens a screen from its registered scenario (libs/scenarios: its host,
// its data from the server given, its named states and its ready check),
// as kestrel-screens and the screen benches open it. The test executable
// links the scenarios' library whole.
//
//   class DossierScenarioTest : public testsupport::ScenarioFixture {};
//   TEST_F(DossierScenarioTest, BecomesReady) {
//       ASSERT_NE(openScenario("BCDossierViewController", "", server.baseURL()), nullptr);
//       ASSERT_TRUE(runUntilScenarioReady());
//       EXPECT_TRUE(matchesGolden("news/dossier", "BCDossierViewController", "data"));
//   }

#include <string>
#include <string_view>

#include "libs/scenarios/ScreenScenario.h"
#include "tests/support/screens/ScreenFixture.h"

namespace testsupport {

class ScenarioFixture : public ScreenFixture {
protected:
    // Opens the registered scenario of the screen `name` in `state` ("" for
    // its first), its data from the server at `serverURL`, on a phone; fails
    // the test (and answers null) when there is no such scenario or state.
    // The scene stays with the fixture until the test ends.
    const scenarios::ScreenScenario* openScenario(std::string_view name, std::string_view state,
                                                  const std::string& serverURL);
    // Turns the run loop until the opened scenario's screen is ready.
    bool runUntilScenarioReady(double timeoutSeconds = 60);

    void TearDown() override;

private:
    scenarios::Scene scene_;
};

}  // namespace testsupport
