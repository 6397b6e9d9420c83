// Bars and sheets: bar button items in a navigation bar (their actions, the
// back button), the alert view's buttons, keys and delegate, the action
// sheet's blocks, through the headless host's drivers.
#include <gtest/gtest.h>

#include "platform/ui/core/Action.h"
#include "platform/ui/sheets/ActionSheet.h"
#include "platform/ui/sheets/AlertView.h"
#include "platform/ui/controls/BadgeView.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/sheets/ProgressHUD.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/testing/HeadlessHost.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/core/Window.h"
#include "platform/ui/text/TextField.h"
#include "platform/ui/testing/ControlDrivers.h"
#include "tests/platform/ui/Probe.h"
#include "tests/support/RunLoopDrivers.h"

namespace uitest {

// A screen that writes down the actions it receives.
class ItemController : public ui::ViewController {
    CORE_OBJECT(ItemController)
public:
    // Both actions log their name and keep the sender, so a test can check the order of actions
    // and which object sent each; the comma joins the two pushes into one statement.
    void share(core::Object* sender) { log.push_back("share"), senders.push_back(sender); }
    void close(core::Object* sender) { log.push_back("close"), senders.push_back(sender); }
    // Only the name is logged here; senders is left untouched by Escape.
    void cancelWithEscape(core::Object*) { log.push_back("escape"); }
    std::vector<std::string> log;
    std::vector<core::Object*> senders;
};

// Every callback appends one line to log, so tests compare the whole sequence of calls; didDismiss
// also notes whether the alert still has a superview, and "gone" shows it was removed before that
// call.
class RecordingAlertDelegate : public ui::AlertViewDelegate {
public:
    void clickedButtonAtIndex(ui::AlertView&, long index) override {
        log.push_back("clicked " + std::to_string(index));
    }
    void willDismissWithButtonIndex(ui::AlertView&, long index) override {
        log.push_back("willDismiss " + std::to_string(index));
    }
    void didDismissWithButtonIndex(ui::AlertView& alert, long index) override {
        log.push_back("didDismiss " + std::to_string(index) + (alert.superview() ? " shown" : " gone"));
    }
    std::vector<std::string> log;
};

}  // namespace uitest

// Binds the selector names the items use ("share:", "close:") and ui::EscapeAction to member
// functions; bar button items and the Escape key reach an ItemController through the names bound
// here.
CORE_DEFINE_CLASS(uitest::ItemController, ui::ViewController, [](core::ClassBuilder<uitest::ItemController>& c) {
    ui::registerAction(c, "share:", &uitest::ItemController::share);
    ui::registerAction(c, "close:", &uitest::ItemController::close);
    ui::registerAction(c, ui::EscapeAction, &uitest::ItemController::cancelWithEscape);
})

