// View controllers through the headless host: the appearance calls of a
// window's root, of pushes and pops on a navigation stack and of a modal
// presentation over it, containment, memory warnings and the navigation
// bar's place.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/core/objects/NotificationCenter.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/testing/HeadlessHost.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/core/Window.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/text/TextField.h"
#include "tests/platform/ui/Recorder.h"
#include "tests/support/RunLoopDrivers.h"

namespace {

using uitest::Journal;
using uitest::RecordingController;
using Lines = std::vector<std::string>;

class NavigationRecorder : public ui::NavigationControllerDelegate {
public:
    explicit NavigationRecorder(Journal journal) : journal_(std::move(journal)) {}
    void willShowViewController(ui::NavigationController&, ui::ViewController& vc, bool) override {
        journal_->push_back("delegate willShow " + static_cast<RecordingController&>(vc).name());
    }
    void didShowViewController(ui::NavigationController&, ui::ViewController& vc, bool) override {
        journal_->push_back("delegate didShow " + static_cast<RecordingController&>(vc).name());
    }

private:
    Journal journal_;
};

// A screen whose view is a table of numbered rows.
class TableScreen : public ui::ViewController, public ui::TableViewDataSource {
public:
    void loadView() override {
        auto table = std::make_shared<ui::TableView>(gfx::Rect{0, 0, 375, 667});
        setView(table);
    }
    void viewDidLoad() override { table().setDataSource(std::static_pointer_cast<TableScreen>(ref())); }
    ui::TableView& table() { return static_cast<ui::TableView&>(*view()); }
    long numberOfRowsInSection(ui::TableView&, long) override { return 40; }
    core::Ref<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& p) override {
        auto cell = table.dequeueReusableCellWithIdentifier("Row");
        if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "Row");
        cell->textLabel()->setText("Row " + std::to_string(p.row));
        return cell;
    }
};

class ControllerTest : public testing::Test {
protected:
    ui::HeadlessHost host;
    Journal journal = uitest::makeJournal();
    core::Ref<RecordingController> make(const std::string& name) {
        return std::make_shared<RecordingController>(name, journal);
    }
    Lines take() {
        Lines out = *journal;
        journal->clear();
        return out;
    }
};

TEST_F(ControllerTest, WindowRootLoadsItsViewAndAppearsWhenShown) {
    auto a = make("A");
    auto window = std::make_shared<ui::Window>();
    window->setRootViewController(a);
    // The window is not shown yet: the view is loaded, nothing appears.
    EXPECT_EQ(take(), (Lines{"A viewDidLoad"}));
    EXPECT_EQ(a->view()->frame(), window->bounds());
    window->makeKeyAndVisible();
    EXPECT_EQ(take(), (Lines{"A willAppear", "A didAppear"}));
    EXPECT_TRUE(window->isKeyWindow());
    // Replacing the root makes the old one disappear and the new one appear.
    auto b = make("B");
    window->setRootViewController(b);
    EXPECT_EQ(take(), (Lines{"A willDisappear", "A didDisappear", "B viewDidLoad", "B willAppear", "B didAppear"}));
}

TEST_F(ControllerTest, PushAndPopSendAppearanceCallsAroundTheTransition) {
    testsupport::ScopedManualClock clock;
    auto a = make("A");
    auto nav = std::make_shared<ui::NavigationController>(a);
    auto delegate = std::make_shared<NavigationRecorder>(journal);
    nav->setDelegate(delegate);
    auto window = host.makeWindow(nav);
    EXPECT_EQ(take(), (Lines{"A viewDidLoad", "A willAppear", "A didAppear"}));

    auto b = make("B");
    nav->pushViewController(b, true);
    EXPECT_EQ(take(), (Lines{"B willMoveToParent", "B viewDidLoad", "delegate willShow B", "A willDisappear animated",
                             "B willAppear animated"}));
    EXPECT_EQ(nav->topViewController(), b.get());
    EXPECT_EQ(b->navigationController(), nav.get());
    // The did-calls come when the transition's time has passed on the run loop's clock.
    testsupport::runFor(ui::ViewController::PushDuration / 2);
    EXPECT_EQ(take(), Lines{});
    testsupport::runFor(ui::ViewController::PushDuration);
    EXPECT_EQ(take(),
              (Lines{"A didDisappear animated", "B didAppear animated", "B didMoveToParent", "delegate didShow B"}));
    EXPECT_EQ(a->view()->superview(), nullptr);

    auto popped = nav->popViewController(true);
    EXPECT_EQ(popped, b);
    EXPECT_EQ(take(), (Lines{"B willMoveToParent(null)", "delegate willShow A", "B willDisappear animated",
                             "A willAppear animated"}));
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    host.finishAnimations();
    EXPECT_EQ(take(), (Lines{"B didDisappear animated", "A didAppear animated", "B didMoveToParent(null)",
                             "delegate didShow A"}));
    EXPECT_EQ(b->parentViewController(), nullptr);
}

