// The radio picker in the headless host over a real store and the
// development server's logos: the strip, the selection and the delegate's
// call, the radios-changed reload (logos kept), the centring inset.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/objects/NotificationCenter.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/core/ValueConversions.h"
#include "radio/core/model/KRRadio.h"
#include "radio/screens/picker/KRRadioCollectionViewCell.h"
#include "radio/screens/picker/KRRadioPickerViewController.h"
#include "tests/radio/core/RadioTestSupport.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/screens/ScenarioFixture.h"

namespace {

// A screen holding the picker as a child, as the home and history screens do.
class PickerHost : public ui::ViewController {
public:
    // Keeps the picker and its frame until the host's view loads, where the frame is applied to
    // the picker's view.
    PickerHost(core::Ref<KRRadioPickerViewController> picker, gfx::Rect frame)
        : picker_(std::move(picker)), frame_(frame) {}
    // Adds the picker as a child view controller: it is added as a child, framed and put in the
    // view tree before didMoveToParentViewController tells it that it has a parent.
    void viewDidLoad() override {
        view()->setBackgroundColor(gfx::Color::fromRGB255(51, 51, 51));
        addChildViewController(picker_);
        picker_->view()->setFrame(frame_);
        view()->addSubview(picker_->view());
        picker_->didMoveToParentViewController(this);
    }

private:
    core::Ref<KRRadioPickerViewController> picker_;
    gfx::Rect frame_;
};

// Records every didPickRadio call in two parallel vectors, so the tests can check both which
// picker sent each call and which radio it sent. answersDidPickRadio returns true, so the picker
// sends to it.
struct Picks : KRRadioPickerViewControllerDelegate {
    bool answersDidPickRadio() const override { return true; }
    void didPickRadio(KRRadioPickerViewController& picker, const core::Ref<KRRadio>& radio) override {
        pickers.push_back(&picker);
        radios.push_back(radio);
    }
    std::vector<KRRadioPickerViewController*> pickers;
    std::vector<core::Ref<KRRadio>> radios;
};

class KRRadioPickerTest : public testsupport::ScenarioFixture {
protected:
    // Inserts an enabled or disabled radio into the test store, titled "Radio N". Its logo cycles
    // through the server's three images: identifier 4 gives (4 - 1) % 3 + 1 = 1, so radio-1.png.
    core::Ref<KRRadio> addRadio(int identifier, bool enabled = true) {
        return std::dynamic_pointer_cast<KRRadio>(radiotest::insert(
            "Radio", {{"identifier", identifier},
                      {"title", "Radio " + std::to_string(identifier)},
                      {"media", server.url("/media/radio-" + std::to_string((identifier - 1) % 3 + 1) + ".png")},
                      {"enabled", enabled}}));
    }

    // The default frame is 375 points wide and 50 tall at y = 100, inside a PickerHost opened in
    // the headless host.
    core::Ref<KRRadioPickerViewController> openPicker(gfx::Rect frame = {0, 100, 375, 50}) {
        auto picker = KRRadioPickerViewController::create();
        open(std::make_shared<PickerHost>(picker, frame));
        return picker;
    }

    // Returns one entry per item of section 0, in row order. An entry is null when the collection
    // view gives no cell for that row or the cell is not a KRRadioCollectionViewCell, so callers
    // check each entry.
    std::vector<core::Ref<KRRadioCollectionViewCell>> cells(KRRadioPickerViewController& picker) {
        std::vector<core::Ref<KRRadioCollectionViewCell>> out;
        long count = picker.collectionView()->numberOfItemsInSection(0);
        for (long row = 0; row < count; ++row)
            out.push_back(std::dynamic_pointer_cast<KRRadioCollectionViewCell>(
                picker.collectionView()->cellForItemAtIndexPath({0, row})));
        return out;
    }