namespace {

// first is the navigation controller's root, and only the back-button test pushes second; members
// initialise in declaration order, so the window is made last, once navigation exists.
class SheetTest : public testing::Test {
protected:
    ui::HeadlessHost host;
    core::Ref<uitest::ItemController> first = std::make_shared<uitest::ItemController>();
    core::Ref<uitest::ItemController> second = std::make_shared<uitest::ItemController>();
    core::Ref<ui::NavigationController> navigation = std::make_shared<ui::NavigationController>(first);
    core::Ref<ui::Window> window = host.makeWindow(navigation);
};

// ---- bar button items --------------------------------------------------------------

TEST_F(SheetTest, BarButtonItemsSitOnTheirSidesAndSendTheirActions) {
    first->setTitle("Accueil");
    auto share = ui::BarButtonItem::withTitle("Partager", ui::BarButtonItemStyle::Plain, first, "share:");
    auto close = ui::BarButtonItem::withSystemItem(ui::BarButtonSystemItem::Done, first, "close:");
    first->navigationItem()->setRightBarButtonItems({share});
    first->navigationItem()->setLeftBarButtonItem(close);
    // Layout builds and places the items' views, so those views are read only after it.
    host.layout();
    auto bar = navigation->navigationBar();
    ASSERT_NE(share->existingView(), nullptr);
    // Both frames are converted into the bar's coordinates so their edges can be compared with the
    // bar's bounds.
    gfx::Rect right = share->existingView()->convertRectToView(share->existingView()->bounds(), bar.get());
    gfx::Rect left = close->existingView()->convertRectToView(close->existingView()->bounds(), bar.get());
    // Items keep an 8-point inset from each edge: on a bar 375 wide the right item ends at 367,
    // and the left one starts at 8.
    EXPECT_NEAR(right.maxX(), bar->bounds().width() - 8, 0.5);
    EXPECT_NEAR(left.minX(), 8, 0.5);

    ASSERT_TRUE(ui::testing::tapBarButtonItem(host, *share));
    ASSERT_TRUE(ui::testing::tapBarButtonItem(host, *close));
    EXPECT_EQ(first->log, (std::vector<std::string>{"share", "close"}));
    // The sender is the bar button item itself, not the button view drawn for it.
    EXPECT_EQ(first->senders.front(), share.get());  // the item is the sender

    // A disabled item sends nothing; the tap's result is ignored, and the log stays at its two
    // entries.
    share->setEnabled(false);
    ui::testing::tapBarButtonItem(host, *share);
    EXPECT_EQ(first->log.size(), 2u);

    // Replacing the items takes the old ones off the bar; a title view sits
    // in the middle.
    first->navigationItem()->setRightBarButtonItems({});
    auto logo = std::make_shared<ui::View>(gfx::Rect{0, 0, 100, 30});
    first->navigationItem()->setTitleView(logo);
    host.layout();
    // The old item's view is still reachable through share but has left the bar.
    EXPECT_EQ(share->existingView()->superview(), nullptr);
    EXPECT_EQ(logo->superview(), bar.get());
    // The title view keeps its size and is centred horizontally: x is the bar's midpoint minus
    // half of 100, so 137.5 on a 375-wide bar, and its y is 7.
    EXPECT_EQ(logo->frame(), (gfx::Rect{bar->bounds().midX() - 50, 7, 100, 30}));
}

TEST_F(SheetTest, AnItemWhoseTargetIsGoneSendsNothingAndACustomViewIsShownAsItIs) {
    auto target = std::make_shared<uitest::ItemController>();
    auto item = ui::BarButtonItem::withTitle("X", ui::BarButtonItemStyle::Plain, target, "share:");
    // After the test's only reference to the target is dropped, sendAction reports false, so the
    // item sends nothing to a target that is gone.
    target.reset();
    EXPECT_FALSE(item->sendAction());

    auto custom = std::make_shared<ui::Button>(gfx::Rect{0, 0, 30, 30});
    auto customItem = ui::BarButtonItem::withCustomView(custom);
    first->navigationItem()->setRightBarButtonItem(customItem);
    host.layout();
    // A custom view is put straight on the bar, unwrapped, and view() hands back that same object.
    EXPECT_EQ(custom->superview(), navigation->navigationBar().get());
    EXPECT_EQ(customItem->view(), custom);
}

TEST_F(SheetTest, TheBackButtonIsTitledByTheItemBelowAndPops) {
    first->setTitle("Emissions");
    navigation->pushViewController(second, false);
    // The push is settled before layout, so the bar shows second's item with first's item below
    // it.
    host.finishAnimations();
    host.layout();
    auto bar = navigation->navigationBar();
    ASSERT_NE(bar->backButton(), nullptr);
    // With no back item of its own, the back button takes the title of the controller below,
    // first.
    EXPECT_EQ(bar->backButtonTitle(), "Emissions");
    first->navigationItem()->setBackBarButtonItem(
        ui::BarButtonItem::withTitle("Retour", ui::BarButtonItemStyle::Plain, nullptr, ""));
    host.layout();
    EXPECT_EQ(bar->backButton()->currentTitle(), "\u2039 Retour");

    // Left items or hidesBackButton take the back button away.
    second->navigationItem()->setHidesBackButton(true);
    host.layout();
    EXPECT_EQ(bar->backButton(), nullptr);
    second->navigationItem()->setHidesBackButton(false);
    host.layout();

    // Tapping the back button pops second, leaving first on top once the animation ends.
    ASSERT_TRUE(host.tap(*bar->backButton()));
    host.finishAnimations();
    EXPECT_EQ(navigation->topViewController(), first.get());
}

TEST_F(SheetTest, BarDrawsItsTintAndHairlineAndItsItemsFollowItsTint) {
    auto bar = navigation->navigationBar();
    // The bar tint fills the bar's background, while the tint colour goes to the items' titles.
    bar->setBarTintColor(gfx::Color{1, 0, 0, 1});
    bar->setTintColor(gfx::Color::white());
    auto item = ui::BarButtonItem::withTitle("Fermer", ui::BarButtonItemStyle::Plain, first, "close:");
    first->navigationItem()->setRightBarButtonItem(item);
    host.layout();
    auto* button = dynamic_cast<ui::Button*>(item->existingView());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->titleColorForState(ui::ControlStateNormal), gfx::Color::white());
    // Row 10 lies in the bar's body, and row 43.8 lies on the hairline near its bottom edge, which
    // is a darker red than the tint.
    auto image = bar->snapshot(2);
    testsupport::keepSnapshot(image, "navigation-bar");
    EXPECT_TRUE(uitest::colorNear(uitest::colorAt(image, 40, 10), gfx::Color{1, 0, 0, 1}));
    EXPECT_TRUE(uitest::colorNear(uitest::colorAt(image, 40, 43.8), gfx::Color{0.7, 0, 0, 1}, 0.08));  // the hairline
    // With the transparent shadow image, the hairline row shows the plain bar tint.
    bar->setShadowImage(gfx::Image::transparent());  // an empty image takes the hairline away
    image = bar->snapshot(2);
    EXPECT_TRUE(uitest::colorNear(uitest::colorAt(image, 40, 43.8), gfx::Color{1, 0, 0, 1}));
}