TEST_F(ControllerTest, PopToRootOnlyTheTopDisappears) {
    auto a = make("A");
    auto nav = std::make_shared<ui::NavigationController>(a);
    auto window = host.makeWindow(nav);
    auto b = make("B"), c = make("C");
    nav->pushViewController(b, false);
    nav->pushViewController(c, false);
    take();
    auto removed = nav->popToRootViewController(false);
    EXPECT_EQ(removed.size(), 2u);
    EXPECT_EQ(take(), (Lines{"B willMoveToParent(null)", "C willMoveToParent(null)", "C willDisappear", "A willAppear",
                             "C didDisappear", "A didAppear", "B didMoveToParent(null)", "C didMoveToParent(null)"}));
    EXPECT_EQ(nav->topViewController(), a.get());
}

// A form that gives its field the keyboard as it will appear (a login).
class FieldFirstScreen : public ui::ViewController {
public:
    core::Ref<ui::TextField> field = std::make_shared<ui::TextField>(gfx::Rect{20, 100, 200, 30});
    bool tookTheKeyboard = false;
    void viewDidLoad() override {
        ui::ViewController::viewDidLoad();
        view()->addSubview(field);
    }
    void viewWillAppear(bool animated) override {
        ui::ViewController::viewWillAppear(animated);
        tookTheKeyboard = field->becomeFirstResponder();
    }
};

// A presented screen's view is in the window when it will appear, alone or
// as the top of a presented navigation controller, animated or not.
TEST_F(ControllerTest, AFieldTakesTheKeyboardAsItsPresentedScreenWillAppear) {
    for (bool inNavigation : {false, true}) {
        for (bool animated : {false, true}) {
            SCOPED_TRACE(std::string(inNavigation ? "in a navigation controller" : "alone") +
                         (animated ? ", animated" : ""));
            testsupport::ScopedManualClock clock;
            auto nav = std::make_shared<ui::NavigationController>(make("A"));
            auto window = host.makeWindow(nav);
            auto form = std::make_shared<FieldFirstScreen>();
            if (inNavigation)
                nav->presentViewController(std::make_shared<ui::NavigationController>(form), animated);
            else
                nav->presentViewController(form, animated);
            EXPECT_TRUE(form->tookTheKeyboard);
            EXPECT_TRUE(form->field->isFirstResponder());
            host.finishAnimations();
            EXPECT_TRUE(form->field->isFirstResponder());
        }
    }
}

TEST_F(ControllerTest, ModalOverANavigationStackAndItsDismissal) {
    testsupport::ScopedManualClock clock;
    auto a = make("A");
    auto nav = std::make_shared<ui::NavigationController>(a);
    auto window = host.makeWindow(nav);
    auto b = make("B");
    nav->pushViewController(b, false);
    take();

    auto c = make("C");
    bool presented = false;
    b->presentViewController(c, true, [&] { presented = true; });
    EXPECT_EQ(take(), (Lines{"C viewDidLoad", "B willDisappear animated", "C willAppear animated"}));
    EXPECT_FALSE(presented);
    // The outermost container presents; its children see what it presents.
    EXPECT_EQ(c->presentingViewController(), nav.get());
    EXPECT_EQ(b->presentedViewController(), c.get());
    EXPECT_EQ(c->view()->frame(), window->bounds());
    host.finishAnimations();
    EXPECT_EQ(take(), (Lines{"C didAppear animated", "B didDisappear animated"}));
    EXPECT_TRUE(presented);
    EXPECT_EQ(nav->view()->window(), nullptr);

    bool dismissed = false;
    c->dismissViewController(true, [&] { dismissed = true; });
    EXPECT_EQ(take(), (Lines{"C willDisappear animated", "B willAppear animated"}));
    EXPECT_TRUE(testsupport::runUntil([&] { return dismissed; }));
    EXPECT_EQ(take(), (Lines{"B didAppear animated", "C didDisappear animated"}));
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    EXPECT_EQ(c->presentingViewController(), nullptr);
    EXPECT_EQ(nav->view()->window(), window.get());

    // The child that presented can dismiss too: what its container presents goes.
    auto d = make("D");
    b->presentViewController(d, false);
    take();
    b->dismissViewController(false);
    EXPECT_EQ(take(), (Lines{"D willDisappear", "B willAppear", "B didAppear", "D didDisappear"}));
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    EXPECT_EQ(d->view()->window(), nullptr);
    EXPECT_EQ(nav->view()->window(), window.get());
}

