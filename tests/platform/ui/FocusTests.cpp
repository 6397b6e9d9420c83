// The keyboard focus through the headless host: Tab's reading order over a
// small screen (the bar, the content, the footer), what it passes over, the
// notification, the focused control scrolled into sight, the ring's colour
// and its contrast, and Return and Space pressing what has the focus.
#include <gtest/gtest.h>

#include <functional>

#include "platform/core/objects/NotificationCenter.h"
#include "platform/ui/core/Action.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/core/Accessibility.h"
#include "platform/ui/core/Window.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/controllers/PageViewController.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/testing/HeadlessHost.h"
#include "platform/ui/text/Label.h"
#include "platform/ui/text/TextField.h"
#include "tests/support/RunLoopDrivers.h"

namespace uitest {

class FocusProbe : public core::Object {
    CORE_OBJECT(FocusProbe)
public:
    std::vector<std::string> log;
    void pressed(core::Object*) { log.push_back("pressed"); }
    void tapped(core::Object*) { log.push_back("tapped"); }
};

// Rows of a list for the keys: a journal of what the table tells.
class KeyRows : public core::Object,
                public ui::TableViewDataSource,
                public ui::TableViewDelegate,
                public ui::CollectionViewDataSource,
                public ui::CollectionViewDelegate {
    CORE_OBJECT(KeyRows)
public:
    long rows = 40;
    std::vector<std::string> log;
    long numberOfSectionsInTableView(ui::TableView&) override { return 2; }
    long numberOfRowsInSection(ui::TableView&, long section) override { return section == 0 ? 3 : rows; }
    core::Ref<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& p) override {
        auto cell = table.dequeueReusableCellWithIdentifier("Row", p);
        cell->textLabel()->setText(std::to_string(p.section) + "." + std::to_string(p.row));
        return cell;
    }
    void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& p) override {
        log.push_back("open " + std::to_string(p.section) + "." + std::to_string(p.row));
    }
    void keyboardDidReachLastRow(ui::TableView&, const ui::IndexPath& p) override {
        log.push_back("end " + std::to_string(p.section) + "." + std::to_string(p.row));
    }
    long numberOfItemsInSection(ui::CollectionView&, long) override { return 12; }
    core::Ref<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& view,
                                                             const ui::IndexPath& p) override {
        return view.dequeueReusableCellWithReuseIdentifier("Cell", p);
    }
    void didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& p) override {
        log.push_back("pick " + std::to_string(p.row));
    }
};

// A screen that answers the keys a player does: Space anywhere it shows.
class KeyScreen : public ui::ViewController {
    CORE_OBJECT(KeyScreen)
public:
    std::vector<std::string> log;
    void back(core::Object*) { log.push_back("back:"); }
    bool pressKey(const ui::KeyPress& press) override {
        if (press.key == ui::Key::Space) {
            log.push_back(press.offered ? "space offered" : "space");
            return true;
        }
        return ui::ViewController::pressKey(press);
    }
};

// Pages of a pager: three, by number.
class Pages : public core::Object, public ui::PageViewControllerDataSource, public ui::PageViewControllerDelegate {
    CORE_OBJECT(Pages)
public:
    std::vector<core::Ref<ui::ViewController>> pages{std::make_shared<ui::ViewController>(),
                                                     std::make_shared<ui::ViewController>(),
                                                     std::make_shared<ui::ViewController>()};
    int finished = 0;
    long indexOf(ui::ViewController& page) {
        for (std::size_t i = 0; i < pages.size(); ++i)
            if (pages[i].get() == &page) return static_cast<long>(i);
        return -1;
    }
    core::Ref<ui::ViewController> viewControllerBeforeViewController(ui::PageViewController&,
                                                                     ui::ViewController& page) override {
        long i = indexOf(page);
        return i > 0 ? pages[static_cast<std::size_t>(i - 1)] : nullptr;
    }
    core::Ref<ui::ViewController> viewControllerAfterViewController(ui::PageViewController&,
                                                                    ui::ViewController& page) override {
        long i = indexOf(page);
        return i + 1 < static_cast<long>(pages.size()) ? pages[static_cast<std::size_t>(i + 1)] : nullptr;
    }
    void didFinishAnimating(ui::PageViewController&, bool, const std::vector<core::Ref<ui::ViewController>>&,
                            bool completed) override {
        if (completed) ++finished;
    }
};

}  // namespace uitest