// ---- alert view -----------------------------------------------------------------

TEST_F(SheetTest, AlertButtonsTellTheDelegateAndTheAlertGoes) {
    auto delegate = std::make_shared<uitest::RecordingAlertDelegate>();
    // The cancel title takes index 0 and the other titles follow in order, giving three buttons
    // with "Réglages" at 2.
    auto alert = std::make_shared<ui::AlertView>("Erreur", "Le réseau est absent.", delegate, "OK",
                                                 std::vector<std::string>{"Réessayer", "Réglages"});
    EXPECT_EQ(alert->numberOfButtons(), 3);
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->buttonTitleAtIndex(2), "Réglages");
    // Pressing a button of an alert not yet shown reports false and tells the delegate nothing;
    // the log checked below holds only the later press.
    EXPECT_FALSE(ui::testing::pressAlertButton(host, *alert, 1));  // not shown yet
    alert->show();
    EXPECT_TRUE(alert->isVisible());
    // show() adds the alert directly to the window.
    EXPECT_EQ(alert->superview(), window.get());
    ASSERT_TRUE(ui::testing::pressAlertButton(host, *alert, 1));
    // The delegate hears click, will-dismiss and did-dismiss in that order, and by did-dismiss the
    // alert has already left its superview.
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"clicked 1", "willDismiss 1", "didDismiss 1 gone"}));
    EXPECT_FALSE(alert->isVisible());

    // A delegate that went away is not called.
    auto again = std::make_shared<ui::AlertView>("t", "m", delegate, "OK");
    again->show();
    // The alert takes its delegate as a weak pointer, so after this reset the press still works
    // and dismisses, with no delegate left to call.
    delegate.reset();
    EXPECT_TRUE(ui::testing::pressAlertButton(host, *again, 0));
    EXPECT_FALSE(again->isVisible());
}

TEST_F(SheetTest, AlertIsDrawnOverTheWindowOnADimmedBackdrop) {
    first->view()->setBackgroundColor(gfx::Color::white());
    // An empty weak pointer shows an alert with no delegate at all.
    auto alert = std::make_shared<ui::AlertView>("Titre", "Message", std::weak_ptr<ui::AlertViewDelegate>(), "OK");
    alert->show();
    host.layout();
    auto image = host.snapshot(window.get());
    testsupport::keepSnapshot(image, "alert");
    gfx::Rect box = alert->boxFrame();
    // Point (5, 600) lies outside the alert's box, where the white screen behind is darkened to
    // 0.6 white.
    EXPECT_TRUE(uitest::colorNear(uitest::colorAt(image, 5, 600), gfx::Color::colorWithWhite(0.6)));  // dimmed
    // Just inside the box's left edge, the alert's own near-white background shows.
    EXPECT_TRUE(uitest::colorNear(uitest::colorAt(image, box.minX() + 4, box.midY()), gfx::Color{0.97, 0.97, 0.97, 1}));
}

