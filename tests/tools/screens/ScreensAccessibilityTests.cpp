// Every registered screen in every named state, as the program opens it
// (its own development server), read as a screen reader is told it
// (ui::accessibilityTree): every control a person can reach has a name, and
// no name is English. A screen that is one web page alone is left out (the
// headless host lays out no page; the window's reading covers it).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "libs/scenarios/ScreenScenario.h"
#include "platform/ui/core/Accessibility.h"
#include "platform/ui/core/View.h"
#include "platform/ui/core/Window.h"
#include "tests/support/AccessibleReader.h"
#include "tests/support/screens/ScenarioFixture.h"

namespace {

struct ScreenState {
    std::string name;
    std::string state;
};

std::vector<ScreenState> everyScreenState() {
    std::vector<ScreenState> all;
    for (const scenarios::ScreenScenario& scenario : scenarios::all())
        if (scenario.drawsHeadless)
            for (const std::string& state : scenario.states) all.push_back({scenario.name, state});
    return all;
}

std::string testName(const testing::TestParamInfo<ScreenState>& info) {
    std::string name = info.param.name + (info.param.state.empty() ? "" : "_" + info.param.state);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

class ScreensAccessibility : public testsupport::ScenarioFixture, public testing::WithParamInterface<ScreenState> {};

TEST_P(ScreensAccessibility, EveryControlHasAFrenchName) {
    ASSERT_NE(openScenarioAsTheProgramDoes(GetParam().name, GetParam().state), nullptr);
    ASSERT_TRUE(runUntilScenarioReady(60)) << GetParam().name << " was not ready";
    ui::Window& window = *this->window();
    window.layoutPass();
    ui::AccessibilityNode tree = ui::accessibilityTree(window);
    std::string faults;
    for (const ui::AccessibilityNode* node : tree.flatten()) {
        if (!node->view) continue;
        std::string where = node->view->objectClass().name() + " " + std::string(ui::accessibilityRoleName(node->role)) +
                            " at " + std::to_string(static_cast<int>(node->frame.minX())) + "," +
                            std::to_string(static_cast<int>(node->frame.minY()));
        if (node->isControl() && node->name.find_first_not_of(" \n") == std::string::npos)
            faults += "nameless: " + where + "\n";
        if (testsupport::looksEnglish(node->name)) faults += "English: \"" + node->name + "\" " + where + "\n";
    }
    EXPECT_EQ(faults, "") << tree.describe();
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreensAccessibility, testing::ValuesIn(everyScreenState()), testName);

}  // namespace