CORE_DEFINE_CLASS(uitest::KeyRows, core::Object)
CORE_DEFINE_CLASS(uitest::Pages, core::Object)
CORE_DEFINE_CLASS(uitest::KeyScreen, ui::ViewController, [](core::ClassBuilder<uitest::KeyScreen>& c) {
    ui::registerAction(c, "back:", &uitest::KeyScreen::back);
})
CORE_DEFINE_CLASS(uitest::FocusProbe, core::Object, [](core::ClassBuilder<uitest::FocusProbe>& c) {
    ui::registerAction(c, "pressed:", &uitest::FocusProbe::pressed);
    ui::registerAction(c, "tapped:", &uitest::FocusProbe::tapped);
})

namespace {

class FocusTest : public ::testing::Test {
protected:
    void SetUp() override {
        content = std::make_shared<ui::ViewController>();
        navigation = std::make_shared<ui::NavigationController>(content);
        window = host.makeWindow(navigation);
        probe = std::make_shared<uitest::FocusProbe>();
        focusMoves = core::NotificationCenter::defaultCenter().addObserver(
            ui::WindowFocusedViewDidChangeNotification, nullptr, [this](const core::Notification& n) {
                EXPECT_EQ(n.object, window.get());
                ++moves;
            });
    }
    void TearDown() override { core::NotificationCenter::defaultCenter().removeObserver(focusMoves); }

    core::Ref<ui::Button> addButton(ui::View& parent, const std::string& title, gfx::Rect frame) {
        auto button = std::make_shared<ui::Button>(frame);
        button->setNormalTitle(title);
        button->addTarget(probe, "pressed:", ui::ControlEventTouchUpInside);
        parent.addSubview(button);
        return button;
    }

    ui::HeadlessHost host;
    core::Ref<ui::ViewController> content;
    core::Ref<ui::NavigationController> navigation;
    core::Ref<ui::Window> window;
    core::Ref<uitest::FocusProbe> probe;
    core::NotificationCenter::Token focusMoves;
    int moves = 0;
};

TEST_F(FocusTest, TabGoesRoundTheBarTheContentAndTheFooterInReadingOrder) {
    auto item = ui::BarButtonItem::withTitle("Partager", ui::BarButtonItemStyle::Plain, probe, "pressed:");
    content->navigationItem()->setRightBarButtonItem(item);
    ui::View& page = *content->view();
    // The footer is added first: the tree's order is not the reading order.
    auto footer = std::make_shared<ui::View>(gfx::Rect{0, 560, 375, 60});
    page.addSubview(footer);
    auto play = addButton(*footer, "Lecture", {10, 10, 80, 40});
    auto right = addButton(page, "Droite", {200, 100, 120, 40});
    auto left = addButton(page, "Gauche", {20, 100.4, 120, 40});
    auto field = std::make_shared<ui::TextField>(gfx::Rect{20, 160, 300, 30});
    page.addSubview(field);
    auto disabled = addButton(page, "Éteint", {20, 200, 100, 40});
    disabled->setEnabled(false);
    auto hidden = addButton(page, "Caché", {20, 250, 100, 40});
    hidden->setHidden(true);
    auto covered = addButton(page, "Couvert", {20, 300, 100, 40});
    page.addSubview(std::make_shared<ui::View>(gfx::Rect{0, 290, 375, 60}));
    auto picture = std::make_shared<ui::View>(gfx::Rect{20, 400, 100, 100});
    picture->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(probe, "tapped:"));
    page.addSubview(picture);
    host.layout();