// Return presses the alert's default button, Escape its cancel button, each
// as a tap would; other keys are the alert's and do nothing.
struct AlertKeyCase {
    const char* name;
    const char* cancel;
    std::vector<std::string> others;
    ui::KeyCommand key;
    // Index of the button the key should press, as the delegate reports it.
    long pressed;  // -1: the alert stays
};

class AlertKeyTest : public SheetTest, public testing::WithParamInterface<AlertKeyCase> {};

TEST_P(AlertKeyTest, TheKeyAnswersItsButton) {
    const AlertKeyCase& c = GetParam();
    auto delegate = std::make_shared<uitest::RecordingAlertDelegate>();
    auto alert = std::make_shared<ui::AlertView>("Ouverture impossible", "Message", delegate, c.cancel, c.others);
    alert->show();
    // pressKey reports true even in the -1 cases: the alert consumes keys it has no button for.
    EXPECT_TRUE(host.pressKey(c.key)) << "an alert in front takes the keys";
    if (c.pressed < 0) {
        EXPECT_TRUE(alert->isVisible());
        EXPECT_TRUE(delegate->log.empty());
        return;
    }
    std::string index = std::to_string(c.pressed);
    EXPECT_EQ(delegate->log,
              (std::vector<std::string>{"clicked " + index, "willDismiss " + index, "didDismiss " + index + " gone"}));
    EXPECT_FALSE(alert->isVisible());
}

// Return presses the first other button when there is one beside a cancel (index 1), else index 0;
// an empty cancel title leaves no cancel button, so the others start at 0 and Escape has nothing
// to press.
INSTANTIATE_TEST_SUITE_P(
    Keys, AlertKeyTest,
    testing::Values(AlertKeyCase{"ReturnOnTheOnlyButton", "Ok", {}, ui::KeyCommand::Return, 0},
                    AlertKeyCase{"EscapeOnTheOnlyButton", "Ok", {}, ui::KeyCommand::Escape, 0},
                    AlertKeyCase{
                        "ReturnOnTheFirstOther", "Annuler", {"Réessayer", "Réglages"}, ui::KeyCommand::Return, 1},
                    AlertKeyCase{"EscapeOnTheCancel", "Annuler", {"Réessayer", "Réglages"}, ui::KeyCommand::Escape, 0},
                    AlertKeyCase{"ReturnWithoutCancel", "", {"Oui", "Non"}, ui::KeyCommand::Return, 0},
                    AlertKeyCase{"EscapeWithoutCancel", "", {"Oui", "Non"}, ui::KeyCommand::Escape, -1},
                    AlertKeyCase{"Tab", "Ok", {}, ui::KeyCommand::Tab, -1},
                    AlertKeyCase{"ShiftTab", "Ok", {}, ui::KeyCommand::BackTab, -1}),
    [](const auto& test) { return std::string(test.param.name); });

// An alert shown has the focus on its default button (a reader hears it as
// it comes); Tab and Shift+Tab go round its buttons, Return presses the
// focused one, and the focus goes back to the control that had it.
TEST_F(SheetTest, AnAlertTakesTheFocusOnItsDefaultButtonAndGivesItBack) {
    auto behind = std::make_shared<ui::Button>(gfx::Rect{20, 100, 120, 40});
    behind->setNormalTitle("Envoyer");
    first->view()->addSubview(behind);
    ASSERT_TRUE(window->setFocusedView(behind.get()));
    auto delegate = std::make_shared<uitest::RecordingAlertDelegate>();
    auto alert = std::make_shared<ui::AlertView>("Erreur", "Le réseau est absent.", delegate, "Annuler",
                                                 std::vector<std::string>{"Réessayer", "Réglages"});
    alert->show();
    // The default button is the first other one, index 1, so the focus starts there rather than on
    // the cancel button at 0.
    EXPECT_EQ(window->focusedView(), alert->buttonAtIndex(1));
    std::vector<ui::View*> round;
    // Tab from 1 goes to 2, Tab from 2 wraps round to 0, and Shift+Tab from 0 wraps back to 2.
    for (ui::KeyCommand key : {ui::KeyCommand::Tab, ui::KeyCommand::Tab, ui::KeyCommand::BackTab}) {
        EXPECT_TRUE(host.pressKey(key));
        round.push_back(window->focusedView());
    }
    EXPECT_EQ(round,
              (std::vector<ui::View*>{alert->buttonAtIndex(2), alert->buttonAtIndex(0), alert->buttonAtIndex(2)}));
    // Return presses the focused button, 2, not the default one at 1.
    EXPECT_TRUE(host.press(ui::Key::Return));
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"clicked 2", "willDismiss 2", "didDismiss 2 gone"}));
    // Once the alert is gone, the focus returns to the button that held it before show().
    EXPECT_EQ(window->focusedView(), behind.get());
}

