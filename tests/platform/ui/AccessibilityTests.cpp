// What a screen reader is told of a window (ui::accessibilityTree): the
// toolkit's views say their roles, names, values and states themselves, a
// screen names what the toolkit cannot guess, and the tree follows the
// screen (what shows, what is in front, the focus) and says when it changed.
#include <gtest/gtest.h>

#include "platform/core/objects/NotificationCenter.h"
#include "platform/gfx/Image.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/core/Accessibility.h"
#include "platform/ui/core/Window.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/sheets/AlertView.h"
#include "platform/ui/testing/HeadlessHost.h"
#include "platform/ui/text/Label.h"
#include "platform/ui/text/TextField.h"
#include "tests/support/RunLoopDrivers.h"

namespace {

template <typename T>
core::Ref<T> place(ui::View& parent, gfx::Rect frame) {
    auto view = std::make_shared<T>(frame);
    parent.addSubview(view);
    return view;
}

core::Ref<ui::Label> label(ui::View& parent, gfx::Rect frame, std::string text) {
    auto view = place<ui::Label>(parent, frame);
    view->setText(std::move(text));
    return view;
}

class AccessibilityTest : public testing::Test {
protected:
    ui::HeadlessHost host;
    core::Ref<ui::ViewController> controller = std::make_shared<ui::ViewController>();
    core::Ref<ui::Window> window;

    ui::View& root() {
        if (!window) window = host.makeWindow(controller);
        return *controller->view();
    }
    ui::AccessibilityNode tree() {
        window->layoutPass();
        return ui::accessibilityTree(*window);
    }
};

// Every kind of control says its role, its name (its text, the text beside
// it, its placeholder, or the name the screen gave a picture) and its
// states; a password's characters are never told; an unnamed picture is
// decoration; a segmented control's segments are tabs.
TEST_F(AccessibilityTest, ControlsSayTheirRolesNamesValuesAndStates) {
    ui::View& view = root();
    label(view, {20, 20, 200, 20}, "À la une");
    auto send = place<ui::Button>(view, {20, 50, 100, 30});
    send->setTitle("Envoyer", ui::ControlStateNormal);
    send->setEnabled(false);
    auto play = place<ui::Button>(view, {140, 50, 30, 30});
    play->setAccessibilityLabel("Lecture");
    label(view, {20, 90, 150, 30}, "Notifications");
    auto toggle = place<ui::Switch>(view, {200, 90, 51, 31});
    toggle->setOn(true);
    label(view, {20, 130, 80, 30}, "Volume");
    auto volume = place<ui::Slider>(view, {110, 130, 200, 30});
    volume->setValue(0.25);
    auto email = place<ui::TextField>(view, {20, 170, 300, 30});
    email->setPlaceholder("Adresse e-mail");
    email->setText("lea@exemple.fr");
    auto password = place<ui::TextField>(view, {20, 210, 300, 30});
    password->setPlaceholder("Mot de passe");
    password->setSecureTextEntry(true);
    password->setText("sécret");
    place<ui::ImageView>(view, {20, 250, 40, 40});  // decoration
    place<ui::ImageView>(view, {80, 250, 40, 40})->setAccessibilityLabel("Logo de la radio");
    auto tabs = std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"Actu", "Sport"});
    tabs->setFrame({20, 300, 200, 30});
    tabs->setSelectedSegmentIndex(1);
    view.addSubview(tabs);
    // Play and stop: a toggle, pressed while it plays (added last, read
    // where it shows).
    auto playing = place<ui::Button>(view, {240, 50, 30, 30});
    playing->setImage(gfx::Image::blank(10, 10), ui::ControlStateNormal);
    playing->setImage(gfx::Image::blank(10, 10), ui::ControlStateSelected);
    playing->setAccessibilityLabel("Direct");
    playing->setSelected(true);
    auto hidden = place<ui::Button>(view, {20, 340, 100, 30});
    hidden->setTitle("Caché", ui::ControlStateNormal);
    hidden->setHidden(true);

    EXPECT_EQ(tree().describe(),
              "none \"\"\n"
              "  label \"À la une\" [À la une]\n"
              "  button \"Envoyer\" {disabled focusable}\n"
              "  button \"Lecture\" {focusable}\n"
              "  toggle button \"Direct\" {checked focusable}\n"
              "  label \"Notifications\" [Notifications]\n"
              "  switch \"Notifications\" {checked focusable}\n"
              "  label \"Volume\" [Volume]\n"
              "  slider \"Volume\" [25 %] {focusable}\n"
              "  text field \"Adresse e-mail\" [lea@exemple.fr] {focusable}\n"
              "  password field \"Mot de passe\" [••••••] {focusable}\n"
              "  image \"Logo de la radio\"\n"
              "  tab list \"\" {focusable}\n"
              "    tab \"Actu\" {focusable}\n"
              "    tab \"Sport\" {selected focusable}\n");
    ui::AccessibilityNode shown = tree();  // kept: the node found lives in it
    const ui::AccessibilityNode* slider =
        shown.find([](const ui::AccessibilityNode& n) { return n.role == ui::AccessibilityRole::Slider; });
    ASSERT_NE(slider, nullptr);
    EXPECT_DOUBLE_EQ(slider->current, 0.25);
    EXPECT_EQ(slider->frame, (gfx::Rect{110, 130, 200, 30}));
}

