// The window host's accessible tree read as a screen reader reads it: over
// the accessibility bus of a private session bus, by libatspi in a process
// of its own (kestrel-read-accessible), while the window runs on a private
// X server. The toolkit's views are the desktop's accessible objects with
// their roles, French names, states and places; a reader's press taps the
// control; the focus the toolkit gives is the one the reader hears; the
// tree follows a change of the screen.
#include <gtest/gtest.h>

#include <glib.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/core/Window.h"
#include "platform/ui/sheets/AlertView.h"
#include "platform/ui/text/Label.h"
#include "platform/ui/text/TextField.h"
#include "platform/uiwindow/WindowHost.h"
#include "tests/support/AccessibleReader.h"
#include "tests/support/PrivateSessionBus.h"
#include "tests/support/PrivateXvfb.h"
#include "tests/support/RunLoopDrivers.h"

namespace {

template <typename T>
core::Ref<T> place(ui::View& parent, gfx::Rect frame) {
    auto view = std::make_shared<T>(frame);
    parent.addSubview(view);
    return view;
}

const testsupport::AccessibleElement* named(const std::vector<testsupport::AccessibleElement>& elements,
                                            const std::string& name, const std::string& role = {}) {
    for (const auto& element : elements)
        if (element.name == name && (role.empty() || element.role == role)) return &element;
    return nullptr;
}

std::string describe(const std::vector<testsupport::AccessibleElement>& elements) {
    std::string text;
    for (const auto& e : elements) {
        text += std::string(static_cast<std::size_t>(e.depth) * 2, ' ') + e.role + " \"" + e.name + "\"";
        for (const auto& state : e.states) text += " " + state;
        text += " (" + std::to_string(e.x) + "," + std::to_string(e.y) + " " + std::to_string(e.width) + "x" +
                std::to_string(e.height) + ")\n";
    }
    return text;
}

// The accessibility bus of a private session bus, for this process and the
// reader it starts; false (with the reason) when none can start.
bool useAccessibilityBus(testsupport::PrivateSessionBus& bus, std::string& reason) {
    if (!bus.isRunning()) {
        reason = bus.failure();
        return false;
    }
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    ::unsetenv("AT_SPI_BUS_ADDRESS");
    // The window tests run without GTK's accessibility (quicker); this one reads it.
    ::setenv("GTK_A11Y", "atspi", 1);
    ::unsetenv("NO_AT_BRIDGE");
    // GTK names the application on the bus by its program name, as the
    // applications set theirs.
    g_set_prgname("kestrel-tests");
    return true;
}

// A window on a private X server whose views a reader reads over the
// accessibility bus of a private session bus: each test opens it first.
class AccessibleTreeTest : public testing::Test {
protected:
    // Opens the phone window, its screen empty and shown once the test
    // has filled it (showWindow); false in the run that starts the X
    // server, or once the test is skipped (saying why): it then returns.
    bool windowOpened() {
        if (testsupport::rerunUnderPrivateXvfb()) return false;
        std::string reason;
        if (!testsupport::accessibleReaderProgram()) {
            reason = "the accessibility reader was not built";
        } else if (bus.emplace(); useAccessibilityBus(*bus, reason) && ui::WindowHost::openDisplay(&reason)) {
            testsupport::announceDisplayOpened();
            host.emplace(ui::ScreenConfiguration::phone());
            window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 375, 667});
            window->setRootViewController(controller);
            return true;
        }
        [&] { GTEST_SKIP() << reason; }();
        return false;
    }

    // Shows the window; false (a failure) when the host does not.
    bool windowShown() {
        window->makeKeyAndVisible();
        return testsupport::runUntil([&] { return host->isShowing(); });
    }

    std::optional<testsupport::PrivateSessionBus> bus;
    std::optional<ui::WindowHost> host;
    core::Ref<ui::ViewController> controller = std::make_shared<ui::ViewController>();
    core::Ref<ui::Window> window;
};