// A field that has the keyboard behind an alert hears nothing of the keys
// until the alert is gone; the second of two alerts answers first.
TEST_F(SheetTest, AnAlertKeepsTheKeysFromTheFieldBehindIt) {
    auto field = std::make_shared<ui::TextField>(gfx::Rect{20, 100, 300, 30});
    first->view()->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    auto delegate = std::make_shared<uitest::RecordingAlertDelegate>();
    auto alert = std::make_shared<ui::AlertView>("Premier", "", delegate, "Ok");
    auto second = std::make_shared<ui::AlertView>("Second", "", delegate, "Fermer");
    alert->show();
    second->show();
    // The alerts swallow typing, Backspace and Select All, each of which reports false, and the
    // field behind them gets nothing.
    EXPECT_FALSE(host.typeText("a"));
    EXPECT_FALSE(host.pressBackspace());
    EXPECT_FALSE(host.pressEditingKey(ui::EditingKey::SelectAll));
    // Return goes to the alert shown last; its only button is its cancel, so it goes away while
    // the first alert stays.
    EXPECT_TRUE(host.pressReturn());
    EXPECT_FALSE(second->isVisible());
    EXPECT_TRUE(alert->isVisible());
    // Escape now reaches the first alert, the only one left.
    EXPECT_TRUE(host.pressKey(ui::KeyCommand::Escape));
    EXPECT_FALSE(alert->isVisible());
    EXPECT_EQ(field->text(), "");
    // The field kept first-responder status and the focus throughout, so typing after the last
    // alert reaches it.
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(window->focusedView(), field.get());
    EXPECT_TRUE(host.typeText("b"));
    EXPECT_EQ(field->text(), "b");
}

// ---- action sheet ---------------------------------------------------------------

TEST_F(SheetTest, ActionSheetRunsTheBlockOfTheButtonPressedAfterItIsGone) {
    std::vector<std::string> log;
    core::Ref<ui::ActionSheet> keptAtPress;
    {
        // The sheet is created in an inner scope so that, once keptAtPress is dropped below, only
        // the sheet's being shown keeps it alive.
        auto sheet = std::make_shared<ui::ActionSheet>("Vous êtes sur le point de supprimer votre compte !");
        // The block captures a raw pointer: capturing sheet itself would let the sheet's own block
        // keep it alive, and the final weak.expired check would fail.
        ui::ActionSheet* raw = sheet.get();
        sheet->addButtonWithTitle("Supprimer", [&log, raw] {
            log.push_back(std::string("delete, shown: ") + (raw->isVisible() ? "yes" : "no"));
        });
        // Indices follow the order of adding: the plain button is 0, the destructive 1 and the
        // cancel 2.
        long destructive = sheet->setDestructiveButtonWithTitle("Annuler", nullptr);
        long cancel = sheet->setCancelButtonWithTitle("Fermer", [&] { log.push_back("cancel"); });
        EXPECT_EQ(destructive, 1);
        EXPECT_EQ(cancel, 2);
        sheet->setDismissHandler([&](long index) { log.push_back("dismissed " + std::to_string(index)); });
        sheet->showInView(*first->view());
        keptAtPress = sheet;
    }
    std::weak_ptr<ui::ActionSheet> weak = keptAtPress;
    keptAtPress.reset();
    ASSERT_FALSE(weak.expired());  // kept alive while shown
    auto sheet = weak.lock();
    ASSERT_TRUE(ui::testing::pressActionSheetButton(host, *sheet, 0));
    // The button's block runs after the sheet has stopped being visible, and then the dismiss
    // handler gets the index.
    EXPECT_EQ(log, (std::vector<std::string>{"delete, shown: no", "dismissed 0"}));
    EXPECT_EQ(sheet->superview(), nullptr);

    // A button without a block only dismisses; the cancel button runs its own.
    log.clear();
    sheet->showInView(*first->view());
    // Each press dismisses, so the sheet is shown again before the next one; button 1 has no block
    // and only reports its dismissal.
    ASSERT_TRUE(ui::testing::pressActionSheetButton(host, *sheet, 1));
    sheet->showInView(*first->view());
    ASSERT_TRUE(ui::testing::pressActionSheetButton(host, *sheet, 2));
    EXPECT_EQ(log, (std::vector<std::string>{"dismissed 1", "cancel", "dismissed 2"}));
    sheet.reset();
    // Once dismissed, the sheet no longer keeps itself alive, so dropping the test's reference
    // frees it.
    EXPECT_TRUE(weak.expired());
}