    ui::View* share = item->view().get();
    std::vector<ui::View*> order = {share, left.get(), right.get(), field.get(), picture.get(), play.get()};
    EXPECT_EQ(window->focusStopsInReadingOrder(), order);
    for (std::size_t step = 0; step <= order.size(); ++step) {
        ASSERT_TRUE(host.press(ui::Key::Tab));
        EXPECT_EQ(window->focusedView(), order[step % order.size()]) << "Tab " << step + 1;
    }
    EXPECT_EQ(moves, static_cast<int>(order.size()) + 1);
    for (std::size_t step = 0; step < order.size(); ++step) {
        ASSERT_TRUE(host.press(ui::Key::BackTab));
        EXPECT_EQ(window->focusedView(), order[(2 * order.size() - step - 1) % order.size()]) << "Shift+Tab";
    }
    EXPECT_TRUE(share->isFocused());
    // A text input focused is the one editing.
    EXPECT_TRUE(window->setFocusedView(field.get()));
    EXPECT_EQ(window->firstResponder(), field.get());
    host.typeText("a b");
    EXPECT_EQ(field->text(), "a b");
    // What cannot take the focus does not.
    EXPECT_FALSE(window->setFocusedView(disabled.get()));
    EXPECT_EQ(window->focusedView(), field.get());
    // A touch elsewhere takes the focus away.
    host.tap(*footer);
    EXPECT_EQ(window->focusedView(), nullptr);
}

// A field that opens a screen rather than edit (a menu's search field): its
// delegate answers no and opens the screen.
class OpensInsteadOfEditing : public ui::TextFieldDelegate {
public:
    int opened = 0;
    bool shouldBeginEditing(ui::TextField&) override {
        ++opened;
        return false;
    }
};

// Tab reaches a text field without beginning its editing: the keys that
// edit begin it, and a field that opens a screen opens it only when the
// person presses it, never as Tab passes over it.
TEST_F(FocusTest, TabFocusesATextFieldWithoutEditingAndTheKeysThatEditBeginIt) {
    auto field = std::make_shared<ui::TextField>(gfx::Rect{20, 100, 300, 30});
    auto search = std::make_shared<ui::TextField>(gfx::Rect{20, 150, 300, 30});
    auto opens = std::make_shared<OpensInsteadOfEditing>();
    search->setDelegate(opens);
    content->view()->addSubview(field);
    content->view()->addSubview(search);
    auto after = addButton(*content->view(), "Après", {20, 200, 120, 40});
    host.layout();

    // Tab goes round both fields and on to the button: nothing edits, nothing opens.
    ASSERT_TRUE(host.press(ui::Key::Tab));
    EXPECT_EQ(window->focusedView(), field.get());
    EXPECT_FALSE(field->isEditing());
    ASSERT_TRUE(host.press(ui::Key::Tab));
    EXPECT_EQ(window->focusedView(), search.get());
    ASSERT_TRUE(host.press(ui::Key::Tab));
    EXPECT_EQ(window->focusedView(), after.get());
    EXPECT_EQ(opens->opened, 0);

    struct Case {
        const char* what;
        std::function<void()> keys;
        const char* before;
        const char* after;  // the field's text
    };
    const Case cases[] = {
        {"a typed character", [&] { host.typeText("a"); }, "", "a"},
        {"Return", [&] { host.press(ui::Key::Return); }, "", ""},
        {"Space", [&] { host.press(ui::Key::Space); }, "", ""},
        {"Backspace", [&] { host.press(ui::Key::Backspace); }, "xy", "x"},
    };
    for (const Case& c : cases) {
        window->endEditing(true);
        field->setText(c.before);
        ASSERT_TRUE(window->setFocusedView(nullptr));
        ASSERT_TRUE(host.press(ui::Key::Tab));
        ASSERT_EQ(window->focusedView(), field.get()) << c.what;
        ASSERT_FALSE(field->isEditing()) << c.what;
        c.keys();
        EXPECT_TRUE(field->isEditing()) << c.what;
        EXPECT_EQ(window->firstResponder(), field.get()) << c.what;
        EXPECT_EQ(field->text(), c.after) << c.what;
    }
    // Once editing, Tab leaves the field editing nothing and goes on.
    ASSERT_TRUE(host.press(ui::Key::Tab));
    EXPECT_EQ(window->focusedView(), search.get());
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(opens->opened, 0);
    // The field that opens a screen: Return opens it, and so does typing;
    // the field never edits.
    ASSERT_TRUE(host.press(ui::Key::Return));
    EXPECT_EQ(opens->opened, 1);
    host.typeText("b");
    EXPECT_EQ(opens->opened, 2);
    EXPECT_FALSE(search->isEditing());
    EXPECT_EQ(search->text(), "");
}

