// The kit's base screen in the headless host: where its interface file is
// looked up, its place under the bar, the back button, the HUD and the bar
// buttons put aside and back.
#include <gtest/gtest.h>

#include "news/screens/base/BCBarButtonItems.h"
#include "news/screens/base/BCBaseViewController.h"
#include "news/screens/base/BCBrivoKitBundle.h"
#include "news/services/resources/BCColors.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/store/StoreError.h"
#include "platform/ui/sheets/ProgressHUD.h"
#include "tests/support/RunLoopDrivers.h"
#include "tests/support/screens/ScreenFixture.h"

namespace bctest {

// A kit screen that has no interface file of its own.
class BCProbeViewController : public BCBaseViewController {
    CORE_OBJECT(BCProbeViewController)
public:
    // The base viewDidLoad runs first, then the back button is installed, so the left bar item
    // exists as soon as the view is loaded; the back button tests rely on that.
    void viewDidLoad() override {
        BCBaseViewController::viewDidLoad();
        setupBackBarButtonItem();
    }
};

}  // namespace bctest

CORE_DEFINE_CLASS(bctest::BCProbeViewController, BCBaseViewController)

namespace {

using bctest::BCProbeViewController;

// Each test gets the fixture's host, and with it open, navigationController, runUntil, host and
// keepSnapshot.
class BCBaseViewControllerTest : public testsupport::ScreenFixture {};

// Only the direct subviews of view are searched, in subview order, so a HUD nested deeper is not
// found; the tests therefore give the screen's own view as the HUD's parent.
std::vector<ui::ProgressHUD*> hudsIn(ui::View& view) {
    std::vector<ui::ProgressHUD*> huds;
    for (const auto& sub : view.subviews())
        if (auto* hud = dynamic_cast<ui::ProgressHUD*>(sub.get())) huds.push_back(hud);
    return huds;
}

TEST_F(BCBaseViewControllerTest, LooksUpItsInterfaceFileInTheKitBundleAndSitsUnderTheBar) {
    auto root = std::make_shared<ui::ViewController>();
    open(root, {.navigation = true});
    auto screen = std::make_shared<BCProbeViewController>();
    // The kit bundle together with an empty nib name means the interface file is looked up by the
    // subclass's own name inside the kit bundle.
    EXPECT_EQ(screen->nibBundle(), brivoKitBundle());
    EXPECT_TRUE(screen->nibName().empty()) << "the file is the one named after the subclass";
    navigationController()->pushViewController(screen, false);
    // Pushing without animation still takes turns of the run loop before the view is on screen, so
    // the checks wait with runUntil instead of reading at once.
    ASSERT_TRUE(runUntil([&] { return screen->isViewVisible(); }));
    EXPECT_EQ(screen->edgesForExtendedLayout(), ui::RectEdgeNone);
    EXPECT_EQ(screen->preferredStatusBarStyle(), ui::StatusBarStyle::LightContent);
    // The bar in these screens sits at y 20 with a height of 44, so its bottom edge is at 64;
    // RectEdgeNone keeps the view from reaching up under it.
    EXPECT_GE(screen->view()->frame().origin.y, 64) << "the view starts below the bar";
}

TEST_F(BCBaseViewControllerTest, TheBackButtonIsTheKitsAndPops) {
    auto root = std::make_shared<ui::ViewController>();
    open(root, {.navigation = true});
    auto screen = std::make_shared<BCProbeViewController>();
    navigationController()->pushViewController(screen, false);
    ASSERT_TRUE(runUntil([&] { return screen->isViewVisible(); }));
    auto item = std::dynamic_pointer_cast<ui::BarButtonItem>(screen->navigationItem()->leftBarButtonItem());
    ASSERT_NE(item, nullptr);
    // hidesBackButton is true, so the kit's button takes the place of the system back button
    // rather than sitting beside it.
    EXPECT_TRUE(screen->navigationItem()->hidesBackButton());
    auto button = std::dynamic_pointer_cast<ui::Button>(item->customView());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->imageForState(ui::ControlStateNormal), BCKitImageNamed("btn_back.png"));
    // The button's bounds match its image exactly, so the tap area is the picture's size.
    EXPECT_EQ(button->bounds().size, BCKitImageNamed("btn_back.png")->size());
    // The kit's bars are the application's colour (its shell sets it); the
    // white back button is drawn on it.
    navigationController()->navigationBar()->setBarTintColor(bc_backgroundColor());
    keepSnapshot("BCBaseViewController", "back");
    // The tap goes through the button's target and action; the pop shows only as root becoming the
    // top of the stack again.
    ASSERT_TRUE(host().tap(*button));
    ASSERT_TRUE(runUntil([&] { return navigationController()->topViewController() == root.get(); }));
}

// The factory is global state; it is reset to an empty one right after the load, before any check
// can fail, so the French title never leaks into other tests.
TEST_F(BCBaseViewControllerTest, AHostFactoryGivesTheBackButton) {
    int asked = 0;
    BCBarButtonItemFactory factory;
    factory.backBarButtonItemWithTarget = [&](const core::Ref<core::Object>& target, std::string action) {
        ++asked;
        return ui::BarButtonItem::withTitle("Retour", ui::BarButtonItemStyle::Plain, target, std::move(action));
    };
    BCSetBarButtonItemFactory(factory);
    auto screen = std::make_shared<BCProbeViewController>();
    // Loading the view runs viewDidLoad, which asks the factory exactly once, as asked must show.
    screen->loadViewIfNeeded();
    BCSetBarButtonItemFactory({});
    EXPECT_EQ(asked, 1);
    auto item = std::dynamic_pointer_cast<ui::BarButtonItem>(screen->navigationItem()->leftBarButtonItem());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->title(), "Retour");
    // Whatever item the factory builds, the action it is handed is the base screen's back:
    // selector.
    EXPECT_EQ(item->action(), "back:");
}