TEST_F(AccessibleTreeTest, AReaderReadsTheViewsPressesAButtonAndHearsTheFocusMove) {
    if (!windowOpened()) return;
    ui::View& view = *controller->view();
    view.setBackgroundColor(gfx::Color::white());
    place<ui::Label>(view, {20, 30, 300, 30})->setText("Réglages");
    auto send = place<ui::Button>(view, {20, 70, 120, 40});
    send->setNormalTitle("Envoyer");
    int pressed = 0;
    send->addHandler(ui::ControlEventTouchUpInside, [&](ui::Control&) { ++pressed; });
    place<ui::Button>(view, {160, 70, 40, 40})->setAccessibilityLabel("Lecture");
    place<ui::Label>(view, {20, 120, 150, 31})->setText("Notifications");
    place<ui::Switch>(view, {200, 120, 51, 31})->setOn(true);
    place<ui::Label>(view, {20, 160, 80, 30})->setText("Volume");
    place<ui::Slider>(view, {110, 160, 200, 30})->setValue(0.5);
    auto email = place<ui::TextField>(view, {20, 200, 300, 30});
    email->setPlaceholder("Adresse e-mail");
    auto password = place<ui::TextField>(view, {20, 240, 300, 30});
    password->setPlaceholder("Mot de passe");
    password->setSecureTextEntry(true);
    ASSERT_TRUE(windowShown());
    host->present();

    testsupport::AccessibleReader reader(getpid(), {"--press", "Envoyer", "--wait-focus", "Adresse e-mail"});
    ASSERT_TRUE(reader.failure().empty()) << reader.failure();
    std::optional<std::string> line = reader.waitForLine("{\"nodes\"");
    ASSERT_TRUE(line) << reader.output();
    std::vector<testsupport::AccessibleElement> elements = testsupport::parseAccessibleElements(*line);
    SCOPED_TRACE(describe(elements));

    // GTK 4.8 tells a switch as a check box, a text field as text.
    for (auto [name, role] : {std::pair{"Réglages", "label"},
                              {"Envoyer", "push button"},
                              {"Lecture", "push button"},
                              {"Notifications", "label"},
                              {"Notifications", "check box"},
                              {"Volume", "slider"},
                              {"Adresse e-mail", "text"},
                              {"Mot de passe", "text"}})
        EXPECT_NE(named(elements, name, role), nullptr) << role << " " << name;
    const testsupport::AccessibleElement* toggle = named(elements, "Notifications", "check box");
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->has("checked"));
    const testsupport::AccessibleElement* slider = named(elements, "Volume", "slider");
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->description, "50 %");
    // Placed where the view shows, in the window.
    const testsupport::AccessibleElement* button = named(elements, "Envoyer");
    EXPECT_EQ(button->width, 120);
    EXPECT_EQ(button->height, 40);
    EXPECT_TRUE(button->has("focusable"));
    EXPECT_TRUE(button->has("sensitive"));
    EXPECT_FALSE(button->actions.empty());
    for (const auto& element : elements) {
        if (testsupport::isControlRole(element.role)) {
            EXPECT_TRUE(testsupport::isNamed(element.name)) << element.role;
        }
        EXPECT_FALSE(testsupport::looksEnglish(element.name)) << element.name;
        // Nothing is read by a type name GTK made up.
        if (element.role != "application") {
            EXPECT_TRUE(element.name.empty() || testsupport::isNamed(element.name)) << element.name;
        }
    }

    // The reader's press is a tap on the button.
    ASSERT_TRUE(reader.waitForLine("pressed Envoyer")) << reader.output();
    ASSERT_TRUE(testsupport::runUntil([&] { return pressed == 1; }));
    // The field the toolkit gives the keyboard is the focus the reader hears.
    ASSERT_TRUE(email->becomeFirstResponder());
    EXPECT_TRUE(reader.waitForExit()) << reader.output();
    EXPECT_NE(reader.output().find("focus text Adresse e-mail"), std::string::npos) << reader.output();
}

// The keyboard on a button, then off it: let go (a menu slid away with the
// keyboard on one of its rows), or on a button that no longer shows (a
// screen pushed over it). GTK's focus goes to the drawing, and the reader
// hears the screen by its French name: never a type's name GTK made up,
// nor another control GTK chose on its own.
class AccessibleTreeFocusGone : public AccessibleTreeTest, public testing::WithParamInterface<bool> {};