TEST_F(FocusTest, ReturnAndSpacePressTheFocusedControlAndTheViewATapOpens) {
    auto button = addButton(*content->view(), "Ouvrir", {20, 100, 120, 40});
    auto picture = std::make_shared<ui::View>(gfx::Rect{20, 200, 100, 100});
    auto tap = std::make_shared<ui::TapGestureRecognizer>(probe, "tapped:");
    picture->addGestureRecognizer(tap);
    content->view()->addSubview(picture);
    ASSERT_TRUE(window->setFocusedView(button.get()));
    EXPECT_TRUE(host.press(ui::Key::Return));
    EXPECT_TRUE(host.press(ui::Key::Space));
    ASSERT_TRUE(window->setFocusedView(picture.get()));
    EXPECT_TRUE(host.press(ui::Key::Return));
    EXPECT_EQ(probe->log, (std::vector<std::string>{"pressed", "pressed", "tapped"}));
    // A disabled recogniser opens nothing, and its view takes no focus.
    tap->setEnabled(false);
    EXPECT_FALSE(picture->canBecomeFocused());
    EXPECT_EQ(window->focusedView(), nullptr);
}

// A control covered since it took the focus (a screen pushed over it that
// keeps it beneath) takes no key: Space and Return go to what shows, and
// Tab starts from the first control a person sees.
TEST_F(FocusTest, AControlCoveredSinceItTookTheFocusTakesNoKey) {
    auto hidden = addButton(*content->view(), "Dessous", {20, 100, 120, 40});
    host.layout();
    ASSERT_TRUE(window->setFocusedView(hidden.get()));
    auto cover = std::make_shared<ui::View>(content->view()->bounds());
    content->view()->addSubview(cover);
    auto shown = addButton(*cover, "Dessus", {20, 300, 120, 40});
    host.layout();
    host.press(ui::Key::Space);
    host.press(ui::Key::Return);
    EXPECT_TRUE(probe->log.empty());
    EXPECT_NE(window->focusedView(), hidden.get());
    ASSERT_TRUE(host.press(ui::Key::Tab));
    ASSERT_NE(window->focusedView(), nullptr);
    EXPECT_FALSE(window->focusedView()->isDescendantOfView(hidden.get()));
}

