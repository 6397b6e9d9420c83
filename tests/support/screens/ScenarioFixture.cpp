#include "tests/support/screens/ScenarioFixture.h"

namespace testsupport {

const scenarios::ScreenScenario* ScenarioFixture::openScenario(std::string_view name, std::string_view state,
                                                               const std::string& serverURL) {
    const scenarios::ScreenScenario* scenario = scenarios::find(name);
    if (!scenario) {
        ADD_FAILURE() << "no screen scenario registered for " << name;
        return nullptr;
    }
    std::string error;
    scenarios::Scene scene = scenarios::make(*scenario, {.state = std::string(state), .serverURL = serverURL}, &error);
    if (!scene.root) {
        ADD_FAILURE() << error;
        return nullptr;
    }
    scene_ = std::move(scene);
    open(scene_.root);
    return scenario;
}

bool ScenarioFixture::runUntilScenarioReady(double timeoutSeconds) {
    if (!scene_.ready) return false;
    return runUntil(scene_.ready, timeoutSeconds);
}

void ScenarioFixture::TearDown() {
    ScreenFixture::TearDown();
    // The scene's hosts go with the screens they served.
    scene_ = {};
}

}  // namespace testsupport
