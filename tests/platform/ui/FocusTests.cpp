// The keyboard focus through the headless host: Tab's reading order over a
// small screen (the bar, the content, the footer), what it passes over, the
// notification, the focused control scrolled into sight, the ring's colour
// and its contrast, and Return and Space pressing what has the focus.
#include <gtest/gtest.h>

#include "platform/core/objects/NotificationCenter.h"
#include "platform/ui/core/Action.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/core/Window.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/testing/HeadlessHost.h"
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

}  // namespace uitest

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