// A side panel slid under the screen beside it (a menu closed) is out of a
// person's reach: Tab never stops in it, and a screen reader finds neither
// its field nor its button (nothing of it to take the focus, nothing to
// hear); slid aside, its controls are the first stops and are read.
TEST_F(FocusTest, APanelSlidUnderTheScreenIsNeitherReachedNorRead) {
    ui::View& root = *content->view();
    auto panel = std::make_shared<ui::View>(gfx::Rect{0, 0, 200, root.bounds().height()});
    panel->setBackgroundColor(gfx::Color::white());
    root.addSubview(panel);
    auto field = std::make_shared<ui::TextField>(gfx::Rect{10, 80, 180, 30});
    field->setPlaceholder("Rechercher");
    panel->addSubview(field);
    auto profile = addButton(*panel, "Profil", {10, 120, 180, 40});
    auto front = std::make_shared<ui::View>(root.bounds());
    front->setBackgroundColor(gfx::Color::black());
    root.addSubview(front);
    addButton(*front, "Lire", {20, 300, 120, 40});

    auto stopsAndTree = [&] {
        std::vector<const ui::View*> stops;
        for (int i = 0; i < 4; ++i) {
            host.press(ui::Key::Tab);
            stops.push_back(window->focusedView());
        }
        window->setFocusedView(nullptr);
        window->layoutPass();
        return std::pair{stops, ui::accessibilityTree(*window)};
    };
    auto inPanel = [&](const ui::View* view) { return view != nullptr && view->isDescendantOfView(panel.get()); };
    auto read = [](const ui::AccessibilityNode& tree, const std::string& name) {
        return tree.find([&](const ui::AccessibilityNode& n) { return n.name == name; });
    };

    host.layout();
    auto [closedStops, closed] = stopsAndTree();
    for (const ui::View* stop : closedStops) EXPECT_FALSE(inPanel(stop));
    EXPECT_EQ(read(closed, "Rechercher"), nullptr) << closed.describe();
    EXPECT_EQ(read(closed, "Profil"), nullptr) << closed.describe();
    ASSERT_NE(read(closed, "Lire"), nullptr) << closed.describe();
    EXPECT_TRUE(read(closed, "Lire")->has(ui::AccessibilityStateFocusable));

    front->setFrame(front->frame().offset(200, 0));
    host.layout();
    auto [openStops, open] = stopsAndTree();
    EXPECT_TRUE(std::find(openStops.begin(), openStops.end(), profile.get()) != openStops.end());
    ASSERT_NE(read(open, "Rechercher"), nullptr) << open.describe();
    EXPECT_TRUE(read(open, "Rechercher")->has(ui::AccessibilityStateFocusable));
    ASSERT_NE(read(open, "Profil"), nullptr) << open.describe();
    EXPECT_TRUE(read(open, "Profil")->has(ui::AccessibilityStateFocusable));
}

// A view a tap opens is a button to a screen reader, named by the texts it
// holds, so that the focus the keys put on it is on something a reader can
// say (never on the window's bare drawing); a press acts as the tap.
TEST_F(FocusTest, AViewATapOpensIsReadAsAButtonNamedByItsTexts) {
    auto strip = std::make_shared<ui::View>(gfx::Rect{0, 100, 375, 45});
    strip->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(probe, "tapped:"));
    auto title = std::make_shared<ui::Label>(gfx::Rect{70, 0, 290, 45});
    title->setText("Toutes les émissions");
    strip->addSubview(title);
    content->view()->addSubview(strip);
    host.layout();
    ASSERT_TRUE(window->setFocusedView(strip.get()));
    window->layoutPass();
    ui::AccessibilityNode tree = ui::accessibilityTree(*window);
    const ui::AccessibilityNode* read =
        tree.find([&](const ui::AccessibilityNode& node) { return node.view == strip.get(); });
    ASSERT_NE(read, nullptr) << tree.describe();
    EXPECT_EQ(read->role, ui::AccessibilityRole::Button);
    EXPECT_EQ(read->name, "Toutes les émissions");
    EXPECT_TRUE(read->has(ui::AccessibilityStateFocused));
    EXPECT_TRUE(ui::accessibilityActivate(*window, *read));
    EXPECT_EQ(probe->log, std::vector<std::string>{"tapped"});
}

TEST_F(FocusTest, TheFocusedControlIsScrolledIntoSightAndLeavingTheWindowDropsTheFocus) {
    auto scroll = std::make_shared<ui::ScrollView>(content->view()->bounds());
    scroll->setContentSize({375, 2000});
    content->view()->addSubview(scroll);
    auto top = addButton(*scroll, "Haut", {20, 120, 100, 40});
    auto far = addButton(*scroll, "Loin", {20, 1500, 100, 40});
    host.layout();
    EXPECT_EQ(window->focusStopsInReadingOrder(), (std::vector<ui::View*>{top.get(), far.get()}));
    host.press(ui::Key::Tab);
    host.press(ui::Key::Tab);
    ASSERT_EQ(window->focusedView(), far.get());
    gfx::Rect shown = far->visibleRectInWindow();
    EXPECT_EQ(shown.size.height, 40) << "the button shows whole";
    // Shift+Tab goes back up, and scrolls back.
    host.press(ui::Key::BackTab);
    EXPECT_EQ(top->visibleRectInWindow().size.height, 40);

    int before = moves;
    top->removeFromSuperview();
    EXPECT_EQ(window->focusedView(), nullptr);
    EXPECT_TRUE(testsupport::runUntil([&] { return moves > before; }));
}