// A row is one element named by its texts (or by the summary its screen
// gives); the button in it stays an element of its own; what is scrolled
// out of sight is no element.
TEST_F(AccessibilityTest, RowsAreNamedByTheirTextsAndKeepTheirControls) {
    ui::View& view = root();
    auto row = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, "row");
    row->setFrame({0, 0, 375, 60});
    row->textLabel()->setText("Le journal de 8 h");
    row->detailTextLabel()->setText("12 min");
    auto share = place<ui::Button>(*row->contentView(), {320, 10, 40, 40});
    share->setAccessibilityLabel("Partager");
    view.addSubview(row);
    auto summarised = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "row");
    summarised->setFrame({0, 60, 375, 60});
    summarised->textLabel()->setText("8:00");
    summarised->setAccessibilityLabel("Journal, de 8 h à 8 h 15");
    summarised->setSelected(true);
    view.addSubview(summarised);
    auto away = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "row");
    away->setFrame({0, 700, 375, 60});  // below the screen
    away->textLabel()->setText("Plus bas");
    view.addSubview(away);

    EXPECT_EQ(tree().describe(),
              "none \"\"\n"
              "  list item \"Le journal de 8 h, 12 min\" {focusable}\n"
              "    button \"Partager\" {focusable}\n"
              "  list item \"Journal, de 8 h à 8 h 15\" {selected focusable}\n");
}

// The tree is read in the order the keys go round the screen (lines top to
// bottom, each left to right), whatever the order the views were added in:
// a list's rows made from the bottom up with its header added last, two
// buttons of a bar added right to left; what a view holds stays together.
TEST_F(AccessibilityTest, TheTreeIsReadInTheOrderTheScreenShowsIt) {
    ui::View& view = root();
    auto bar = place<ui::View>(view, {0, 0, 375, 44});
    place<ui::Button>(*bar, {330, 0, 44, 44})->setAccessibilityLabel("Profil");
    place<ui::Button>(*bar, {280, 0, 44, 44})->setAccessibilityLabel("Rechercher");
    place<ui::Button>(*bar, {0, 0, 44, 44})->setAccessibilityLabel("Menu");
    auto list = place<ui::View>(view, {0, 44, 375, 400});
    for (int i = 3; i >= 1; --i) {
        auto row = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "row");
        row->setFrame({0, 100.0 + 60 * i, 375, 60});
        row->textLabel()->setText("Ligne " + std::to_string(i));
        list->addSubview(row);
    }
    auto header = place<ui::View>(*list, {0, 0, 375, 100});
    place<ui::Button>(*header, {20, 20, 200, 40})->setAccessibilityLabel("À la une");
    label(*header, {20, 60, 200, 20}, "Il y a 3 heures");

    EXPECT_EQ(tree().describe(),
              "none \"\"\n"
              "  button \"Menu\" {focusable}\n"
              "  button \"Rechercher\" {focusable}\n"
              "  button \"Profil\" {focusable}\n"
              "  button \"À la une\" {focusable}\n"
              "  label \"Il y a 3 heures\" [Il y a 3 heures]\n"
              "  list item \"Ligne 1\" {focusable}\n"
              "  list item \"Ligne 2\" {focusable}\n"
              "  list item \"Ligne 3\" {focusable}\n");
}