    // Every cell shows a logo from the server (not the placeholder, not nothing).
    bool logosShown(KRRadioPickerViewController& picker) {
        // With no cells this returns false, so runUntil keeps waiting until the strip has at least
        // one cell.
        auto all = cells(picker);
        if (all.empty()) return false;
        for (const auto& cell : all) {
            if (!cell || !cell->imageView()->image()) return false;
            // "img_logo" is the placeholder's name, so a cell still showing it counts as not
            // loaded.
            if (ui::nameOfImage(cell->imageView()->image()) == "img_logo") return false;
        }
        return true;
    }

    // True where a cell's selection mark is visible. A missing cell counts as unmarked.
    std::vector<bool> marks(KRRadioPickerViewController& picker) {
        std::vector<bool> out;
        for (const auto& cell : cells(picker)) out.push_back(cell && !cell->selectedImageView()->isHidden());
        return out;
    }

    // Serves the development server's data; addRadio builds its logo URLs from it.
    testsupport::FixtureServer server{KESTREL_DEVSERVER_DATA};
};

TEST_F(KRRadioPickerTest, TapSelectsTheRadioMarksItAndTellsTheDelegateEachTime) {
    auto r1 = addRadio(1), r2 = addRadio(2), r3 = addRadio(3);
    auto picker = openPicker();
    auto picks = std::make_shared<Picks>();
    picker->setDelegate(picks);
    picker->setSelectedRadio(r1);
    ASSERT_TRUE(runUntil([&] { return logosShown(*picker); }));
    EXPECT_EQ(marks(*picker), (std::vector<bool>{true, false, false}));
    // Reads the cell size before any call to setCellSize, so 35 by 35 is the picker's default.
    EXPECT_EQ(picker->cellSize(), (gfx::Size{35, 35}));  // read before any was set

    ASSERT_TRUE(host().tap(*cells(*picker)[1]));
    EXPECT_EQ(picker->selectedRadio(), r2);
    ASSERT_EQ(picks->radios.size(), 1u);
    EXPECT_EQ(picks->pickers[0], picker.get());
    EXPECT_EQ(picks->radios[0], r2);
    host().layout();
    EXPECT_EQ(marks(*picker), (std::vector<bool>{false, true, false}));
    // The mark sits on the top edge, centred.
    auto cell = cells(*picker)[1];
    // The mark is 13 by 6 at the top of a 35-point cell, at x = (35 - 13) / 2 = 11.
    EXPECT_EQ(cell->selectedImageView()->frame(), (gfx::Rect{(35 - 13) / 2.0, 0, 13, 6}));
    // Waits for the logos again before cells are taken as `before`, so the comparison below starts
    // from settled cells.
    ASSERT_TRUE(runUntil([&] { return logosShown(*picker); }));

    // The radio already selected: nothing reloads, the delegate hears it again.
    auto before = cells(*picker);
    ASSERT_TRUE(host().tap(*before[1]));
    ASSERT_EQ(picks->radios.size(), 2u);
    EXPECT_EQ(picks->radios[1], r2);
    // Compares the cell references themselves: the same objects show that the second tap did not
    // reload the strip.
    EXPECT_EQ(cells(*picker), before);
    (void)r3;
}

// The picker as the program shows it (kestrel-screens
// KRRadioPickerViewController selected): the development server's radios
// listed, the second tapped once every logo shows, and marked.
TEST_F(KRRadioPickerTest, TheProgramsTappedSecondRadioIsTheGolden) {
    ASSERT_TRUE(openScenarioAsTheProgramDoes("KRRadioPickerViewController", "selected"));
    ASSERT_TRUE(runUntilScenarioReady());
    const auto& root = scenarioRoot();
    ASSERT_TRUE(root && !root->childViewControllers().empty());
    // The scenario's root holds the picker as its first child, as PickerHost does.
    auto picker = std::dynamic_pointer_cast<KRRadioPickerViewController>(root->childViewControllers().front());
    ASSERT_TRUE(picker);
    EXPECT_EQ(marks(*picker), (std::vector<bool>{false, true, false}));
    ASSERT_TRUE(picker->selectedRadio());
    EXPECT_EQ(picker->selectedRadio()->identifier(), core::Value(2));
    EXPECT_TRUE(logosShown(*picker));
    host().layout();  // as the program lays the window out before its tree is taken
    // Keeps a picture of the picker's view only, taken after the layout above.
    testsupport::keepSnapshot(host(), picker->view().get(), "KRRadioPickerViewController.selected");
    EXPECT_TRUE(matchesGolden("selected"));
}

TEST_F(KRRadioPickerTest, ADelegateThatDoesNotAnswerIsNotSent) {
    // Declines didPickRadio, so a tap must still select the radio but never reach the recording
    // vectors.
    struct Silent : Picks {
        bool answersDidPickRadio() const override { return false; }
    };
    addRadio(1);
    auto picker = openPicker();
    auto silent = std::make_shared<Silent>();
    picker->setDelegate(silent);
    ASSERT_TRUE(host().tap(*cells(*picker)[0]));
    EXPECT_TRUE(silent->radios.empty());
    EXPECT_EQ(picker->selectedRadio()->title(), "Radio 1");
}

TEST_F(KRRadioPickerTest, LogosStayAfterEveryReload) {
    // The comma operator inserts radios 1, 2 and 3 in that order.
    addRadio(1), addRadio(2), addRadio(3);
    auto picker = openPicker();
    ASSERT_TRUE(runUntil([&] { return logosShown(*picker); }));

    // The radios-changed notification (any sender) reloads from the store.
    core::NotificationCenter::defaultCenter().post(KRRadiosDidChangeSignificantlyNotification, nullptr);
    EXPECT_TRUE(runUntil([&] { return logosShown(*picker); })) << "logos lost after the notification";
    // So does a new selection, and a new cell size.
    picker->setSelectedRadio(KRRadio::radioWithIdentifier(core::Value(2), radiotest::radioContext()));
    EXPECT_TRUE(runUntil([&] { return logosShown(*picker); })) << "logos lost after a selection";
    picker->setCellSize({40, 40});
    EXPECT_TRUE(runUntil([&] { return logosShown(*picker); })) << "logos lost after a new cell size";
    // The marks are still those of radio 2, so neither the cell-size change nor the reloads
    // dropped the selection.
    EXPECT_EQ(marks(*picker), (std::vector<bool>{false, true, false}));
}

TEST_F(KRRadioPickerTest, TheRadiosChangedNotificationShowsTheNewListAndMarksTheSelectionAgain) {
    auto r1 = addRadio(1);
    auto r2 = addRadio(2);
    auto picker = openPicker();
    picker->setSelectedRadio(r2);
    EXPECT_EQ(cells(*picker).size(), 2u);

    addRadio(3);
    r1->setEnabled(false);
    // Saves the new radio and the disabling of radio 1 before the notification, so the reload
    // reads them from the store.
    ASSERT_TRUE(radiotest::radioContext()->save(nullptr));
    core::NotificationCenter::defaultCenter().post(KRRadiosDidChangeSignificantlyNotification, nullptr);
    host().layout();
    ASSERT_EQ(cells(*picker).size(), 2u);
    // Radio 1 is no longer listed and radio 3 is, so the list is radio 2, radio 3, and the kept
    // selection marks the first cell.
    EXPECT_EQ(marks(*picker), (std::vector<bool>{true, false}));  // radio 2 first now
}

// Left/Right with nothing focused pick the radio beside, as a tap does, and
// the strip brings the radio picked into view, at both ends of a strip wider
// than the screen.
TEST_F(KRRadioPickerTest, ArrowsPickTheRadioBesideAndTheStripShowsIt) {
    // Twenty cells of at least 35 points each make a strip wider than the 375-point picker, so
    // both ends must be scrolled into view.
    for (int id = 1; id <= 20; ++id) addRadio(id);
    auto picker = openPicker();
    auto picks = std::make_shared<Picks>();
    picker->setDelegate(picks);
    ASSERT_TRUE(runUntil([&] { return picker->collectionView()->numberOfItemsInSection(0) == 20; }));
    auto strip = picker->collectionView();
    // Allows half a point at each edge, so rounding of the offset or frames does not count as
    // clipping.
    auto shownWhole = [&](long row) {
        gfx::Rect item = strip->collectionViewLayout()->frameForItem({0, row});
        double left = strip->contentOffset().x, width = strip->bounds().size.width;
        return item.minX() >= left - 0.5 && item.maxX() <= left + width + 0.5;
    };
    // The first Right picks the first radio.
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(host().press(ui::Key::Right));
        host().finishAnimations();
        host().layout();
    }
    ASSERT_EQ(picks->radios.size(), 20u);
    EXPECT_EQ(picker->selectedRadio()->title(), "Radio 20");
    EXPECT_TRUE(runUntil([&] { return shownWhole(19); })) << "offset " << strip->contentOffset().x;
    // Nineteen presses walk back from radio 20 to radio 1.
    for (int i = 0; i < 19; ++i) {
        ASSERT_TRUE(host().press(ui::Key::Left));
        host().finishAnimations();
        host().layout();
    }
    EXPECT_EQ(picker->selectedRadio()->title(), "Radio 1");
    EXPECT_TRUE(runUntil([&] { return shownWhole(0); })) << "offset " << strip->contentOffset().x;
}

