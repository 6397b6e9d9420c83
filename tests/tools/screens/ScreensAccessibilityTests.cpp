// Every registered screen in every named state, as the program opens it
// (its own development server), read as a screen reader is told it
// (ui::accessibilityTree): every control a person can reach has a name of
// words (not signs alone), and no name is English. A screen that is one web
// page alone is left out (the headless host lays out no page; the window's
// reading covers it).
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "libs/scenarios/ScreenScenario.h"
#include "platform/ui/core/Accessibility.h"
#include "platform/ui/core/View.h"
#include "platform/ui/core/Window.h"
#include "tests/support/AccessibleReader.h"
#include "tests/support/PrivateSessionBus.h"
#include "tests/support/PrivateXvfb.h"
#include "tests/support/screens/ScenarioFixture.h"

namespace {

struct ReadScreen {
    std::string name;
    std::string state;
};

std::vector<ReadScreen> everyReadScreen() {
    std::vector<ReadScreen> all;
    for (const scenarios::ScreenScenario& scenario : scenarios::all())
        if (scenario.drawsHeadless)
            for (const std::string& state : scenario.states) all.push_back({scenario.name, state});
    return all;
}

std::string readScreenName(const testing::TestParamInfo<ReadScreen>& info) {
    std::string name = info.param.name + (info.param.state.empty() ? "" : "_" + info.param.state);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

// The texts an element holds: the names of its labels and headings, not of
// those inside a control of its own, joined by ", " (as the toolkit names a
// view a tap acts on by them).
std::string textsItHolds(const ui::AccessibilityNode& node) {
    std::string texts;
    for (const ui::AccessibilityNode& child : node.children) {
        if (child.isControl()) continue;
        bool text = child.role == ui::AccessibilityRole::Label || child.role == ui::AccessibilityRole::Heading;
        std::string held = text ? child.name : textsItHolds(child);
        if (!held.empty()) texts += (texts.empty() ? "" : ", ") + held;
    }
    return texts;
}

// Whether a name holds a letter or a digit (ASCII, or a Latin letter with
// an accent). A name of signs alone ("✕", "›", "…") is read aloud as the
// signs' own names, never as what the control does.
bool holdsALetter(const std::string& name) {
    for (std::size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (std::isalnum(c)) return true;
        if (c == 0xC3 && i + 1 < name.size()) return true;  // À..ÿ
    }
    return false;
}

class ScreensAccessibility : public testsupport::ScenarioFixture, public testing::WithParamInterface<ReadScreen> {};

TEST_P(ScreensAccessibility, EveryControlHasAFrenchName) {
    ASSERT_NE(openScenarioAsTheProgramDoes(GetParam().name, GetParam().state), nullptr);
    // Names do not wait for the data: the screen is read as it shows once
    // ready, or as it is after a while (a screen waiting for a page).
    runUntilScenarioReady(10);
    ui::Window& window = *this->window();
    window.layoutPass();
    ui::AccessibilityNode tree = ui::accessibilityTree(window);
    std::string faults;
    for (const ui::AccessibilityNode* node : tree.flatten()) {
        if (!node->view) continue;
        std::string where = node->view->objectClass().name() + " " +
                            std::string(ui::accessibilityRoleName(node->role)) + " at " +
                            std::to_string(static_cast<int>(node->frame.minX())) + "," +
                            std::to_string(static_cast<int>(node->frame.minY()));
        if (node->isControl() && node->name.find_first_not_of(" \n") == std::string::npos)
            faults += "nameless: " + where + "\n";
        else if (node->isControl() && !holdsALetter(node->name))
            faults += "named by signs alone: \"" + node->name + "\" " + where + "\n";
        // What the screen names (its controls, its headings); a row's or a
        // text's name is the data it shows (a song's title may be English),
        // and so is a control's that is the texts it holds.
        bool named =
            (node->isControl() && node->role != ui::AccessibilityRole::ListItem && textsItHolds(*node) != node->name) ||
            node->role == ui::AccessibilityRole::Heading;
        if (named && testsupport::looksEnglish(node->name)) faults += "English: \"" + node->name + "\" " + where + "\n";
    }
    EXPECT_EQ(faults, "") << tree.describe();
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreensAccessibility, testing::ValuesIn(everyReadScreen()), readScreenName);

}  // namespace

namespace {

// Every screen in every state in the window, as kestrel-screens shows it on
// a private X server, read over the accessibility bus of a private session
// bus by kestrel-read-accessible as a screen reader reads it (web pages
// included: their documents are WebKit's): every control on the bus has a
// name, none English, none a type name GTK made up. Each case has an X
// server of its own (the cases run side by side).
std::vector<ReadScreen> everyScreenStateInTheWindow() {
    std::vector<ReadScreen> all;
    for (const scenarios::ScreenScenario& scenario : scenarios::all())
        for (const std::string& state : scenario.states) all.push_back({scenario.name, state});
    return all;
}

// A control's English name passes as data only when it is exactly the
// texts it holds, never when the screen named it otherwise.
TEST(ScreensReadAloudRule, AControlIsNamedByItsTextsOnlyWhenItsNameIsThem) {
    auto element = [](int depth, const char* role, const char* name) {
        testsupport::AccessibleElement e;
        e.depth = depth;
        e.role = role;
        e.name = name;
        return e;
    };
    struct Case {
        const char* name;
        std::vector<testsupport::AccessibleElement> elements;
        bool byItsTexts;
    };
    const Case cases[] = {
        {"the track on air",
         {element(0, "push button", "SALT AND CEDAR, The Lanterns"), element(1, "label", "SALT AND CEDAR"),
          element(1, "label", "The Lanterns"), element(1, "push button", "Partager")},
         true},
        {"texts in a plain group, a control's own name left out",
         {element(0, "push button", "OPEN SKIES, Le soir"), element(1, "panel", "Groupe"),
          element(2, "label", "OPEN SKIES"), element(2, "push button", "Share"), element(1, "heading", "Le soir")},
         true},
        {"a name the screen gave",
         {element(0, "push button", "Open the player"), element(1, "label", "SALT AND CEDAR")},
         false},
        {"a part of its texts",
         {element(0, "push button", "SALT AND CEDAR"), element(1, "label", "SALT AND CEDAR"),
          element(1, "label", "The Lanterns")},
         false},
        {"a sibling's text", {element(0, "push button", "Back"), element(0, "label", "Back")}, false},
        {"a label", {element(0, "label", "Back")}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(testsupport::isNamedByItsTexts(c.elements, 0), c.byItsTexts) << c.name;
}

// The accessibility bus a private session bus starts sees no display: the
// one the test's process named last (the person's, or by then another
// test's X server) is never told of it, so programs on that display never
// take it for theirs. (Cases run one after another in one process, beside
// others, met each other's accessibility bus that way.)
TEST(ScreensReadAloudBus, ThePrivateAccessibilityBusSeesNoDisplay) {
    const char* before = std::getenv("DISPLAY");
    std::string kept = before ? before : "";
    ::setenv("DISPLAY", ":4242", 1);
    testsupport::PrivateSessionBus bus;
    if (before)
        ::setenv("DISPLAY", kept.c_str(), 1);
    else
        ::unsetenv("DISPLAY");
    if (!bus.isRunning()) GTEST_SKIP() << bus.failure();
    auto call = [&](const char* destination, const char* path, const char* method, const char* argument) {
        std::vector<std::string> command{"gdbus",         "call", "--session", "--dest", destination,
                                         "--object-path", path,   "--method",  method};
        if (argument) command.push_back(argument);
        return bus.run(command, 30);
    };
    if (!call("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress", nullptr))
        GTEST_SKIP() << "no accessibility bus launcher";
    std::optional<std::string> pid = call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                          "org.freedesktop.DBus.GetConnectionUnixProcessID", "org.a11y.Bus");
    ASSERT_TRUE(pid);
    // "(uint32 1234,)"
    std::string number = pid->substr(pid->find(' ') + 1);
    std::ifstream file("/proc/" + std::to_string(std::atoi(number.c_str())) + "/environ");
    std::string environment((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(environment.empty()) << *pid;
    EXPECT_EQ(("\0" + environment).find(std::string("\0DISPLAY=", 9)), std::string::npos);
}

class ScreensReadAloud : public testing::TestWithParam<ReadScreen> {};

TEST_P(ScreensReadAloud, EveryControlOnTheBusHasAFrenchName) {
    if (!testsupport::accessibleReaderProgram()) GTEST_SKIP() << "the accessibility reader was not built";
    testsupport::PrivateXServer x;
    if (!x.isRunning()) GTEST_SKIP() << x.failure();
    testsupport::PrivateSessionBus bus;
    if (!bus.isRunning()) GTEST_SKIP() << bus.failure();
    // The program and the reader on the test's own X server and buses.
    ::setenv("DISPLAY", x.display().c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    std::vector<std::string> command{KESTREL_SCREENS_PROGRAM, GetParam().name};
    if (!GetParam().state.empty()) command.push_back(GetParam().state);
    command.insert(command.end(), {"--port", "0"});
    testsupport::AccessibleReader program(command, {{"DBUS_SESSION_BUS_ADDRESS", bus.address()},
                                                    {"GTK_A11Y", "atspi"},
                                                    {"GSK_RENDERER", "cairo"},
                                                    {"GDK_DEBUG", "gl-disable"},
                                                    {"GST_REGISTRY", KESTREL_GST_REGISTRY},
                                                    {"KESTREL_AUDIO_SINK", "fakesink sync=true"}});
    ASSERT_TRUE(program.failure().empty()) << program.failure();
    ASSERT_TRUE(program.waitForLine("kestrel-screens: ready", 60)) << program.output();
    // The reader is on the same bus (this process's environment).
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    ::unsetenv("AT_SPI_BUS_ADDRESS");
    testsupport::AccessibleReader reader(program.pid(), {"--follow", "--timeout", "30"});
    std::optional<std::string> line = reader.waitForLine("{\"nodes\"", 60);
    ASSERT_TRUE(line) << reader.output() << program.output();
    std::vector<testsupport::AccessibleElement> elements = testsupport::parseAccessibleElements(*line);
    // On a loaded machine the window's frame may be read settled before the
    // screen's elements are in it: after each change, read it again once it
    // settled, until they are.
    for (int change = 0; elements.size() <= 4 && change < 10; ++change) {
        ASSERT_TRUE(reader.send("next") && reader.waitForLine("{\"nodes\"", 30)) << reader.output();
        ASSERT_TRUE(reader.send("tree"));
        line = reader.waitForLine("{\"nodes\"", 30);
        ASSERT_TRUE(line) << reader.output() << program.output();
        elements = testsupport::parseAccessibleElements(*line);
    }
    std::string tree, faults;
    int controls = 0;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const testsupport::AccessibleElement& e = elements[i];
        tree += std::string(static_cast<std::size_t>(e.depth) * 2, ' ') + e.role + " \"" + e.name + "\"\n";
        if (testsupport::isControlRole(e.role)) {
            ++controls;
            if (!testsupport::isNamed(e.name)) faults += "nameless " + e.role + "\n";
        }
        if (e.role != "application" && !e.name.empty() && !testsupport::isNamed(e.name))
            faults += "a type's name: " + e.role + " \"" + e.name + "\"\n";
        // A row's, a text's or a control's name that is the texts it holds is
        // the data it shows (a song's title may be English), its texts judged
        // as texts; what the screens name are the controls. The tool names no
        // program (GTK says "Unnamed"); the applications name theirs.
        if (testsupport::looksEnglish(e.name) && e.role != "list item" && e.role != "label" &&
            e.role != "application" && !testsupport::isNamedByItsTexts(elements, i))
            faults += "English: " + e.role + " \"" + e.name + "\"\n";
    }
    EXPECT_EQ(faults, "") << tree;
    EXPECT_GT(elements.size(), 4u) << tree;
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreensReadAloud, testing::ValuesIn(everyScreenStateInTheWindow()), readScreenName);

}  // namespace