TEST_F(SheetTest, ActionSheetRisesFromTheBottomWithTheCancelButtonApart) {
    auto sheet = std::make_shared<ui::ActionSheet>("Titre");
    sheet->addButtonWithTitle("Un", nullptr);
    sheet->setDestructiveButtonWithTitle("Supprimer", nullptr);
    sheet->setCancelButtonWithTitle("Annuler", nullptr);
    sheet->showInView(*first->view());
    host.layout();
    auto image = host.snapshot(window.get());
    testsupport::keepSnapshot(image, "action-sheet");
    ui::Button* cancel = sheet->buttonAtIndex(2);
    // Converting to nullptr gives window coordinates.
    gfx::Rect cancelFrame = cancel->convertRectToView(cancel->bounds(), nullptr);
    // The cancel button ends 8 points above the bottom of the 667-high window, at 659.
    EXPECT_NEAR(cancelFrame.maxY(), 667 - 8, 0.5);
    EXPECT_GT(sheet->panelFrame().maxY(), 400);
    // The panel of the other buttons ends in the lower part of the screen but above the separate
    // cancel button.
    EXPECT_LT(sheet->panelFrame().maxY(), cancelFrame.minY());
    // Index 7 is past the three buttons, and the sheet aborts with this message.
    EXPECT_DEATH(sheet->buttonTitleAtIndex(7), "button 7 out of range");
    // A shown sheet keeps itself alive; dismissing lets it go.
    sheet->dismissWithClickedButtonIndex(2, false);
    host.finishAnimations();
}

// A shown action sheet takes the keys: Escape presses its cancel button, or,
// with none (the account's deletion: a red "Annuler" without a block), takes
// it away choosing nothing; the other keys leave it shown.
struct ActionSheetKeyCase {
    const char* name;
    bool withCancel;
    ui::KeyCommand key;
    std::vector<std::string> log;  // empty: the sheet stays
};

class ActionSheetKeyTest : public SheetTest, public testing::WithParamInterface<ActionSheetKeyCase> {};

