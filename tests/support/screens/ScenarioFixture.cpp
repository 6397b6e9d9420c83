#include "tests/support/screens/ScenarioFixture.h"

#include "platform/net/HTTPFetcher.h"
#include "tools/devserver/DevServerPresent.h"
#include "tools/devserver/DevServerRoutes.h"

namespace testsupport {

const scenarios::ScreenScenario* ScenarioFixture::openScenario(std::string_view name, std::string_view state,
                                                               const std::string& serverURL,
                                                               std::function<void(ui::ViewController&)> standIns,
                                                               std::vector<core::Ref<core::Object>> parts) {
    const scenarios::ScreenScenario* scenario = scenarios::find(name);
    if (!scenario) {
        ADD_FAILURE() << "no screen scenario registered for " << name;
        return nullptr;
    }
    std::string error;
    scenarios::Scene scene = scenarios::make(*scenario,
                                             {.state = std::string(state),
                                              .serverURL = serverURL,
                                              .standIns = std::move(standIns),
                                              .parts = std::move(parts)},
                                             &error);
    if (!scene.root) {
        ADD_FAILURE() << error;
        return nullptr;
    }
    scenario_ = scenario;
    openedState_ = state.empty() ? scenario->states.front() : std::string(state);
    scene_ = std::move(scene);
    scenarioNavigation_ = std::dynamic_pointer_cast<ui::NavigationController>(scene_.root);
    open(scene_.root);
    return scenario;
}

testsupport::FixtureServer& ScenarioFixture::developmentServer() {
    if (!developmentServer_) {
        // As kestrel-screens starts its own: every route, the dates from the
        // pinned moment (KESTREL_DEVSERVER_NOW, set by the screens' fixture).
        developmentServer_ = std::make_unique<testsupport::FixtureServer>(KESTREL_DEVSERVER_DATA);
        devserver::installAll(*developmentServer_, KESTREL_DEVSERVER_DATA, KESTREL_SAMPLE_CLIP,
                              devserver::startMoment());
    }
    return *developmentServer_;
}

const scenarios::ScreenScenario* ScenarioFixture::openScenarioAsTheProgramDoes(std::string_view name,
                                                                               std::string_view state) {
    // The program points the application's web services (site, media, ads)
    // at its server; here the settings name the build's address, the
    // development server's usual one, which reaches this server: the
    // scenario is given that address, as a program using that server is.
    // The news kit's media host is the instance's host name on the
    // setting's port, none in the news tests' settings: the default port.
    net::HTTPFetcher::setConnectToForTesting(
        {developmentServer().connectToEntry("127.0.0.1", 8642), developmentServer().connectToEntry("127.0.0.1", 80)});
    connectsToDevelopmentServer_ = true;
    return openScenario(name, state, "http://127.0.0.1:8642");
}

const core::Ref<ui::NavigationController>& ScenarioFixture::navigationController() const {
    return scenarioNavigation_ ? scenarioNavigation_ : ScreenFixture::navigationController();
}

::testing::AssertionResult ScenarioFixture::matchesGolden(std::string_view state) {
    if (!scenario_) return ::testing::AssertionFailure() << "no scenario opened to compare with its golden";
    // A golden is its scenario's state: the state the scenario was opened in.
    if (state != openedState_)
        return ::testing::AssertionFailure() << "the golden of " << scenario_->name << "." << state
                                             << " is compared on its scenario opened in \"" << openedState_ << "\"";
    return ScreenFixture::matchesGolden(scenario_->family, scenario_->name, state);
}

void ScenarioFixture::keepSnapshot(std::string_view state) {
    if (scenario_) ScreenFixture::keepSnapshot(scenario_->name, state);
}

core::Ref<ui::ViewController> ScenarioFixture::loadedScenarioScreen(
    const std::function<bool(const ui::ViewController&)>& is, double timeoutSeconds) {
    auto top = [&]() -> core::Ref<ui::ViewController> {
        core::Ref<ui::ViewController> screen = scene_.root;
        if (scenarioNavigation_)
            screen = scenarioNavigation_->viewControllers().empty() ? nullptr
                                                                    : scenarioNavigation_->viewControllers().back();
        return screen && is(*screen) && screen->isViewLoaded() ? screen : nullptr;
    };
    runUntil([&] { return top() != nullptr; }, timeoutSeconds);
    return top();
}

bool ScenarioFixture::runUntilScenarioReady(double timeoutSeconds) {
    if (!scene_.ready) return false;
    return runUntil(scene_.ready, timeoutSeconds);
}

void ScenarioFixture::TearDown() {
    ScreenFixture::TearDown();
    // The scene's hosts go with the screens they served.
    scene_ = {};
    scenarioNavigation_.reset();
    scenario_ = nullptr;
    openedState_.clear();
    if (connectsToDevelopmentServer_) net::HTTPFetcher::setConnectToForTesting({});
    connectsToDevelopmentServer_ = false;
    developmentServer_.reset();
}

}  // namespace testsupport