TEST_F(BCBaseViewControllerTest, AHUDShowsTheTextAndLeavesAfterThreeSeconds) {
    // Time moves only when the test advances it, so the three-second delay can be crossed in exact
    // steps.
    testsupport::ScopedManualClock clock;
    auto screen = std::make_shared<BCProbeViewController>();
    open(screen);
    auto error = core::Error::make("test", 1, "Connexion impossible");
    screen->showHUDWithError(error, screen->view().get());
    auto huds = hudsIn(*screen->view());
    ASSERT_EQ(huds.size(), 1u);
    EXPECT_EQ(huds[0]->mode(), ui::ProgressHUDMode::Text);
    // An error fills only the details label; the title label is left empty.
    EXPECT_EQ(huds[0]->labelText(), "");
    EXPECT_EQ(huds[0]->detailsLabelText(), "Connexion impossible");
    EXPECT_EQ(huds[0]->margin(), 10);
    EXPECT_EQ(huds[0]->yOffset(), 150);
    keepSnapshot("BCBaseViewController", "hud");
    // At 2.9 seconds the HUD is still up; 0.2 more passes 3 seconds, and removal may take further
    // turns, so the loop goes on adding 0.1 per turn until the HUD is gone.
    clock.advance(2.9);
    testsupport::drainMainLoop();
    EXPECT_EQ(hudsIn(*screen->view()).size(), 1u);
    clock.advance(0.2);
    ASSERT_TRUE(runUntil([&] {
        clock.advance(0.1);
        return hudsIn(*screen->view()).empty();
    }));
    // A null view shows no HUD at all; the call must simply return.
    screen->showHUDWithText("rien", nullptr);  // no view: nothing, no crash
}

// A failure of the local store (another process changed a row, the file
// cannot be written) has an English technical text: the HUD says the
// screens' sentence for a failed update instead. A service's own sentence
// is shown as it is.
TEST_F(BCBaseViewControllerTest, AStoreFailureShowsTheFrenchSentenceOfAFailedUpdateNeverItsEnglishText) {
    constexpr const char* Failed = "Mise à jour impossible, merci de ré-essayer ultérieurement...";
    const std::pair<core::ErrorPtr, std::string> cases[] = {
        {store::makeError(store::MergeConflictError,
                          "the object x-store://Dossier/p1 was changed or deleted in the store since it was read"),
         Failed},
        {store::makeError(store::StoreIOError, "cannot update an object: disk I/O error"), Failed},
        {core::Error::make("test", 1, "Connexion impossible"), "Connexion impossible"},
    };
    auto screen = std::make_shared<BCProbeViewController>();
    open(screen);
    // Each case adds one more HUD to the same view without waiting for the last one to leave, so
    // the newest is the last subview, huds.back().
    for (const auto& [error, text] : cases) {
        screen->showHUDWithError(error, screen->view().get());
        auto huds = hudsIn(*screen->view());
        ASSERT_FALSE(huds.empty());
        EXPECT_EQ(huds.back()->detailsLabelText(), text) << error->description();
        // The static textForError gives the same text the HUD shows, for store failures and plain
        // errors alike.
        EXPECT_EQ(BCBaseViewController::textForError(error), text);
    }
}

TEST_F(BCBaseViewControllerTest, BarButtonsPutAsideComeBack) {
    auto screen = std::make_shared<BCProbeViewController>();
    // The navigation item is reached without loading the view, so no back button is set up in this
    // test.
    auto item = screen->navigationItem();
    auto left = ui::BarButtonItem::withTitle("G", ui::BarButtonItemStyle::Plain, nullptr, "a:");
    auto right = ui::BarButtonItem::withTitle("D", ui::BarButtonItemStyle::Plain, nullptr, "b:");
    item->setLeftBarButtonItems({left});
    item->setRightBarButtonItems({right});
    // Before anything was put aside, restoring empties both sides.
    screen->restoreBarButtonItem();
    EXPECT_TRUE(item->leftBarButtonItems().empty());
    EXPECT_TRUE(item->rightBarButtonItems().empty());
    item->setLeftBarButtonItems({left});
    item->setRightBarButtonItems({right});
    // The backup records the items present now; the changes that follow must not alter what
    // restore puts back.
    screen->backupBarButtonItem();
    item->setLeftBarButtonItems({});
    item->setRightBarButtonItems({left, right});
    // Restore sets each side back to exactly its saved list, replacing the current items rather
    // than merging with them.
    screen->restoreBarButtonItem();
    ASSERT_EQ(item->leftBarButtonItems().size(), 1u);
    EXPECT_EQ(item->leftBarButtonItems()[0], left);
    ASSERT_EQ(item->rightBarButtonItems().size(), 1u);
    EXPECT_EQ(item->rightBarButtonItems()[0], right);
}

}  // namespace