TEST_P(ActionSheetKeyTest, EscapeIsItsCancel) {
    const ActionSheetKeyCase& c = GetParam();
    auto field = std::make_shared<ui::TextField>(gfx::Rect{20, 100, 300, 30});
    first->view()->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    std::vector<std::string> log;
    auto sheet = std::make_shared<ui::ActionSheet>("Vous êtes sur le point de supprimer votre compte !");
    sheet->addButtonWithTitle("Confirmer la suppression", [&] { log.push_back("confirm"); });
    sheet->setDestructiveButtonWithTitle("Annuler", nullptr);
    // With a cancel button, the indices are 0 for the confirm button, 1 for the red "Annuler" and
    // 2 for "Fermer"; without it, only 0 and 1 exist.
    if (c.withCancel) sheet->setCancelButtonWithTitle("Fermer", [&] { log.push_back("cancel"); });
    // The handler logs -1 when the sheet leaves with no button chosen, as Escape does when there
    // is no cancel button.
    sheet->setDismissHandler([&](long index) { log.push_back("dismissed " + std::to_string(index)); });
    sheet->showInView(*first->view());

    EXPECT_TRUE(host.pressKey(c.key)) << "a sheet in front takes the keys";
    EXPECT_EQ(log, c.log);
    // An empty expected log means the key left the sheet shown and still in its superview.
    EXPECT_EQ(sheet->isVisible(), c.log.empty());
    EXPECT_EQ(sheet->superview() != nullptr, c.log.empty());
    // A sheet that is still shown also keeps typing from the field; it is then dismissed through
    // button 1, which has no block, so the log stays as checked.
    if (sheet->isVisible()) {
        EXPECT_FALSE(host.typeText("a"));
        sheet->dismissWithClickedButtonIndex(1, false);
    }
    // first is the field's controller, so a key passed on to it would show up as "escape" in its
    // log.
    EXPECT_TRUE(first->log.empty()) << "the screen behind heard the key";
    EXPECT_EQ(field->text(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ActionSheetKeyTest,
    testing::Values(ActionSheetKeyCase{"EscapeOnTheCancel", true, ui::KeyCommand::Escape, {"cancel", "dismissed 2"}},
                    ActionSheetKeyCase{"EscapeWithoutCancel", false, ui::KeyCommand::Escape, {"dismissed -1"}},
                    ActionSheetKeyCase{"Return", true, ui::KeyCommand::Return, {}},
                    ActionSheetKeyCase{"ReturnWithoutCancel", false, ui::KeyCommand::Return, {}},
                    ActionSheetKeyCase{"Tab", false, ui::KeyCommand::Tab, {}}),
    [](const auto& test) { return std::string(test.param.name); });

// With nothing in front, Escape is the escape action along the first
// responder's chain (a screen cancels what it has open); with no first
// responder nobody takes it.
TEST_F(SheetTest, EscapeWithNothingInFrontGoesUpTheFirstRespondersChain) {
    auto field = std::make_shared<ui::TextField>(gfx::Rect{20, 100, 300, 30});
    first->view()->addSubview(field);
    // With no first responder, Escape has no chain to climb and goes unhandled.
    EXPECT_FALSE(host.pressKey(ui::KeyCommand::Escape));
    EXPECT_TRUE(first->log.empty());
    ASSERT_TRUE(field->becomeFirstResponder());
    // From the field, the escape action climbs to first, the screen holding it, whose bound
    // handler logs it.
    EXPECT_TRUE(host.pressKey(ui::KeyCommand::Escape));
    EXPECT_EQ(first->log, std::vector<std::string>{"escape"});
}

// ---- progress HUD and badge ------------------------------------------------------

TEST_F(SheetTest, TextHUDSitsBelowTheCentreAndRemovesItselfAfterTheDelay) {
    // The manual clock makes runFor advance time without waiting, so the 3-second delay is stepped
    // exactly.
    testsupport::ScopedManualClock clock;
    ui::View& view = *first->view();
    auto hud = ui::ProgressHUD::showHUDAddedTo(view, true);
    hud->setMode(ui::ProgressHUDMode::Text);
    // The label is emptied so the details text is the only text in the box.
    hud->setLabelText("");
    hud->setDetailsLabelText("Impossible de partager cet article");
    hud->setMargin(10);
    // The box's centre sits yOffset, 150 points, below the view's centre, as the checks below
    // show.
    hud->setYOffset(150);
    hud->setRemoveFromSuperViewOnHide(true);
    bool completed = false;
    hud->setCompletionBlock([&] { completed = true; });
    // An animated hide after a 3-second delay; with removeFromSuperViewOnHide, the HUD leaves the
    // view once the fade ends.
    hud->hide(true, 3.0);
    host.layout();
    EXPECT_EQ(hud->superview(), &view);
    gfx::Rect box = hud->boxFrame();
    EXPECT_NEAR(box.midY(), view.bounds().midY() + 150, 1);
    EXPECT_NEAR(box.midX(), view.bounds().midX(), 1);

    first->view()->setBackgroundColor(gfx::Color::white());
    auto image = host.snapshot(window.get());
    testsupport::keepSnapshot(image, "hud");
    gfx::Rect inWindow = hud->convertRectToView(box, nullptr);
    // Just inside the box's left edge, the HUD's dark 0.2-white box shows.
    EXPECT_TRUE(uitest::colorNear(uitest::colorAt(image, inWindow.minX() + 3, inWindow.midY()),
                                  gfx::Color::colorWithWhite(0.2)));
    // Without dimBackground, the rest of the screen keeps its white.
    EXPECT_TRUE(uitest::colorNear(uitest::colorAt(image, 5, 300), gfx::Color::white()));  // not dimmed

    // At 2.9 seconds the delay has not run out, and the HUD is still in the view.
    testsupport::runFor(2.9);
    EXPECT_EQ(hud->superview(), &view);
    testsupport::runFor(0.2);  // the delay: the fade starts
    host.finishAnimations();
    // The finished fade removes the HUD and runs its completion block.
    EXPECT_EQ(hud->superview(), nullptr);
    EXPECT_TRUE(completed);
}

TEST_F(SheetTest, HUDDimsTheBackgroundAndAShowCancelsAPendingHide) {
    testsupport::ScopedManualClock clock;
    ui::View& view = *first->view();
    view.setBackgroundColor(gfx::Color::white());
    auto hud = ui::ProgressHUD::showHUDAddedTo(view, false);
    hud->setDimBackground(true);
    hud->hide(false, 1.0);
    // show() cancels the hide pending for 1 second, so after 1.5 seconds the HUD is still shown.
    hud->show(false);
    testsupport::runFor(1.5);
    EXPECT_TRUE(hud->isShowing());
    EXPECT_FALSE(hud->isHidden());
    host.layout();
    auto image = host.snapshot(window.get());
    // With dimBackground, the white screen reads as 0.5 white away from the box.
    EXPECT_TRUE(uitest::colorNear(uitest::colorAt(image, 5, 300), gfx::Color::colorWithWhite(0.5)));
    // hideHUDForView finds the HUD in the view and removes it at once; a second call finds none
    // and reports false.
    EXPECT_TRUE(ui::ProgressHUD::hideHUDForView(view, false));
    EXPECT_EQ(hud->superview(), nullptr);
    EXPECT_FALSE(ui::ProgressHUD::hideHUDForView(view, false));
}

// A row with nothing unread shows no badge: "0" (and no text) draws no pill,
// a count does.
TEST_F(SheetTest, BadgeDrawsNoPillForAZeroCount) {
    // Each case is traced by its text; drawn says whether the red pill should appear.
    for (auto [text, drawn] : std::vector<std::pair<std::string, bool>>{{"0", false}, {"", false}, {"3", true}}) {
        SCOPED_TRACE(text);
        auto badge = std::make_shared<ui::BadgeView>(gfx::Rect{0, 0, 60, 24});
        badge->setText(text);
        badge->setBadgeColor(gfx::Color{1, 0, 0, 1});
        badge->setCentersHorizontally(true);
        badge->setBackgroundColor(gfx::Color::black());
        auto image = badge->snapshot(2);
        gfx::Rect pill = badge->badgeFrame();
        // The sample point lies half the pill's height in from its left edge and 3 points down,
        // inside the red fill but clear of the rounded end.
        EXPECT_EQ(uitest::colorNear(uitest::colorAt(image, pill.minX() + pill.height() / 2, pill.minY() + 3),
                                    gfx::Color{1, 0, 0, 1}, 0.1),
                  drawn);
    }
}

TEST_F(SheetTest, BadgeFitsItsTextAndDrawsItsOutline) {
    auto badge = std::make_shared<ui::BadgeView>(gfx::Rect{0, 0, 60, 24});
    badge->setText("0");
    badge->setBadgeColor(gfx::Color{1, 0, 0, 1});
    badge->setShowsOutline(true);
    badge->setOutlineColor(gfx::Color::white());
    badge->setCentersHorizontally(true);
    badge->setBackgroundColor(gfx::Color::black());
    gfx::Rect one = badge->badgeFrame();
    // With centersHorizontally, the pill is centred on the view's width of 60, so its mid x is 30.
    EXPECT_NEAR(one.midX(), 30, 0.5);
    badge->setText("128");
    // Three digits make a wider pill than one.
    EXPECT_GT(badge->badgeFrame().width(), one.width());
    auto image = badge->snapshot(2);
    testsupport::keepSnapshot(image, "badge");
    gfx::Rect pill = badge->badgeFrame();
    // On the pill's top edge, the outline draws white.
    EXPECT_TRUE(uitest::colorNear(uitest::colorAt(image, pill.midX(), pill.minY() + 0.5), gfx::Color::white(), 0.15));
    EXPECT_TRUE(uitest::colorNear(uitest::colorAt(image, pill.minX() + pill.height() / 2, pill.minY() + 3),
                                  gfx::Color{1, 0, 0, 1}, 0.1));
    // The corner outside the pill keeps the view's black background.
    EXPECT_TRUE(uitest::colorNear(uitest::colorAt(image, 1, 1), gfx::Color::black()));
}

}  // namespace