// Presented over the full screen (a share sheet), the controller beneath
// stays on screen: it neither disappears nor appears again.
TEST_F(ControllerTest, OverTheFullScreenTheControllerBeneathStaysOnScreen) {
    auto a = make("A");
    auto nav = std::make_shared<ui::NavigationController>(a);
    auto window = host.makeWindow(nav);
    take();
    auto sheet = make("S");
    sheet->setModalPresentationStyle(ui::ModalPresentationStyle::OverFullScreen);
    a->presentViewController(sheet, false);
    EXPECT_EQ(take(), (Lines{"S viewDidLoad", "S willAppear", "S didAppear"}));
    EXPECT_EQ(nav->view()->window(), window.get()) << "beneath the sheet";
    a->dismissViewController(false);
    EXPECT_EQ(take(), (Lines{"S willDisappear", "S didDisappear"}));
    EXPECT_EQ(nav->presentedViewController(), nullptr);
}

TEST_F(ControllerTest, ChildrenHearTheirParentsAppearanceAndTheirOwnPlacement) {
    auto parent = make("P");
    auto window = host.makeWindow(parent);
    take();
    auto child = make("C");
    parent->addChildViewController(child);
    parent->view()->addSubview(child->view());
    child->didMoveToParentViewController(parent.get());
    EXPECT_EQ(take(),
              (Lines{"C willMoveToParent", "C viewDidLoad", "C willAppear", "C didAppear", "C didMoveToParent"}));

    // The parent's appearance calls are forwarded to the child it shows.
    window->setRootViewController(make("Other"));
    EXPECT_EQ(take(), (Lines{"P willDisappear", "C willDisappear", "P didDisappear", "C didDisappear",
                             "Other viewDidLoad", "Other willAppear", "Other didAppear"}));
    window->setRootViewController(parent);
    EXPECT_EQ(take(), (Lines{"Other willDisappear", "Other didDisappear", "P willAppear", "C willAppear", "P didAppear",
                             "C didAppear"}));

    child->willMoveToParentViewController(nullptr);
    child->view()->removeFromSuperview();
    child->removeFromParentViewController();
    EXPECT_EQ(take(),
              (Lines{"C willMoveToParent(null)", "C willDisappear", "C didDisappear", "C didMoveToParent(null)"}));
    EXPECT_TRUE(parent->childViewControllers().empty());
}

// A container that lets its child go before it removes the child's view
// (and puts both back the other way round): the child's appearance calls
// follow its view out of the window and into it, each time, so that the
// child never stays "appeared" off screen.
TEST_F(ControllerTest, AChildsAppearanceFollowsItsViewWhateverTheOrderOfTheContainer) {
    auto parent = make("P");
    auto window = host.makeWindow(parent);
    auto child = make("C");
    parent->addChildViewController(child);
    parent->view()->addSubview(child->view());
    child->didMoveToParentViewController(parent.get());
    take();
    for (int round = 0; round < 2; ++round) {
        child->removeFromParentViewController();
        child->view()->removeFromSuperview();
        EXPECT_EQ(take(), (Lines{"C didMoveToParent(null)", "C willDisappear", "C didDisappear"})) << round;
        EXPECT_FALSE(child->isViewVisible());
        parent->addChildViewController(child);
        parent->view()->addSubview(child->view());
        child->didMoveToParentViewController(parent.get());
        EXPECT_EQ(take(), (Lines{"C willMoveToParent", "C willAppear", "C didAppear", "C didMoveToParent"})) << round;
        EXPECT_TRUE(child->isViewVisible());
    }
}