TEST_F(FocusTest, AListIsOneStopWhoseRowsTheKeysMoveOpenAndPage) {
    auto rows = std::make_shared<uitest::KeyRows>();
    auto table = std::make_shared<ui::TableView>(gfx::Rect{0, 64, 375, 500});
    table->registerClass(&ui::TableViewCell::staticClass(), "Row");
    table->setDataSource(rows);
    table->setDelegate(rows);
    content->view()->addSubview(table);
    auto after = addButton(*content->view(), "Après", {20, 600, 100, 40});
    host.layout();
    auto row = [&] {
        auto* cell = dynamic_cast<ui::TableViewCell*>(window->focusedView());
        if (cell == nullptr) return std::string("none");
        auto path = table->indexPathForCell(*cell);
        return path ? std::to_string(path->section) + "." + std::to_string(path->row) : std::string("?");
    };
    // Tab: the first row shown, then out of the list.
    host.press(ui::Key::Tab);
    EXPECT_EQ(row(), "0.0");
    host.press(ui::Key::Tab);
    EXPECT_EQ(window->focusedView(), after.get());
    host.press(ui::Key::BackTab);
    EXPECT_EQ(row(), "0.0") << "back into the list at its row";
    // Down crosses into the next section; Up comes back.
    for (int i = 0; i < 4; ++i) host.press(ui::Key::Down);
    EXPECT_EQ(row(), "1.1");
    host.press(ui::Key::Up);
    EXPECT_EQ(row(), "1.0");
    // A screenful on, the row still shown and focused.
    host.press(ui::Key::PageDown);
    std::string paged = row();
    EXPECT_NE(paged, "1.0");
    EXPECT_GT(table->contentOffset().y, 300);
    EXPECT_FALSE(window->focusedView()->visibleRectInWindow().isEmpty());
    // End: the last row, which tells the delegate the list's end is reached.
    host.press(ui::Key::End);
    EXPECT_EQ(row(), "1.39");
    EXPECT_EQ(rows->log.back(), "end 1.39");
    host.press(ui::Key::Home);
    EXPECT_EQ(row(), "0.0");
    EXPECT_EQ(table->contentOffset().y, 0);
    // Return and Space open the row as a tap does.
    host.press(ui::Key::Down);
    host.press(ui::Key::Return);
    host.press(ui::Key::Space);
    EXPECT_EQ(rows->log.back(), "open 0.1");
    EXPECT_EQ(std::count(rows->log.begin(), rows->log.end(), "open 0.1"), 2);
    // Nothing focused: Space and Page Down scroll it.
    window->setFocusedView(nullptr);
    double top = table->contentOffset().y;
    EXPECT_TRUE(host.press(ui::Key::PageDown));
    EXPECT_GT(table->contentOffset().y, top);
}