// A navigation bar's title is a heading; an alert in front is all a reader
// reaches (an alert named by its title, its message as its value, its
// buttons), and the window says its tree changed once for the turn in which
// it came.
TEST_F(AccessibilityTest, AnAlertInFrontIsAllThatIsReadAndTheChangeIsTold) {
    auto screen = std::make_shared<ui::ViewController>();
    screen->navigationItem()->setTitle("Direct");
    auto navigation = std::make_shared<ui::NavigationController>(screen);
    window = host.makeWindow(navigation);
    testsupport::drainMainLoop();
    ui::AccessibilityNode shown = tree();  // kept: the node found lives in it
    const ui::AccessibilityNode* heading =
        shown.find([](const ui::AccessibilityNode& n) { return n.role == ui::AccessibilityRole::Heading; });
    ASSERT_NE(heading, nullptr) << shown.describe();
    EXPECT_EQ(heading->name, "Direct");

    int told = 0;
    auto token = core::NotificationCenter::defaultCenter().addObserver(
        ui::AccessibilityTreeDidChangeNotification, window.get(), [&](const core::Notification&) { ++told; });
    auto alert = std::make_shared<ui::AlertView>("Lecture impossible", "Le flux ne répond pas.",
                                                 std::weak_ptr<ui::AlertViewDelegate>(), "Fermer",
                                                 std::vector<std::string>{"Réessayer"});
    alert->show();
    testsupport::drainMainLoop();
    core::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_GE(told, 1);
    EXPECT_EQ(tree().describe(),
              "none \"\"\n"
              "  alert \"Lecture impossible\" [Le flux ne répond pas.]\n"
              "    label \"Lecture impossible\" [Lecture impossible]\n"
              "    label \"Le flux ne répond pas.\" [Le flux ne répond pas.]\n"
              "    button \"Fermer\" {focusable}\n"
              "    button \"Réessayer\" {focused focusable}\n");
}

// The focused element says so; a reader's press runs the control's action
// as a tap does, and picks a tab.
TEST_F(AccessibilityTest, FocusIsToldAndAPressActsAsATap) {
    ui::View& view = root();
    auto field = place<ui::TextField>(view, {20, 20, 300, 30});
    field->setPlaceholder("Rechercher");
    auto button = place<ui::Button>(view, {20, 60, 100, 30});
    button->setTitle("Envoyer", ui::ControlStateNormal);
    int pressed = 0;
    button->addHandler(ui::ControlEventTouchUpInside, [&](ui::Control&) { ++pressed; });
    auto tabs = std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"Actu", "Sport"});
    tabs->setFrame({20, 100, 200, 30});
    view.addSubview(tabs);
    ASSERT_TRUE(field->becomeFirstResponder());

    ui::AccessibilityNode now = tree();
    auto named = [&](const std::string& name) {
        return now.find([&](const ui::AccessibilityNode& n) { return n.name == name; });
    };
    ASSERT_NE(named("Rechercher"), nullptr);
    EXPECT_TRUE(named("Rechercher")->has(ui::AccessibilityStateFocused));
    EXPECT_FALSE(named("Envoyer")->has(ui::AccessibilityStateFocused));
    EXPECT_TRUE(ui::accessibilityActivate(*window, *named("Envoyer")));
    EXPECT_EQ(pressed, 1);
    EXPECT_TRUE(ui::accessibilityActivate(*window, *named("Sport")));
    EXPECT_EQ(tabs->selectedSegmentIndex(), 1);
    // A label has no action.
    label(view, {20, 140, 200, 20}, "Texte");
    now = tree();
    EXPECT_FALSE(ui::accessibilityActivate(*window, *named("Texte")));
}

}  // namespace