// A container that replaces its child while its own appearance runs (a
// side panel that shows a new centre as the login over it goes away): the
// child let go in the middle disappears with its view, and appears again,
// in full, the next time it is shown.
TEST_F(ControllerTest, AChildLetGoWhileItAppearsDisappearsAndAppearsAgainWhenShownLater) {
    testsupport::ScopedManualClock clock;
    auto parent = make("P");
    auto window = host.makeWindow(parent);
    auto swap = [&](const core::Ref<RecordingController>& out, const core::Ref<RecordingController>& in) {
        out->willMoveToParentViewController(nullptr);
        out->view()->removeFromSuperview();
        out->removeFromParentViewController();
        parent->addChildViewController(in);
        parent->view()->addSubview(in->view());
        in->didMoveToParentViewController(parent.get());
    };
    auto first = make("C");
    parent->addChildViewController(first);
    parent->view()->addSubview(first->view());
    first->didMoveToParentViewController(parent.get());
    auto modal = make("M");
    parent->presentViewController(modal, false);
    auto second = make("D");
    second->loadViewIfNeeded();
    take();

    parent->dismissViewController(true);
    swap(first, second);  // while the dismissal runs
    host.finishAnimations();
    EXPECT_EQ(take(), (Lines{"M willDisappear animated", "P willAppear animated", "C willAppear animated",
                             "C willMoveToParent(null)", "C willDisappear", "C didDisappear", "C didMoveToParent(null)",
                             "D willMoveToParent", "D willAppear", "D didAppear", "D didMoveToParent",
                             "P didAppear animated", "M didDisappear animated"}));
    EXPECT_FALSE(first->isViewVisible());

    swap(second, first);
    EXPECT_EQ(take(), (Lines{"D willMoveToParent(null)", "D willDisappear", "D didDisappear", "D didMoveToParent(null)",
                             "C willMoveToParent", "C willAppear", "C didAppear", "C didMoveToParent"}));
    EXPECT_TRUE(first->isViewVisible());
}

TEST_F(ControllerTest, MemoryWarningReachesControllersOnScreen) {
    auto a = make("A");
    auto nav = std::make_shared<ui::NavigationController>(a);
    auto window = host.makeWindow(nav);
    nav->pushViewController(make("B"), false);
    take();
    int posted = 0;
    auto token = core::NotificationCenter::defaultCenter().addObserver(
        "UIApplicationDidReceiveMemoryWarningNotification", nullptr, [&](const core::Notification&) { ++posted; });
    ui::Application::sharedApplication()->receiveMemoryWarning();
    core::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(take(), (Lines{"A memoryWarning", "B memoryWarning"}));
}

TEST_F(ControllerTest, NavigationBarSitsUnderTheStatusBarAndHides) {
    auto a = make("A");
    auto b = make("B");
    b->setEdgesForExtendedLayout(ui::RectEdgeNone);
    auto nav = std::make_shared<ui::NavigationController>(a);
    auto window = host.makeWindow(nav);
    host.layout();
    EXPECT_EQ(nav->navigationBar()->frame(), (gfx::Rect{0, 20, 375, 44}));
    // A controller extends under the translucent bar unless told otherwise.
    EXPECT_EQ(a->view()->frame(), (gfx::Rect{0, 0, 375, 667}));
    nav->pushViewController(b, false);
    host.layout();
    EXPECT_EQ(b->view()->frame(), (gfx::Rect{0, 64, 375, 603}));

    bool hiddenSeen = false;
    nav->setNavigationBarHidden(true, true);
    hiddenSeen = nav->navigationBar()->isHidden();
    EXPECT_TRUE(hiddenSeen);
    EXPECT_TRUE(nav->isNavigationBarHidden());
    host.layout();
    EXPECT_EQ(b->view()->frame(), (gfx::Rect{0, 0, 375, 667}));
    nav->setNavigationBarHidden(false);
    host.layout();
    EXPECT_FALSE(nav->navigationBar()->isHidden());
    EXPECT_EQ(b->view()->frame(), (gfx::Rect{0, 64, 375, 603}));
}

