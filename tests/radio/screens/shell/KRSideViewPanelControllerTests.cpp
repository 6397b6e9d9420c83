// The side panel in the headless host: each choice's centre, the remembered
// choice, the footer tap bringing home back, each video channel's screen
// with the menu button, the drawer's button, tap and pan (never a slider's
// drag), and a swipe on the home's cover that opens the menu only.
#include <gtest/gtest.h>

#include "platform/ui/core/Accessibility.h"
#include "platform/ui/core/Window.h"

#include "radio/screens/home/KRHomeViewController.h"
#include "tests/radio/screens/RadioProgramScenarioTest.h"
#include "tests/radio/screens/shell/ShellScreensTestSupport.h"

namespace {

using namespace shelltest;

TEST_F(KRShellTest, EachChoiceSetsItsCentreTheChoiceIsRememberedAndTheFooterBringsHomeBack) {
    addRadios();
    // The shell as its scenario shows it with the drawer open, the news
    // instances listed from this server.
    ASSERT_TRUE(openScenario("KRSideViewPanelController", "menu-open", server.baseURL()));
    ASSERT_TRUE(runUntilScenarioReady());
    auto panel = std::dynamic_pointer_cast<KRSideViewPanelController>(scenarioRoot());
    ASSERT_TRUE(panel);
    auto menu = panel->menuVC();
    auto home = panel->homeNavController();
    EXPECT_EQ(panel->centerPanel(), home);
    host().finishAnimations();
    host().layout();
    EXPECT_EQ(panel->state(), KRSidePanelContainer::State::LeftVisible);
    EXPECT_EQ(rowTitle(*menu, KRMenuViewController::SectionRadios, 2), "Kestrel Urban");
    // Closed, the menu button opens the drawer again.
    panel->toggleLeftPanel();
    host().finishAnimations();
    host().layout();
    EXPECT_EQ(panel->state(), KRSidePanelContainer::State::CenterVisible);
    auto button = centreRoot(*panel)->navigationItem()->leftBarButtonItems();
    ASSERT_EQ(button.size(), 1u);
    ASSERT_TRUE(host().tap(*std::dynamic_pointer_cast<ui::BarButtonItem>(button[0])->customView()));
    host().finishAnimations();
    EXPECT_EQ(panel->state(), KRSidePanelContainer::State::LeftVisible);

    // A thema: its article list in a new centre, the thema active, the drawer closed.
    ASSERT_TRUE(tapRow(*menu, KRMenuViewController::SectionNews, 0));
    host().finishAnimations();
    auto list = std::dynamic_pointer_cast<KRListArticlesViewController>(centreRoot(*panel));
    ASSERT_TRUE(list);
    EXPECT_EQ(panel->state(), KRSidePanelContainer::State::CenterVisible);
    ASSERT_TRUE(list->instance());
    EXPECT_TRUE(list->instance()->activeThema());
    EXPECT_EQ(menu->tableView()->indexPathForSelectedRow(), (ui::IndexPath{KRMenuViewController::SectionNews, 0}));

    // A radio: the player plays it and the home screen comes back.
    panel->toggleLeftPanel();
    ASSERT_TRUE(tapRow(*menu, KRMenuViewController::SectionRadios, 1));
    EXPECT_EQ(panel->centerPanel(), home);
    ASSERT_TRUE(KRRadioPlayerController::sharedInstance()->radio());
    EXPECT_EQ(KRRadioPlayerController::sharedInstance()->radio()->title(), "Kestrel Classics");
    EXPECT_EQ(menu->tableView()->indexPathForSelectedRow(), (ui::IndexPath{KRMenuViewController::SectionRadios, 1}));

    // A radios-changed reload keeps the remembered radio highlighted.
    core::NotificationCenter::defaultCenter().post(KRRadiosDidChangeSignificantlyNotification, nullptr);
    host().layout();
    EXPECT_EQ(menu->tableView()->indexPathForSelectedRow(), (ui::IndexPath{KRMenuViewController::SectionRadios, 1}));

    // A pushed screen on the home stack, then the footer tap: home at its root.
    panel->menuVcDidSelectThema(*menu, list->instance()->activeThema());
    home->pushViewController(std::make_shared<ui::ViewController>(), false);
    core::NotificationCenter::defaultCenter().post(KRRadioPlayerViewControllerDidSelectFooterNotificationName, nullptr);
    host().finishAnimations();
    EXPECT_EQ(panel->centerPanel(), home);
    EXPECT_EQ(home->viewControllers().size(), 1u);
    EXPECT_EQ(menu->tableView()->indexPathForSelectedRow(), (ui::IndexPath{KRMenuViewController::SectionRadios, 1}));
}

// The drawer as the program shows it (kestrel-screens
// KRSideViewPanelController menu-open): the development server's radios,
// news instances and shows in the menu.
class KRShellProgramTest : public radiotest::ProgramScenarioTest {
protected:
    void TearDown() override {
        radiotest::ProgramScenarioTest::TearDown();
        // The news client is made afresh for the next test (its own home and store).
        BCClient::resetSharedClient();
    }
};

TEST_F(KRShellProgramTest, TheProgramsOpenMenuIsTheGolden) {
    ASSERT_TRUE(openScenarioAsTheProgramDoes("KRSideViewPanelController", "menu-open"));
    ASSERT_TRUE(runUntilScenarioReady());
    auto panel = std::dynamic_pointer_cast<KRSideViewPanelController>(scenarioRoot());
    ASSERT_TRUE(panel);
    host().finishAnimations();
    host().layout();
    EXPECT_EQ(panel->state(), KRSidePanelContainer::State::LeftVisible);
    auto menu = panel->menuVC();
    EXPECT_EQ(menu->tableView()->numberOfRowsInSection(KRMenuViewController::SectionRadios), 3);
    EXPECT_GT(menu->tableView()->numberOfRowsInSection(KRMenuViewController::SectionNews), 0);
    keepSnapshot("menu-open");
    EXPECT_TRUE(matchesGolden("menu-open"));
}

// Each video channel of the menu opens its screen with the menu button,
// one after the other in the same centre; the two web-site channels load
// their pages from the radio's web host.
TEST_F(KRShellTest, EachVideoChannelOpensItsScreenWithTheMenuButton) {
    addRadios();
    auto panel = openPanel();
    auto menu = panel->menuVC();
    ASSERT_TRUE(runUntil([&] { return !menu->showRemoteArrayController()->isSyncing(); }));
    host().layout();
    ASSERT_EQ(menu->tableView()->numberOfRowsInSection(KRMenuViewController::SectionVideos), 3);
    struct Channel {
        long row;
        bool website;
        const char* page;
    };
    for (const Channel& channel : {Channel{1, true, "/channel/live.html"}, Channel{0, false, ""},
                                   Channel{2, true, "/channel/index.html"}, Channel{1, true, "/channel/live.html"}}) {
        SCOPED_TRACE(channel.row);
        panel->showLeftPanelAnimated(false);
        ASSERT_TRUE(tapRow(*menu, KRMenuViewController::SectionVideos, channel.row));
        host().finishAnimations();
        auto root = centreRoot(*panel);
        ASSERT_TRUE(root);
        auto buttons = root->navigationItem()->leftBarButtonItems();
        ASSERT_EQ(buttons.size(), 1u) << "the menu button";
        auto* site = dynamic_cast<KRVideoWebsiteViewController*>(root.get());
        EXPECT_EQ(site != nullptr, channel.website);
        if (site) {
            const auto& loaded = ui::testing::recordingEngine(*site->webView()).loadedURLs();
            ASSERT_TRUE(runUntil([&] { return !loaded.empty(); })) << "the channel's page, never the no-data view";
            ASSERT_EQ(loaded.size(), 1u);
            EXPECT_EQ(loaded[0].absoluteString(), "http://127.0.0.1:8642" + std::string(channel.page));
        }
        // The menu button opens the drawer again: never a dead end.
        host().layout();
        ASSERT_TRUE(host().tap(*std::dynamic_pointer_cast<ui::BarButtonItem>(buttons[0])->customView()));
        host().finishAnimations();
        EXPECT_EQ(panel->state(), KRSidePanelContainer::State::LeftVisible);
    }
}

TEST_F(KRShellTest, TheDrawerOpensByPanAndClosesByATapOnTheCentre) {
    addRadios();
    auto panel = openPanel();
    auto centre = panel->centerContainer();
    // Covering the window, the centre casts no shadow (it would hide it).
    EXPECT_EQ(centre->layer()->shadowOpacity(), 0);
    host().drag({40, 300}, {260, 300});
    host().finishAnimations();
    EXPECT_EQ(panel->state(), KRSidePanelContainer::State::LeftVisible);
    EXPECT_EQ(centre->frame().origin.x, KRSideViewPanelController::MenuWidth);
    // Aside, it casts the shadow of its bounds on the menu.
    EXPECT_GT(centre->layer()->shadowOpacity(), 0);
    ASSERT_TRUE(centre->layer()->shadowPath());
    EXPECT_EQ(centre->layer()->shadowPath()->bounds(), centre->bounds());
    // A tap on the centre closes it and reaches no centre screen.
    ASSERT_TRUE(host().tapAt({330, 300}));
    host().finishAnimations();
    EXPECT_EQ(panel->state(), KRSidePanelContainer::State::CenterVisible);
    EXPECT_EQ(centre->frame().origin.x, 0);
    EXPECT_EQ(centre->layer()->shadowOpacity(), 0);
    // A short pan springs back.
    host().drag({40, 300}, {80, 300});
    host().finishAnimations();
    EXPECT_EQ(panel->state(), KRSidePanelContainer::State::CenterVisible);
}

// By the keyboard: the menu key opens the drawer with the keys in the
// menu, the centre beside it reads as what closes it, and a row chosen by
// Return closes the drawer with the keys out of the menu: the next Tab is
// on the screen that shows, never on a row slid out of sight.
TEST_F(KRShellTest, ARowChosenByTheKeysClosesTheMenuAndTheKeysComeBackToTheCentre) {
    addRadios();
    auto panel = openPanel();
    ui::Window& keys = *window();
    ui::View* menu = panel->menuVC()->view().get();
    ASSERT_TRUE(host().press(ui::Key::Menu));
    host().finishAnimations();
    ASSERT_EQ(panel->state(), KRSidePanelContainer::State::LeftVisible);
    ASSERT_NE(keys.focusedView(), nullptr);
    EXPECT_TRUE(keys.focusedView()->isDescendantOfView(menu));
    keys.layoutPass();
    ui::AccessibilityNode tree = ui::accessibilityTree(keys);
    const ui::AccessibilityNode* closer =
        tree.find([&](const ui::AccessibilityNode& node) { return node.view == panel->centerContainer().get(); });
    ASSERT_NE(closer, nullptr) << tree.describe();
    EXPECT_EQ(closer->name, "Fermer le menu");

    ASSERT_TRUE(host().press(ui::Key::Down));
    ASSERT_TRUE(host().press(ui::Key::Down));
    ASSERT_TRUE(host().press(ui::Key::Return));
    host().finishAnimations();
    EXPECT_EQ(panel->state(), KRSidePanelContainer::State::CenterVisible);
    EXPECT_TRUE(keys.focusedView() == nullptr || !keys.focusedView()->isDescendantOfView(menu));
    ASSERT_TRUE(host().press(ui::Key::Tab));
    ASSERT_NE(keys.focusedView(), nullptr);
    EXPECT_TRUE(keys.focusedView()->isDescendantOfView(panel->centerContainer().get()));
}

// A swipe across the home's cover has one effect: the drawer opens (the
// side panel's pan), and the radio that plays stays; a swipe back to the
// left on the centre closes the drawer, and the radio stays again.
TEST_F(KRShellTest, ASwipeOnTheHomesCoverOpensTheMenuAndLeavesTheRadio) {
    addRadios();
    auto panel = openPanel();
    host().finishAnimations();
    auto home = std::dynamic_pointer_cast<KRHomeViewController>(centreRoot(*panel));
    ASSERT_TRUE(home);
    // The middle radio of three: a swipe either way has a radio to go to.
    auto player = KRRadioPlayerController::sharedInstance();
    auto radios = KRRadio::orderedRadios();
    ASSERT_TRUE(radios && radios->size() == 3u);
    auto playing = (*radios)[1];
    player->setRadio(playing);

    host().swipe(*home->playerContainerView(), ui::SwipeDirectionRight);
    host().finishAnimations();
    EXPECT_EQ(panel->state(), KRSidePanelContainer::State::LeftVisible);
    EXPECT_EQ(player->radio(), playing);

    host().drag({340, 300}, {100, 300}, 6);  // a quick swipe back on the centre's edge
    host().finishAnimations();
    EXPECT_EQ(panel->state(), KRSidePanelContainer::State::CenterVisible);
    EXPECT_EQ(player->radio(), playing);
    host().swipe(*home->playerContainerView(), ui::SwipeDirectionLeft);
    host().finishAnimations();
    EXPECT_EQ(panel->state(), KRSidePanelContainer::State::CenterVisible);
    EXPECT_EQ(player->radio(), playing);
}

TEST_F(KRShellTest, DraggingASliderOfTheCentreMovesItsThumbAndLeavesTheDrawerShut) {
    addRadios();
    auto panel = openPanel();
    host().layout();
    // A slider on the centre screen, as the podcast player's.
    auto slider = std::make_shared<ui::Slider>(gfx::Rect{20, 400, 300, 40});
    centreRoot(*panel)->view()->addSubview(slider);
    host().layout();
    gfx::Rect frame = slider->convertRectToView(slider->bounds(), nullptr);
    double y = frame.midY();
    host().drag({frame.minX() + slider->xForValue(0), y}, {frame.maxX() - 5, y});
    host().finishAnimations();
    EXPECT_EQ(panel->state(), KRSidePanelContainer::State::CenterVisible);
    EXPECT_EQ(panel->centerContainer()->frame().origin.x, 0);
    EXPECT_GT(slider->value(), 0.9);
    // A drag away from it opens the drawer.
    host().drag({40, 300}, {260, 300});
    host().finishAnimations();
    EXPECT_EQ(panel->state(), KRSidePanelContainer::State::LeftVisible);
}

}  // namespace