TEST_F(FocusTest, AGridMovesAcrossAndDownAndASliderTakesTheArrows) {
    auto rows = std::make_shared<uitest::KeyRows>();
    auto grid = std::make_shared<ui::CollectionView>(gfx::Rect{0, 64, 375, 300},
                                                     std::make_shared<ui::CollectionViewFlowLayout>());
    grid->collectionViewLayout()->setItemSize({100, 100});
    grid->registerClass(&ui::CollectionViewCell::staticClass(), "Cell");
    grid->setDataSource(rows);
    grid->setDelegate(rows);
    content->view()->addSubview(grid);
    auto slider = std::make_shared<ui::Slider>(gfx::Rect{20, 400, 300, 30});
    slider->setMaximumValue(100);
    int changes = 0;
    slider->addHandler(ui::ControlEventValueChanged, [&](ui::Control&) { ++changes; });
    content->view()->addSubview(slider);
    host.layout();
    auto item = [&]() -> long {
        for (long i = 0; i < 12; ++i)
            if (grid->cellForItemAtIndexPath({0, i}).get() == window->focusedView()) return i;
        return -1;
    };
    host.press(ui::Key::Tab);
    ASSERT_EQ(item(), 0);
    host.press(ui::Key::Right);
    EXPECT_EQ(item(), 1);
    host.press(ui::Key::Down);
    long below = item();
    EXPECT_GT(below, 1) << "the item under it";
    EXPECT_EQ(grid->frameForItemAtIndexPath({0, below}).midX(), grid->frameForItemAtIndexPath({0, 1}).midX());
    host.press(ui::Key::Left);
    EXPECT_EQ(item(), below - 1);
    host.press(ui::Key::Return);
    EXPECT_EQ(rows->log.back(), "pick " + std::to_string(below - 1));

    ASSERT_TRUE(window->setFocusedView(slider.get()));
    host.press(ui::Key::Right);
    host.press(ui::Key::Up);
    EXPECT_DOUBLE_EQ(slider->value(), 10);
    host.press(ui::Key::End);
    EXPECT_DOUBLE_EQ(slider->value(), 100);
    host.press(ui::Key::Space);  // presses nothing
    EXPECT_DOUBLE_EQ(slider->value(), 100);
    EXPECT_EQ(changes, 3);
}

TEST_F(FocusTest, LeavingKeysGoBackOneScreenDismissAndLeaveTextFieldsAlone) {
    auto second = std::make_shared<uitest::KeyScreen>();
    navigation->pushViewController(second, false);
    auto field = std::make_shared<ui::TextField>(gfx::Rect{20, 100, 300, 30});
    second->view()->addSubview(field);
    host.layout();
    // Backspace in a text field deletes; Escape there is not a way back.
    ASSERT_TRUE(window->setFocusedView(field.get()));
    host.typeText("ab");
    host.press(ui::Key::Backspace);
    EXPECT_EQ(field->text(), "a");
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
    // Outside it, Backspace, Escape and Alt+Left go back as the screen's back button does.
    window->setFocusedView(nullptr);
    window->endEditing(true);
    for (auto press : {ui::KeyPress{ui::Key::Backspace}, ui::KeyPress{ui::Key::Escape},
                       ui::KeyPress{ui::Key::Left, ui::KeyModifierAlt}})
        EXPECT_TRUE(window->sendKey(press));
    EXPECT_EQ(second->log, (std::vector<std::string>{"back:", "back:", "back:"}));
    // A screen without its own back action is popped.
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    host.finishAnimations();
    EXPECT_TRUE(host.press(ui::Key::Escape));
    host.finishAnimations();
    EXPECT_EQ(navigation->topViewController(), second.get());
    // Pressed while a screen slides in, the way back is taken once it is
    // in place, once however often it was pressed meanwhile.
    navigation->pushViewController(std::make_shared<ui::ViewController>(), true);
    ASSERT_TRUE(navigation->isTransitioning());
    EXPECT_TRUE(host.press(ui::Key::Escape));
    EXPECT_TRUE(host.press(ui::Key::Escape));
    host.finishAnimations();
    host.finishAnimations();
    EXPECT_EQ(navigation->topViewController(), second.get());
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
    // Space reaches the screen shown, with nothing focused.
    EXPECT_TRUE(host.press(ui::Key::Space));
    EXPECT_EQ(second->log.back(), "space offered");
    // A screen presented over it is dismissed.
    auto sheet = std::make_shared<ui::ViewController>();
    navigation->presentViewController(sheet, false);
    host.finishAnimations();
    ASSERT_EQ(navigation->presentedViewController(), sheet.get());
    EXPECT_TRUE(host.press(ui::Key::Escape));
    host.finishAnimations();
    EXPECT_EQ(navigation->presentedViewController(), nullptr);
    // At the root nothing is left to leave: the key is not taken.
    navigation->popToRootViewController(false);
    host.finishAnimations();
    EXPECT_FALSE(host.press(ui::Key::Escape));
}