// A small icon in the bar takes taps in the bar's whole height and half the
// margin beside it; the bar between two items takes none.
TEST_F(ControllerTest, ABarItemTakesTapsInTheBarsWholeHeight) {
    auto a = make("A");
    int menuTaps = 0, shareTaps = 0;
    auto icon = [](int& taps) {
        auto button = std::make_shared<ui::Button>(gfx::Rect{0, 0, 22, 22});
        button->addHandler(ui::ControlEventTouchUpInside, [&taps](ui::Control&) { ++taps; });
        return button;
    };
    a->navigationItem()->setLeftBarButtonItems({ui::BarButtonItem::withCustomView(icon(menuTaps))});
    a->navigationItem()->setRightBarButtonItems({ui::BarButtonItem::withCustomView(icon(shareTaps))});
    auto nav = std::make_shared<ui::NavigationController>(a);
    auto window = host.makeWindow(nav);
    host.layout();
    // The bar spans y 20 to 64; the menu icon x 8 to 30, the share icon x 345 to 367.
    struct Case {
        gfx::Point at;
        int menu, share;
    };
    const Case cases[] = {
        {{19, 42}, 1, 0},   // the icon's middle
        {{19, 21}, 1, 0},   // the bar's top edge
        {{19, 63}, 1, 0},   // the bar's bottom edge
        {{5, 25}, 1, 0},    // half the margin beside it
        {{356, 62}, 0, 1},  // the other side's icon, low in the bar
        {{187, 42}, 0, 0},  // the bar between them
    };
    for (const auto& c : cases) {
        menuTaps = shareTaps = 0;
        host.tapAt(c.at);
        EXPECT_EQ(menuTaps, c.menu) << c.at.x << "," << c.at.y;
        EXPECT_EQ(shareTaps, c.share) << c.at.x << "," << c.at.y;
    }
}

// An interstitial hides the status bar while it is shown: a layout made
// meanwhile must not keep the bars 20 points up once it is back.
TEST_F(ControllerTest, TheBarsFollowTheStatusBarWhenItHidesAndComesBack) {
    auto a = make("A");
    a->setEdgesForExtendedLayout(ui::RectEdgeNone);
    auto nav = std::make_shared<ui::NavigationController>(a);
    auto window = host.makeWindow(nav);
    host.layout();
    auto& app = ui::Application::sharedApplication();
    app->setStatusBarHidden(true);
    host.layout();
    EXPECT_EQ(nav->navigationBar()->frame(), (gfx::Rect{0, 0, 375, 44}));
    EXPECT_EQ(a->view()->frame(), (gfx::Rect{0, 44, 375, 623}));
    app->setStatusBarHidden(false);
    host.layout();
    EXPECT_EQ(nav->navigationBar()->frame(), (gfx::Rect{0, 20, 375, 44}));
    EXPECT_EQ(a->view()->frame(), (gfx::Rect{0, 64, 375, 603}));
}

class LayoutRecorder : public RecordingController {
public:
    using RecordingController::RecordingController;
    void viewWillLayoutSubviews() override {
        layouts.push_back("will " + std::to_string(int(view()->bounds().width())));
    }
    void viewDidLayoutSubviews() override { layouts.push_back("did"); }
    std::vector<std::string> layouts;
};

TEST_F(ControllerTest, LayoutCallsBracketTheViewsLayoutAndTitlesReachTheBar) {
    auto a = std::make_shared<LayoutRecorder>("A", journal);
    a->setTitle("Radios");
    auto nav = std::make_shared<ui::NavigationController>(a);
    auto window = host.makeWindow(nav);
    host.layout();
    EXPECT_EQ(a->layouts, (std::vector<std::string>{"will 375", "did"}));
    host.layout();
    EXPECT_EQ(a->layouts.size(), 2u);  // nothing changed: no second pass
    a->view()->setNeedsLayout();
    EXPECT_TRUE(testsupport::runUntil([&] { return a->layouts.size() == 4; }));  // the host lays out on its next turn

    EXPECT_EQ(a->navigationItem()->title(), "Radios");
    auto b = make("B");
    b->navigationItem()->setTitle("Titres");
    nav->pushViewController(b, false);
    std::string dump = host.dumpTree();
    EXPECT_NE(dump.find("\"class\":\"ui::NavigationBar\",\"frame\":[0,20,375,44]"), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"title\":\"Titres\""), std::string::npos) << dump;
    EXPECT_FALSE(b->isEditing());
    b->setEditing(true, true);
    EXPECT_TRUE(b->valueForKey("editing").boolValue());
}