TEST_F(KRRadioPickerTest, EmptyStoreAndUnlistedSelectionMarkNothing) {
    auto picker = openPicker();
    EXPECT_EQ(picker->collectionView()->numberOfItemsInSection(0), 0);
    auto hidden = addRadio(9, false);
    // Radio 9 is disabled and so never listed; the selection is kept, but no cell can show it.
    picker->setSelectedRadio(hidden);  // not enabled: not listed
    addRadio(1);
    // No notification is posted here, so reloadData is what lists radio 1.
    picker->reloadData();
    host().layout();
    EXPECT_EQ(marks(*picker), (std::vector<bool>{false}));
    // Neither a mark nor a collection-view selection exists for the unlisted radio.
    EXPECT_TRUE(picker->collectionView()->indexPathsForSelectedItems().empty());
}

// ---- the centring inset ---------------------------------------------------------

struct InsetCase {
    const char* name;
    bool centred;
    double width;
    int radios;
    double left;
};
// Makes gtest print a case by its name alone.
void PrintTo(const InsetCase& c, std::ostream* out) { *out << c.name; }

class KRRadioPickerInsetTest : public KRRadioPickerTest, public testing::WithParamInterface<InsetCase> {};

// With 40-point cells in 320 points: 3 radios give (320 - 120) / 2 = 100; 8 fill 320 exactly,
// giving 0; 12 need 480, and the inset is 0 rather than -80; with centring off it is 0.
TEST_P(KRRadioPickerInsetTest, LeftInsetCentresTheCellsAndIsNeverNegative) {
    const auto& c = GetParam();
    for (int i = 1; i <= c.radios; ++i) addRadio(i);
    auto picker = openPicker({0, 100, c.width, 50});
    picker->setCenterCellsInSection(c.centred);
    picker->setCellSize({40, 40});
    host().layout();
    // The inset comes back optional, so its presence is asserted before its fields are read.
    auto inset = picker->insetForSectionAtIndex(*picker->collectionView(), 0);
    ASSERT_TRUE(inset);
    EXPECT_DOUBLE_EQ(inset->left, c.left);
    EXPECT_EQ(inset->top, 0);
    EXPECT_EQ(inset->right, 0);
    EXPECT_EQ(inset->bottom, 0);
    // The first logo is within reach: it starts at the inset, not left of 0.
    EXPECT_DOUBLE_EQ(picker->collectionView()->frameForItemAtIndexPath({0, 0}).origin.x, c.left);
}

// The lambda names each instantiated test after its case's name.
INSTANTIATE_TEST_SUITE_P(Insets, KRRadioPickerInsetTest,
                         testing::Values(InsetCase{"ThreeIn320", true, 320, 3, 100},
                                         InsetCase{"EightFillExactly", true, 320, 8, 0},
                                         InsetCase{"TwelveDoNotFit", true, 320, 12, 0},
                                         InsetCase{"NotCentred", false, 320, 3, 0}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