TEST_F(FocusTest, APagerTurnsWithLeftAndRightAsASwipeDoes) {
    auto pages = std::make_shared<uitest::Pages>();
    auto pager = std::make_shared<ui::PageViewController>();
    pager->setDataSource(pages);
    pager->setDelegate(pages);
    pager->setViewControllers({pages->pages[0]}, ui::PageViewControllerNavigationDirection::Forward, false);
    window->setRootViewController(pager);
    host.layout();
    EXPECT_TRUE(host.press(ui::Key::Right));
    host.finishAnimations();
    EXPECT_EQ(pager->viewControllers().front(), pages->pages[1]);
    host.press(ui::Key::Right);
    host.press(ui::Key::Right);  // the last page: nothing after it
    host.finishAnimations();
    EXPECT_EQ(pager->viewControllers().front(), pages->pages[2]);
    host.press(ui::Key::Left);
    host.finishAnimations();
    EXPECT_EQ(pager->viewControllers().front(), pages->pages[1]);
    EXPECT_EQ(pages->finished, 3);
}

struct RingCase {
    const char* name;
    gfx::Color around;
};

class FocusRingColorTest : public ::testing::TestWithParam<RingCase> {};

TEST_P(FocusRingColorTest, ReadsAtLeastThreeToOneAgainstWhatSurroundsIt) {
    gfx::Color accent = ui::Host::defaultAccentColor();
    gfx::Color ring = ui::focusRingColor(accent, GetParam().around);
    EXPECT_GE(gfx::Color::contrastRatio(ring, GetParam().around), ui::FocusRingContrast);
    if (gfx::Color::contrastRatio(accent, GetParam().around) >= ui::FocusRingContrast) {
        EXPECT_EQ(ring, accent);
    }
}

INSTANTIATE_TEST_SUITE_P(Grounds, FocusRingColorTest,
                         ::testing::Values(RingCase{"black", gfx::Color::black()},
                                           RingCase{"white", gfx::Color::white()},
                                           RingCase{"accent", ui::Host::defaultAccentColor()},
                                           RingCase{"midGrey", gfx::Color::colorWithWhite(0.45)},
                                           RingCase{"radioRed", gfx::Color::fromRGB255(0xE2, 0x00, 0x1A)}),
                         [](const ::testing::TestParamInfo<RingCase>& param) { return std::string(param.param.name); });

TEST_F(FocusTest, TheRingIsDrawnAroundTheFocusedViewInTheColourThatReads) {
    content->view()->setBackgroundColor(gfx::Color::white());
    auto button = addButton(*content->view(), "Ouvrir", {100, 200, 120, 40});
    gfx::Point outside{button->frame().minX() - 2, button->frame().midY()};  // in the content view
    gfx::Point inWindow = content->view()->convertPointToView(outside, nullptr);
    auto colorAt = [](const gfx::ImagePtr& image, gfx::Point p) {
        return image->pixelColor(static_cast<int>(p.x * image->scale()), static_cast<int>(p.y * image->scale()));
    };
    auto before = host.snapshot();
    ASSERT_TRUE(window->setFocusedView(button.get()));
    auto after = host.snapshot();
    gfx::Color expected = ui::focusRingColor(ui::Host::defaultAccentColor(), gfx::Color::white());
    gfx::Color drawn = colorAt(after, inWindow);
    EXPECT_NEAR(drawn.red, expected.red, 0.05);
    EXPECT_NEAR(drawn.green, expected.green, 0.05);
    EXPECT_NEAR(drawn.blue, expected.blue, 0.05);
    EXPECT_EQ(colorAt(before, inWindow), gfx::Color::white());
}

}  // namespace