TEST_F(ControllerTest, ANewTitleReplacesTheOneOfTheItemAndTheBar) {
    auto a = make("A");
    a->setTitle("Radios");
    auto nav = std::make_shared<ui::NavigationController>(a);
    auto window = host.makeWindow(nav);
    host.layout();
    a->setTitle("Podcasts");
    EXPECT_EQ(a->navigationItem()->title(), "Podcasts");
    std::string dump = host.dumpTree();
    EXPECT_NE(dump.find("\"title\":\"Podcasts\""), std::string::npos) << dump;
    EXPECT_EQ(dump.find("Radios"), std::string::npos) << dump;
}

// A table that is a screen's view inside a navigation controller starts
// below the bars when the screen asks for it (the default) and its view
// extends under them.
struct InsetCase {
    const char* name;
    bool adjusts;
    unsigned edges;
    bool barHidden;
    bool statusBarHidden;
    double inset;      // the table's top content inset
    double firstRowY;  // where row 0 is drawn, in the window
};

class ScrollViewInsetTest : public ControllerTest, public testing::WithParamInterface<InsetCase> {
protected:
    void TearDown() override { ui::Application::sharedApplication()->setStatusBarHidden(false); }
};

TEST_P(ScrollViewInsetTest, TopInsetFollowsTheBars) {
    const InsetCase& c = GetParam();
    auto screen = std::make_shared<TableScreen>();
    screen->setAutomaticallyAdjustsScrollViewInsets(c.adjusts);
    screen->setEdgesForExtendedLayout(c.edges);
    auto nav = std::make_shared<ui::NavigationController>(screen);
    nav->setNavigationBarHidden(c.barHidden);
    auto window = host.makeWindow(nav);
    // After the root appeared, which applies its own status bar preference.
    ui::Application::sharedApplication()->setStatusBarHidden(c.statusBarHidden);
    nav->view()->setNeedsLayout();
    host.layout();
    ui::TableView& table = screen->table();
    EXPECT_EQ(table.contentInset().top, c.inset);
    EXPECT_EQ(table.scrollIndicatorInsets().top, c.inset);
    EXPECT_EQ(table.contentOffset().y, -c.inset);
    auto row0 = table.cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(row0);
    EXPECT_EQ(row0->convertRectToView(row0->bounds(), nullptr).minY(), c.firstRowY);
    // Laying out again adds nothing more.
    nav->view()->setNeedsLayout();
    host.layout();
    EXPECT_EQ(table.contentInset().top, c.inset);
    if (const char* dir = std::getenv("UI_TEST_SNAPSHOT_DIR"))
        host.snapshotToPNG(window.get(), std::string(dir) + "/inset-" + c.name + ".png");
}

INSTANTIATE_TEST_SUITE_P(Cases, ScrollViewInsetTest,
                         testing::Values(InsetCase{"under_the_bar", true, ui::RectEdgeAll, false, false, 64, 64},
                                         InsetCase{"not_adjusted", false, ui::RectEdgeAll, false, false, 0, 0},
                                         InsetCase{"below_the_bar", true, ui::RectEdgeNone, false, false, 0, 64},
                                         InsetCase{"bar_hidden", true, ui::RectEdgeAll, true, false, 20, 20},
                                         InsetCase{"no_status_bar", true, ui::RectEdgeAll, false, true, 44, 44}),
                         [](const testing::TestParamInfo<InsetCase>& p) { return std::string(p.param.name); });

TEST_F(ControllerTest, ScrollViewInsetFollowsTheBarWhenItHides) {
    auto screen = std::make_shared<TableScreen>();
    auto nav = std::make_shared<ui::NavigationController>(screen);
    auto window = host.makeWindow(nav);
    host.layout();
    ui::TableView& table = screen->table();
    ASSERT_EQ(table.contentInset().top, 64);
    nav->setNavigationBarHidden(true);
    host.layout();
    EXPECT_EQ(table.contentInset().top, 20);
    EXPECT_EQ(table.contentOffset().y, -20);
    // Scrolled away from the top, the content stays where it is.
    table.setContentOffset({0, 300});
    nav->setNavigationBarHidden(false);
    host.layout();
    EXPECT_EQ(table.contentInset().top, 64);
    EXPECT_EQ(table.contentOffset().y, 300);
}

}  // namespace