TEST_P(AccessibleTreeFocusGone, IsHeardAsTheScreen) {
    const bool hidden = GetParam();
    if (!windowOpened()) return;
    auto button = place<ui::Button>(*controller->view(), {20, 70, 120, 40});
    button->setNormalTitle("Envoyer");
    place<ui::Button>(*controller->view(), {20, 120, 120, 40})->setNormalTitle("Annuler");
    ASSERT_TRUE(windowShown());
    host->present();
    window->setFocusedView(button.get());

    testsupport::AccessibleReader reader(getpid(), {"--wait-focus", "\u00c9cran"});
    std::optional<std::string> line = reader.waitForLine("{\"nodes\"");
    ASSERT_TRUE(line) << reader.output();
    std::vector<testsupport::AccessibleElement> elements = testsupport::parseAccessibleElements(*line);
    const testsupport::AccessibleElement* focused = named(elements, "Envoyer", "push button");
    ASSERT_TRUE(focused && focused->has("focused")) << *line;
    if (hidden)
        button->setHidden(true);
    else
        window->setFocusedView(nullptr);
    EXPECT_TRUE(reader.waitForExit()) << reader.output();
    EXPECT_EQ(reader.output().find("focus push button Annuler"), std::string::npos) << reader.output();
}

INSTANTIATE_TEST_SUITE_P(LetGoOrHidden, AccessibleTreeFocusGone, testing::Bool());

// An alert over the screen: the reader reads the alert and its buttons,
// nothing of what lies behind it.
TEST_F(AccessibleTreeTest, AnAlertIsAllTheReaderReachesWhileItShows) {
    if (!windowOpened()) return;
    place<ui::Button>(*controller->view(), {20, 70, 120, 40})->setNormalTitle("Derrière");
    ASSERT_TRUE(windowShown());
    auto alert = std::make_shared<ui::AlertView>("Connexion impossible", "Vérifiez votre réseau.",
                                                 std::weak_ptr<ui::AlertViewDelegate>(), "Fermer");
    alert->show();

    testsupport::AccessibleReader reader(getpid());
    std::optional<std::string> line = reader.waitForLine("{\"nodes\"");
    ASSERT_TRUE(line) << reader.output();
    std::vector<testsupport::AccessibleElement> elements = testsupport::parseAccessibleElements(*line);
    SCOPED_TRACE(describe(elements));
    const testsupport::AccessibleElement* dialog = named(elements, "Connexion impossible");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->role, "alert");
    ASSERT_NE(named(elements, "Fermer"), nullptr);
    EXPECT_EQ(named(elements, "Derrière"), nullptr);
    EXPECT_TRUE(reader.waitForExit()) << reader.output();
}

// The element the keys are on going away (a screen pushed over it): GTK
// never moves its focus by itself to another element, which a reader would
// hear while the keys act on none; the next element heard is the one the
// toolkit gives the focus.
TEST_F(AccessibleTreeTest, TheFocusedElementGoingAwayMovesTheFocusToNoOtherElement) {
    if (!windowOpened()) return;
    ui::View& view = *controller->view();
    view.setBackgroundColor(gfx::Color::white());
    place<ui::Button>(view, {20, 30, 120, 40})->setNormalTitle("Premier");
    auto gone = place<ui::Button>(view, {20, 90, 120, 40});
    gone->setNormalTitle("Envoyer");
    auto next = place<ui::Button>(view, {20, 150, 120, 40});
    next->setNormalTitle("Suivant");
    ASSERT_TRUE(windowShown());
    testsupport::AccessibleReader reader(getpid(), {"--follow", "--timeout", "30"});
    ASSERT_TRUE(reader.waitForLine("{\"nodes\"")) << reader.output();
    ASSERT_TRUE(window->setFocusedView(gone.get()));
    ASSERT_TRUE(reader.waitForLine("focus push button Envoyer")) << reader.output();

    gone->removeFromSuperview();
    host->updateAccessibleTree();
    // A frame after the tree changed: GTK settles its focus in it.
    int frames = host->framesPresented();
    view.setBackgroundColor(gfx::Color::black());
    ASSERT_TRUE(testsupport::runUntil([&] { return host->framesPresented() > frames; }));
    ASSERT_TRUE(window->setFocusedView(next.get()));
    ASSERT_TRUE(reader.waitForLine("focus push button Suivant")) << reader.output();
    EXPECT_EQ(reader.output().find("focus push button Premier"), std::string::npos) << reader.output();
}

}  // namespace
