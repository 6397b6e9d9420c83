// The scrolling views through the headless host: the scroll view's dragging,
// momentum, paging and delegate; the table view's cells and their reuse, row
// heights, headers and footers (a pinned header hiding the rows under it),
// updates with their count checks, selection,
// scrolling to a row, editing with delete and pull to refresh; the
// collection view's flow layout and selection; the page view controller's
// paging. Set UI_TEST_SNAPSHOT_DIR to keep the pictures for a look.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/threads/Clock.h"
#include "platform/ui/core/Action.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/testing/HeadlessHost.h"
#include "platform/ui/controllers/PageViewController.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/core/Window.h"
#include "platform/ui/controls/RefreshControl.h"
#include "platform/ui/testing/TableDrivers.h"
#include "tests/support/screens/ScreenFixture.h"

namespace uitest {

// A cell that records its resets; it clears its text there, as the screens' cells do.
class RecordingCell : public ui::TableViewCell {
    CORE_OBJECT(RecordingCell)
public:
    // Counts every cell the table builds through the class registered in SetUp; the first test
    // uses this count to show that cells are reused rather than built per row.
    RecordingCell() : ui::TableViewCell(ui::TableViewCellStyle::Subtitle, "") { ++made; }
    // The base reset runs first, then the count and the text clear. Clearing the text is what lets
    // Rows::cellForRowAtIndexPath treat any text on a dequeued cell as a stale row.
    void prepareForReuse() override {
        ui::TableViewCell::prepareForReuse();
        ++resets;
        textLabel()->setText("");
    }
    // These counters are static, so every RecordingCell shares them. TableTest::SetUp sets both
    // back to zero before each test.
    static inline int made = 0;
    static inline int resets = 0;
};

// The data source and delegate of the table tests: rows of text per section.
class Rows : public core::Object, public ui::TableViewDataSource, public ui::TableViewDelegate {
    CORE_OBJECT(Rows)
public:
    // The section count is read from the size of the model, so tests change the table's shape by
    // editing sections before a reload or an update.
    long numberOfSectionsInTableView(ui::TableView&) override { return static_cast<long>(sections.size()); }
    // The table passes s, which must be a valid index into sections. The death tests depend on
    // this count, read after the model is edited, to check their updates.
    long numberOfRowsInSection(ui::TableView&, long s) override { return static_cast<long>(sections[s].size()); }
    // Each row comes from the "Row" identifier, which SetUp maps to RecordingCell. The
    // returnNoCell switch returns nullptr so the NoCell death case can trigger the table's check.
    core::Ref<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& p) override {
        if (returnNoCell) return nullptr;
        auto cell = table.dequeueReusableCellWithIdentifier("Row", p);
        // A reused cell must come here reset: it never shows an old row.
        if (!cell->textLabel()->text().empty() || cell->isSelected()) ++staleCells;
        cell->textLabel()->setText(sections[p.section][p.row]);
        // Rows are painted opaque red only when the pinned-header test asks for it. That lets the
        // test tell row pixels from header pixels in a snapshot.
        if (redRows) cell->setBackgroundColor(gfx::Color{1, 0, 0, 1});
        return cell;
    }
    // titles can be shorter than sections. A section past its end gets nullopt, and the header
    // test shows such a section gets a header of height 0.
    std::optional<std::string> titleForHeaderInSection(ui::TableView&, long s) override {
        if (s < static_cast<long>(titles.size())) return titles[s];
        return std::nullopt;
    }
    // Row 0 of every section is never editable. The swipe test uses this to show that no delete
    // button appears on row 0.
    std::optional<bool> canEditRowAtIndexPath(ui::TableView&, const ui::IndexPath& p) override { return p.row != 0; }
    // The model row is erased before deleteRowsAtIndexPaths. That order makes the table's check
    // hold: 1000 rows before, minus one deleted, equals the 999 the data source now reports. The
    // style argument is not looked at.
    void commitEditingStyle(ui::TableView& table, ui::TableViewCellEditingStyle style,
                            const ui::IndexPath& p) override {
        commits.push_back(p);
        sections[p.section].erase(sections[p.section].begin() + p.row);
        table.deleteRowsAtIndexPaths({p}, ui::TableViewRowAnimation::Fade);
    }
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& p) override {
        // Every call is counted, even when byDelegate is off, so tests can measure how many rows
        // the table asked about.
        ++heightQuestions;
        if (!byDelegate) return std::nullopt;
        // Heights cycle through 30, 40 and 50 by row % 3. Row 3 therefore starts at 30 + 40 + 50 =
        // 120 and is 30 high.
        return 30.0 + static_cast<double>(p.row % 3) * 10.0;
    }
    // A see-through header: half-transparent blue, 40 points high.
    core::Ref<ui::View> viewForHeaderInSection(ui::TableView&, long) override {
        // Returning nullptr leaves the table to build its default header, with its title if there
        // is one.
        if (!seeThroughHeaders) return nullptr;
        // The 40-point height matches setSectionHeaderHeight(40) in the pinned-header test, so the
        // header's band and the table's header rect line up.
        auto header = std::make_shared<ui::View>(gfx::Rect{0, 0, 10, 40});
        header->setBackgroundColor(gfx::Color{0, 0, 1, 0.5});
        return header;
    }
    core::Ref<ui::View> viewForFooterInSection(ui::TableView&, long s) override {
        if (!footers) return nullptr;
        auto footer = std::make_shared<ui::View>(gfx::Rect{0, 0, 10, 30});
        // The tag 100 + s lets a test confirm that the footer shown for section 0 is the one built
        // here (tag 100).
        footer->setTag(100 + s);
        return footer;
    }
    // Selections and deselections are recorded in call order, so a test can check exactly which
    // rows the delegate heard about.
    void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& p) override { selections.push_back(p); }
    void didDeselectRowAtIndexPath(ui::TableView&, const ui::IndexPath& p) override { deselections.push_back(p); }
    // This fires on every offset change, so there are many entries. eventsWithout removes them to
    // leave the drag and deceleration sequence.
    void scrollViewDidScroll(ui::ScrollView&) override { events.push_back("scroll"); }
    void scrollViewWillBeginDragging(ui::ScrollView&) override { events.push_back("willBeginDragging"); }
    void scrollViewDidEndDragging(ui::ScrollView&, bool decelerate) override {
        // The decelerate flag is written into the event string, so one vector comparison checks
        // both the order of events and the flag.
        events.push_back(decelerate ? "didEndDragging(decelerate)" : "didEndDragging");
    }
    void scrollViewWillBeginDecelerating(ui::ScrollView&) override { events.push_back("willBeginDecelerating"); }
    void scrollViewDidEndDecelerating(ui::ScrollView&) override { events.push_back("didEndDecelerating"); }

    // Builds n strings, prefix followed by 0 to n - 1. The default prefix gives "Row 0"…, the same
    // text the first test rebuilds from each row number.
    static std::vector<std::string> numbered(int n, const std::string& prefix = "Row ") {
        std::vector<std::string> rows;
        for (int i = 0; i < n; ++i) rows.push_back(prefix + std::to_string(i));
        return rows;
    }
    // Returns a copy of events without the entries equal to name, keeping the order of the rest.
    // events itself is not changed.
    std::vector<std::string> eventsWithout(const std::string& name) const {
        std::vector<std::string> out;
        for (const auto& e : events)
            if (e != name) out.push_back(e);
        return out;
    }

    // By default there is one section of 1000 rows. At the table's 44-point default row height
    // that gives the 44000-point content height the tests check.
    std::vector<std::vector<std::string>> sections{numbered(1000)};
    std::vector<std::string> titles;
    std::vector<ui::IndexPath> selections, deselections, commits;
    std::vector<std::string> events;
    // Counts cells handed back by dequeue that still have text or a selection, meaning a reset was
    // missed. Tests expect it to stay 0.
    int staleCells = 0;
    int heightQuestions = 0;
    bool byDelegate = false;
    bool footers = false;
    bool returnNoCell = false;
    bool redRows = false;
    bool seeThroughHeaders = false;
};

// A minimal pull-to-refresh control joined through the scroll view's hook.
class PullControl : public ui::Control, public ui::PullToRefreshTarget {
    CORE_OBJECT(PullControl)
public:
    // Keeps the deepest pull reported during a drag. The test checks it reached at least 60
    // points.
    void scrollViewDidPull(ui::ScrollView&, double distance) override { deepest = std::max(deepest, distance); }
    // There is no distance check here. The short-pull case in the test relies on the scroll view
    // calling this only for a pull past its threshold.
    void scrollViewDidReleasePull(ui::ScrollView&) override {
        refreshing = true;
        // This sends to every target added for ValueChanged. In the test that is Refresher's
        // "refresh" action, looked up by name.
        sendActionsForControlEvents(ui::ControlEventValueChanged);
    }
    double deepest = 0;
    bool refreshing = false;
};

class Refresher : public core::Object {
    CORE_OBJECT(Refresher)
public:
    // The test reads this count to know how many times the target-action path fired.
    void refresh() { ++refreshes; }
    int refreshes = 0;
};

}  // namespace uitest

// SetUp looks this class up with core::Class::named using the same qualified string, so the table
// can build RecordingCells for the "Row" identifier.
CORE_DEFINE_CLASS(uitest::RecordingCell, ui::TableViewCell)
CORE_DEFINE_CLASS(uitest::Rows, core::Object)
CORE_DEFINE_CLASS(uitest::PullControl, ui::Control)
CORE_DEFINE_CLASS(uitest::Refresher, core::Object, [](core::ClassBuilder<uitest::Refresher>& c) {
    // Registers refresh under the name "refresh", the selector string that PullControl's addTarget
    // call in the pull test uses.
    ui::registerAction(c, "refresh", &uitest::Refresher::refresh);
})

namespace {

using uitest::RecordingCell;
using uitest::Rows;

using testsupport::keepSnapshot;

class TableTest : public testing::Test {
protected:
    // The order matters: the cell class is registered before the data source is set, and the final
    // layout creates the first visible cells before any test body runs.
    void SetUp() override {
        // These statics outlive each test, so they are reset here to make the made and resets
        // checks count only the current test.
        RecordingCell::made = RecordingCell::resets = 0;
        controller = std::make_shared<ui::ViewController>();
        window = host.makeWindow(controller);
        // The table is 600 points high, so at 44 points a row it shows rows 0 to 13: 13 full rows
        // plus part of row 13, which is 14 paths.
        table = std::make_shared<ui::TableView>(gfx::Rect{0, 20, 375, 600});
        table->registerClass(core::Class::named("uitest::RecordingCell"), "Row");
        table->setDataSource(rows);
        table->setDelegate(rows);
        controller->view()->addSubview(table);
        host.layout();
    }
    // Returns the visible cells' texts in the order visibleCells gives them. Tests compare these
    // against the row order they expect.
    std::vector<std::string> visibleTexts() {
        std::vector<std::string> out;
        for (const auto& cell : table->visibleCells()) out.push_back(cell->textLabel()->text());
        return out;
    }
    ui::HeadlessHost host;
    core::Ref<ui::ViewController> controller;
    core::Ref<ui::Window> window;
    // The fixture's ref is the only owner the tests rely on. The destroyed-source test resets it
    // and expects the object to expire, so the table must not keep it alive.
    core::Ref<Rows> rows = std::make_shared<Rows>();
    core::Ref<ui::TableView> table;
};

TEST_F(TableTest, OnlyVisibleRowsHaveCellsAndAReusedCellNeverShowsItsOldRow) {
    // 600 points of 44-point rows: rows 0 to 13.
    auto paths = table->indexPathsForVisibleRows();
    ASSERT_EQ(paths.size(), 14u);
    EXPECT_EQ(paths.front(), ui::IndexPath(0, 0));
    EXPECT_EQ(paths.back(), ui::IndexPath(0, 13));
    // 1000 rows × 44 points.
    EXPECT_EQ(table->contentSize().height, 44000);
    // Row 500 is far below the visible area, so it has no cell.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 500}), nullptr);

    // A step of 60 is not a multiple of 44, so most offsets land mid-row. The last offset reached
    // is 43380, which still shows part of row 999 (43956 to 44000).
    for (double y = 0; y <= 44000 - 600; y += 60) {
        table->setContentOffset({0, y});
        host.layout();
        auto visible = table->indexPathsForVisibleRows();
        auto cells = table->visibleCells();
        ASSERT_EQ(visible.size(), cells.size());
        for (std::size_t i = 0; i < cells.size(); ++i) {
            ASSERT_EQ(cells[i]->textLabel()->text(), "Row " + std::to_string(visible[i].row)) << "at offset " << y;
            // Cell frames are in content coordinates: row r always sits at r × 44, whatever the
            // offset.
            ASSERT_EQ(cells[i]->frame().minY(), visible[i].row * 44.0);
        }
    }
    // About 15 rows are visible at any offset, so at most 16 cells exist. Nearly all of the 1000
    // rows are served by resets, which is why resets must pass 900.
    EXPECT_LE(RecordingCell::made, 16);
    EXPECT_GT(RecordingCell::resets, 900);
    EXPECT_EQ(rows->staleCells, 0);
    EXPECT_EQ(visibleTexts().back(), "Row 999");
    keepSnapshot(host, window.get(), "table-bottom");
}

// A reload that leaves fewer rows than the offset shows (a list scrolled to
// its end and then listed again from its first page) brings the offset back
// within the rows: the last ones show, never a blank table.
TEST_F(TableTest, AReloadWithFewerRowsBringsTheOffsetBackWithinThem) {
    // 43400 is the largest offset: 44000 of content minus the 600-point height.
    table->setContentOffset({0, 44000 - 600});
    host.layout();
    ASSERT_EQ(visibleTexts().back(), "Row 999");
    rows->sections[0].resize(20);
    table->reloadData();
    host.layout();
    // 20 rows give 880 points of content, so the offset is pulled back to 880 − 600 = 280 and rows
    // 7 to 19 show.
    EXPECT_EQ(table->contentOffset(), gfx::Point(0, 20 * 44 - 600));
    ASSERT_FALSE(visibleTexts().empty());
    EXPECT_EQ(visibleTexts().back(), "Row 19");
    // Rows that all fit rest at the top.
    rows->sections[0].resize(3);
    table->reloadData();
    host.layout();
    EXPECT_EQ(table->contentOffset(), gfx::Point(0, 0));
    EXPECT_EQ(visibleTexts().size(), 3u);
}

TEST_F(TableTest, SelectionByTapAndByCodeWithScrollingToARow) {
    // The helper returns true once its tap is delivered. The delegate record and the cell's
    // selected flag confirm the selection itself.
    EXPECT_TRUE(ui::testing::selectRow(host, *table, {0, 2}));
    EXPECT_EQ(rows->selections, std::vector<ui::IndexPath>{ui::IndexPath(0, 2)});
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 2})->isSelected());
    // Single selection: a second tap moves it and tells the delegate.
    EXPECT_TRUE(ui::testing::selectRow(host, *table, {0, 500}));
    EXPECT_EQ(table->indexPathsForSelectedRows(), std::vector<ui::IndexPath>{ui::IndexPath(0, 500)});
    // Moving a single selection deselects the old row first and reports it through
    // didDeselectRowAtIndexPath.
    EXPECT_EQ(rows->deselections, std::vector<ui::IndexPath>{ui::IndexPath(0, 2)});
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 500})->isSelected());
    keepSnapshot(host, window.get(), "table-selected");

    // Multiple selection toggles rows.
    table->setAllowsMultipleSelection(true);
    EXPECT_TRUE(ui::testing::selectRow(host, *table, {0, 501}));
    EXPECT_EQ(table->indexPathsForSelectedRows().size(), 2u);
    // With multiple selection on, tapping a selected row toggles it off, leaving only 501.
    EXPECT_TRUE(ui::testing::selectRow(host, *table, {0, 500}));
    EXPECT_EQ(table->indexPathsForSelectedRows(), std::vector<ui::IndexPath>{ui::IndexPath(0, 501)});

    // Selection by code: no delegate calls; the scroll position places the row.
    rows->selections.clear();
    // Top places the row's top at the view's top: row 100 starts at 100 × 44 = 4400.
    table->selectRowAtIndexPath({0, 100}, false, ui::TableViewScrollPosition::Top);
    EXPECT_TRUE(rows->selections.empty());
    EXPECT_EQ(table->contentOffset().y, 4400);
    table->scrollToRowAtIndexPath({0, 100}, ui::TableViewScrollPosition::Middle, false);
    // Middle centres the row: 4400 + 22 is its centre, minus half of the 600-point height, which
    // is 4122.
    EXPECT_EQ(table->contentOffset().y, 4400 + 22 - 300);
    table->scrollToRowAtIndexPath({0, 100}, ui::TableViewScrollPosition::Bottom, false);
    // Bottom aligns the row's bottom edge (4444) with the view's bottom: 4444 − 600 = 3844.
    EXPECT_EQ(table->contentOffset().y, 4444 - 600);
    table->scrollToRowAtIndexPath({0, 999}, ui::TableViewScrollPosition::Top, false);
    // Row 999's top (43956) is past the 43400 maximum, so the offset is clamped there.
    EXPECT_EQ(table->contentOffset().y, 44000 - 600);  // held at the end
    // The point is in content coordinates: 44 × 990 + 5 = 43565 falls inside row 990 (43560 to
    // 43604).
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 44 * 990 + 5}), ui::IndexPath(0, 990));

    // A table that does not allow selection highlights and selects nothing.
    table->setAllowsSelection(false);
    rows->selections.clear();
    // The tap is still delivered, so the helper returns true, but no selection reaches the
    // delegate.
    EXPECT_TRUE(ui::testing::selectRow(host, *table, {0, 995}));
    EXPECT_TRUE(rows->selections.empty());
}

TEST_F(TableTest, RowHeightsFixedByDelegateAndEstimated) {
    // A fixed height of 50 puts row 3 at 3 × 50 = 150.
    table->setRowHeight(50);
    host.layout();
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 3}), gfx::Rect(0, 150, 375, 50));

    // By the delegate: asked for every row.
    rows->byDelegate = true;
    rows->heightQuestions = 0;
    table->reloadData();
    // Without an estimate, reloadData asks the delegate about all 1000 rows at once.
    EXPECT_EQ(rows->heightQuestions, 1000);
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 3}), gfx::Rect(0, 30 + 40 + 50, 375, 30));

    // Estimated: only the rows laid out are asked; the rest count with the estimate.
    rows->heightQuestions = 0;
    table->setEstimatedRowHeight(100);
    table->reloadData();
    // With an estimate, only the roughly 15 rows filling 600 points are measured; every other row
    // counts as 100.
    EXPECT_LE(rows->heightQuestions, 20);
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 3}), gfx::Rect(0, 120, 375, 30));
    // Row 999 has not been laid out yet, so its height is still the estimate.
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 999}).size.height, 100);
    // Scrolling to the end measures the rows there; the content grows or shrinks by the difference.
    ui::testing::scrollTableToRow(host, *table, {0, 999}, ui::TableViewScrollPosition::Bottom);
    // 999 % 3 is 0, so the measured height is 30.
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 999}).size.height, 30 + 10 * (999 % 3));
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 999})->textLabel()->text(), "Row 999");
    // Counted since the reset before the estimate: the rows near the top plus those measured
    // around row 999, still far fewer than 1000.
    EXPECT_LT(rows->heightQuestions, 60);
}

TEST_F(TableTest, HeadersAndFootersWithTitlesViewsAndHeights) {
    // Three sections of 3, 30 and 2 rows. Only the first two have titles, so section 2 shows how a
    // header without a title behaves.
    rows->sections = {Rows::numbered(3, "A "), Rows::numbered(30, "B "), Rows::numbered(2, "C ")};
    rows->titles = {"First", "Second"};
    rows->footers = true;
    // A 100-point table header pushes section 0's header down to y 100.
    table->setTableHeaderView(std::make_shared<ui::View>(gfx::Rect{0, 0, 375, 100}));
    table->reloadData();
    host.layout();
    // Header of 22 points with a title, none without; the delegate's footer view at its height (22 by default).
    EXPECT_EQ(table->rectForHeaderInSection(0), gfx::Rect(0, 100, 375, 22));
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).minY(), 122);
    // Three rows end at 122 + 132 = 254. The footer band is 22 points, even though the view built
    // in viewForFooterInSection is 30 high.
    EXPECT_EQ(table->rectForFooterInSection(0), gfx::Rect(0, 122 + 3 * 44, 375, 22));
    EXPECT_EQ(table->rectForHeaderInSection(2).size.height, 0);
    auto header = table->headerViewForSection(0);
    ASSERT_NE(header, nullptr);
    ASSERT_FALSE(header->subviews().empty());
    EXPECT_EQ(std::static_pointer_cast<ui::Label>(header->subviews()[0])->text(), "First");
    // The title label is inset 15 points on each side: 375 − 30 = 345 wide.
    EXPECT_EQ(header->subviews()[0]->frame(), gfx::Rect(15, 0, 345, 22));  // the title on its band
    EXPECT_EQ(table->footerViewForSection(0)->tag(), 100);

    // A plain table keeps the header of the section at the top in view.
    table->setContentOffset({0, 400});
    host.layout();
    auto second = table->headerViewForSection(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->frame().minY(), 400);
    // Section 0 has scrolled entirely out of view, so it has no header view.
    EXPECT_EQ(table->headerViewForSection(0), nullptr);
    keepSnapshot(host, window.get(), "table-headers");
}

TEST_F(TableTest, RowsScrolledUnderAPinnedSeeThroughHeaderAreHiddenByIt) {
    // Two sections of 40 red rows with 40-point half-transparent blue headers, so blending shows
    // whether a row is drawn under a header.
    rows->sections = {Rows::numbered(40, "A "), Rows::numbered(40, "B ")};
    rows->redRows = true;
    rows->seeThroughHeaders = true;
    table->setSectionHeaderHeight(40);
    table->reloadData();
    host.layout();
    // The colours at points of the table (in points), away from the rows' texts.
    auto coloursAt = [&](std::vector<double> ys) {
        auto image = host.snapshot(window.get());
        std::vector<gfx::Color> colours;
        for (double y : ys) {
            gfx::Point p = table->convertPointToView({360, y}, nullptr);
            colours.push_back(
                image->pixelColor(static_cast<int>(p.x * image->scale()), static_cast<int>(p.y * image->scale())));
        }
        return colours;
    };
    // Blue at alpha 0.5 over white blends to about (0.5, 0.5, 1). The same blue over a red row
    // would have a higher red and a lower green, so it fails this check.
    auto isBlueOverWhite = [](gfx::Color c) { return c.red > 0.45 && c.red < 0.55 && c.green > 0.45 && c.blue > 0.95; };
    auto isRed = [](gfx::Color c) { return c.red > 0.95 && c.green < 0.05 && c.blue < 0.05; };

    // At rest the header sits above its rows: it shows the table through it.
    auto rest = coloursAt({20, 60});
    EXPECT_TRUE(isBlueOverWhite(rest[0])) << "header at rest";
    EXPECT_TRUE(isRed(rest[1])) << "first row";

    // Scrolled to a row's top and into a row: the pinned header hides the
    // rows under it, the rows below it still show, and the header looks as
    // it does at rest.
    for (double offset : {40.0 + 44 * 3, 40.0 + 44 * 3 + 20}) {
        SCOPED_TRACE("offset " + std::to_string(offset));
        table->setContentOffset({0, offset});
        host.layout();
        auto header = table->headerViewForSection(0);
        ASSERT_TRUE(header);
        ASSERT_EQ(header->frame().minY(), offset) << "pinned";
        auto seen = coloursAt({offset + 5, offset + 35, offset + 45});
        EXPECT_TRUE(isBlueOverWhite(seen[0]));
        EXPECT_TRUE(isBlueOverWhite(seen[1]));
        EXPECT_TRUE(isRed(seen[2])) << "the row below the header";
    }
    keepSnapshot(host, window.get(), "table-pinned-header");

    // Scrolled back, nothing is hidden any more.
    table->setContentOffset({0, 0});
    host.layout();
    // At offset 0, y 60 is inside row 0 again and shows it red, with no header over it.
    EXPECT_TRUE(isRed(coloursAt({60})[0]));
}

TEST_F(TableTest, UpdatesKeepCellsAndSelectionOnTheirRows) {
    // Selected by code with position None, so the offset stays at 0 and row 5's cell can be taken
    // directly.
    table->selectRowAtIndexPath({0, 5}, false, ui::TableViewScrollPosition::None);
    auto cellOfRow5 = table->cellForRowAtIndexPath({0, 5});
    // Two rows in front of it, one removed further up.
    rows->sections[0].insert(rows->sections[0].begin(), {"New 0", "New 1"});
    // After the two inserts the old row 1 sits at index 3. The model now matches the batch below.
    rows->sections[0].erase(rows->sections[0].begin() + 3);  // the old row 1
    // Within the batch, deletions use indices from before the update (old row 1) and insertions
    // use indices from after it. Row count: 1000 + 2 − 1 = 1001.
    table->beginUpdates();
    table->insertRowsAtIndexPaths({{0, 0}, {0, 1}}, ui::TableViewRowAnimation::Automatic);
    table->deleteRowsAtIndexPaths({{0, 1}}, ui::TableViewRowAnimation::Fade);
    table->endUpdates();
    EXPECT_EQ(table->numberOfRowsInSection(0), 1001);
    // The old row 5 loses one row above it to the delete and gains two from the inserts: 5 − 1 + 2
    // = 6.
    EXPECT_EQ(table->indexPathsForSelectedRows(), std::vector<ui::IndexPath>{ui::IndexPath(0, 6)});
    // The same cell object follows its row to the new index instead of being rebuilt.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 6}), cellOfRow5);
    auto texts = visibleTexts();
    EXPECT_EQ(texts[0], "New 0");
    EXPECT_EQ(texts[2], "Row 0");
    EXPECT_EQ(texts[3], "Row 2");

    // Reloading a row asks for its cell again; sections insert and delete.
    rows->sections[0][0] = "Changed";
    // Reloading a row asks the data source for its cell again, which picks up "Changed".
    table->reloadRowsAtIndexPaths({{0, 0}}, ui::TableViewRowAnimation::None);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0})->textLabel()->text(), "Changed");
    rows->sections.insert(rows->sections.begin(), Rows::numbered(2, "S "));
    // Inserting section 0 moves the selection into section 1 at the same row.
    table->insertSections({0}, ui::TableViewRowAnimation::Top);
    EXPECT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(visibleTexts().front(), "S 0");
    EXPECT_EQ(table->indexPathsForSelectedRows(), std::vector<ui::IndexPath>{ui::IndexPath(1, 6)});
    rows->sections.erase(rows->sections.begin());
    // Deleting the inserted section returns everything to section 0, with "Changed" first.
    table->deleteSections({0}, ui::TableViewRowAnimation::Bottom);
    EXPECT_EQ(visibleTexts().front(), "Changed");
    EXPECT_EQ(rows->staleCells, 0);
}

// One invalid-use case: a name for the test, a call that misuses the table, and the message its
// death must show.
struct BadUpdate {
    const char* name;
    // A plain function pointer, so each case's lambda must not capture anything.
    void (*run)(ui::TableView& table, Rows& rows);
    // A gtest death-test regex, which is why parentheses and braces in the messages are escaped.
    const char* message;
};

// Combines TableTest's table of 1000 rows with a BadUpdate parameter.
class TableDeathTest : public TableTest, public testing::WithParamInterface<BadUpdate> {};

TEST_P(TableDeathTest, IsAProgrammingErrorWithItsMessage) {
    // In gtest's threadsafe style the child process runs the test again from the start before the
    // failing call.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(GetParam().run(*table, *rows), GetParam().message);
}

// The name generator turns each case's name into the test's name.
INSTANTIATE_TEST_SUITE_P(
    Table, TableDeathTest,
    testing::Values(
        BadUpdate{
            "InsertWithoutNewRow",
            [](ui::TableView& tv, Rows&) {
                // The model is unchanged at 1000 rows, but one insert means the table expects
                // 1001.
                tv.insertRowsAtIndexPaths({{0, 3}}, ui::TableViewRowAnimation::Fade);
            },
            "Invalid update: invalid number of rows in section 0.  The number of rows contained in an existing "
            "section after the update \\(1000\\) must be equal to the number of rows contained in that section "
            "before the update \\(1000\\), plus or minus the number of rows inserted or deleted from that section "
            "\\(1 inserted, 0 deleted\\)"},
        BadUpdate{"DeleteOutOfRange",
                  [](ui::TableView& tv, Rows& r) {
                      // The rows before the update are numbered 0 to 999, so deleting row 1000 is
                      // out of range, whatever the model now holds.
                      r.sections[0].pop_back();
                      tv.deleteRowsAtIndexPaths({{0, 1000}}, ui::TableViewRowAnimation::Fade);
                  },
                  "attempt to delete row 1000 from section 0 which only contains 1000 rows before the update"},
        BadUpdate{
            "SectionsDoNotAddUp",
            [](ui::TableView& tv, Rows& r) {
                // Two sections are added to the model but only one insert is declared: 1 + 1 does
                // not equal 3.
                r.sections.push_back({});
                r.sections.push_back({});
                tv.insertSections({1}, ui::TableViewRowAnimation::Fade);
            },
            "Invalid update: invalid number of sections.  The number of sections contained in the table view "
            "after the update \\(3\\) must be equal to the number of sections contained in the table view before "
            "the update \\(1\\), plus or minus the number of sections inserted or deleted \\(1 inserted, 0 deleted\\)"},
        BadUpdate{"ScrollOutOfRange",
                  [](ui::TableView& tv, Rows&) {
                      // Row 1000 does not exist in the 1000-row section.
                      tv.scrollToRowAtIndexPath({0, 1000}, ui::TableViewScrollPosition::Top, false);
                  },
                  "attempt to scroll to a row at invalid index path \\(\\{0, 1000\\}\\)"},
        BadUpdate{"NoCell",
                  [](ui::TableView& tv, Rows& r) {
                      // The reload's layout asks for visible cells and gets nullptr from the data
                      // source.
                      r.returnNoCell = true;
                      tv.reloadData();
                  },
                  "must return a cell from cellForRowAtIndexPath"},
        BadUpdate{"UnregisteredIdentifier",
                  [](ui::TableView& tv, Rows&) {
                      // No class was registered for "Nobody", only for "Row".
                      tv.dequeueReusableCellWithIdentifier("Nobody", {0, 0});
                  },
                  "unable to dequeue a cell with identifier Nobody"}),
    [](const testing::TestParamInfo<BadUpdate>& param) { return param.param.name; });

TEST_F(TableTest, ADataSourceAndDelegateDestroyedWhileTheTableLivesAreNeverCalled) {
    // The weak_ptr observes the data source without keeping it alive.
    std::weak_ptr<Rows> gone = rows;
    rows.reset();
    EXPECT_TRUE(gone.expired());
    table->reloadData();
    table->setContentOffset({0, 300});
    host.layout();
    // With its data source gone, the table reports no sections and shows no cells, and it makes no
    // call into freed memory.
    EXPECT_EQ(table->numberOfSections(), 0);
    EXPECT_TRUE(table->visibleCells().empty());
}

TEST_F(TableTest, SwipeToDeleteAndEditingModeCommitThroughTheDataSource) {
    // The delete commits through Rows::commitEditingStyle, which erases the row from the model and
    // deletes it from the table.
    EXPECT_TRUE(ui::testing::swipeToDelete(host, *table, {0, 3}));
    EXPECT_EQ(rows->commits, std::vector<ui::IndexPath>{ui::IndexPath(0, 3)});
    EXPECT_EQ(table->numberOfRowsInSection(0), 999);
    // Row 3 ("Row 3") is gone, so the next row moves up into index 3.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 3})->textLabel()->text(), "Row 4");
    // Row 0 cannot be edited: no delete button.
    EXPECT_FALSE(ui::testing::swipeToDelete(host, *table, {0, 0}));
    EXPECT_EQ(rows->commits.size(), 1u);

    // In editing mode each editable row shows its control, which asks for the button.
    table->setEditing(true);
    host.layout();
    // Row 0 is not editable, so it shows no editing control.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0})->editingControl(), nullptr);
    auto cell = table->cellForRowAtIndexPath({0, 1});
    ASSERT_NE(cell->editingControl(), nullptr);
    // Tapping the control only reveals the confirmation. The commit waits for the button.
    EXPECT_TRUE(host.tap(*cell->editingControl()));
    ASSERT_TRUE(cell->showingDeleteConfirmation());
    keepSnapshot(host, window.get(), "table-editing");
    EXPECT_TRUE(host.tap(*cell->deleteConfirmationButton()));
    EXPECT_EQ(rows->commits.back(), ui::IndexPath(0, 1));
    // After the earlier delete the rows read Row 0, Row 1, Row 2, Row 4…; removing row 1 leaves
    // "Row 2" there.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1})->textLabel()->text(), "Row 2");
}

TEST_F(TableTest, PullToRefreshSendsValueChangedOnlyBeyondTheThreshold) {
    auto control = std::make_shared<uitest::PullControl>();
    auto refresher = std::make_shared<uitest::Refresher>();
    // Targets the "refresh" action registered for Refresher, for ValueChanged only.
    control->addTarget(refresher, "refresh", ui::ControlEventValueChanged);
    table->addSubview(control);
    host.layout();
    // The control sits above the content origin, so it is seen only while the content is pulled
    // down.
    EXPECT_EQ(control->frame().maxY(), 0);  // above the content

    EXPECT_TRUE(ui::testing::pullToRefresh(host, *table));
    EXPECT_EQ(refresher->refreshes, 1);
    EXPECT_TRUE(control->refreshing);
    EXPECT_GE(control->deepest, 60);
    // This control never holds the content down, so the offset returns to 0 after release.
    EXPECT_EQ(table->contentOffset().y, 0);  // sprung back

    // A short pull does nothing.
    host.drag({187, 100}, {187, 160}, 30);
    // Lets any spring-back finish before the count is read.
    host.finishAnimations();
    EXPECT_EQ(refresher->refreshes, 1);
}

// The toolkit's own refresh control in a table: a drag pulls it (the
// table's pull target), a pull past its trigger starts it once and sends
// value changed once, the spring back starts nothing, a pull still held
// after the refresh ended starts nothing, and a new pull starts it again.
TEST_F(TableTest, TheRefreshControlStartsOncePerPullOfTheTable) {
    auto control = std::make_shared<ui::RefreshControl>();
    int sends = 0;
    // The handler counts each ValueChanged send. The closure captures sends by reference.
    control->addHandler(ui::ControlEventValueChanged, [&](ui::Control&) { ++sends; });
    table->addSubview(control);
    host.layout();
    EXPECT_EQ(control->frame().maxY(), 0);  // above the content

    EXPECT_TRUE(ui::testing::pullToRefresh(host, *table));
    EXPECT_EQ(sends, 1);
    EXPECT_TRUE(control->isRefreshing());
    // The content springs back below the spinner, which stays in sight.
    EXPECT_EQ(table->contentOffset().y, -ui::RefreshControl::Height);
    EXPECT_EQ(control->pullDistance(), 0);
    // In table coordinates bounds().minY() is the current top edge of the view. A shown rect at or
    // below it means the spinner is not scrolled off.
    gfx::Rect shown = control->convertRectToView(control->bounds(), table.get());
    EXPECT_GE(shown.minY(), table->bounds().minY());

    // A pull while it refreshes starts nothing more.
    host.drag({187, 100}, {187, 500}, 40);
    host.finishAnimations();
    EXPECT_EQ(sends, 1);

    // Ended while a finger still holds a deep pull: that pull starts nothing.
    double t = core::Clock::current()->monotonicSeconds();
    window->sendTouch(ui::TouchPhase::Began, {187, 100}, t);
    for (int i = 1; i <= 40; ++i) window->sendTouch(ui::TouchPhase::Moved, {187, 100 + 10.0 * i}, t + i / 60.0);
    // Ending here, between moves, is the case under test: the held pull is already deep, and its
    // release must not count as a new trigger.
    control->endRefreshing();
    window->sendTouch(ui::TouchPhase::Moved, {187, 505}, t + 41 / 60.0);
    window->sendTouch(ui::TouchPhase::Ended, {187, 505}, t + 42 / 60.0);
    host.finishAnimations();
    EXPECT_EQ(sends, 1);
    EXPECT_FALSE(control->isRefreshing());
    // With the refresh ended, the room held for the spinner closes after the release.
    EXPECT_EQ(table->contentOffset().y, 0);  // the room closed with the refresh

    // A short pull does nothing; a new long one starts it again.
    host.drag({187, 100}, {187, 160}, 30);
    host.finishAnimations();
    EXPECT_EQ(sends, 1);
    host.drag({187, 100}, {187, 500}, 40);
    host.finishAnimations();
    // A fresh long pull after the end starts the control again.
    EXPECT_EQ(sends, 2);
    EXPECT_TRUE(control->isRefreshing());

    // Ended from code with no finger on the content: it slides back up.
    control->endRefreshing();
    host.finishAnimations();
    EXPECT_EQ(table->contentOffset().y, 0);
}

TEST_F(TableTest, DraggingTellsTheDelegateAndMomentumCarriesOn) {
    rows->events.clear();
    // 300 points upward in 10 steps is a fast flick, so the scroll view keeps moving after the
    // finger lifts.
    host.drag({187, 500}, {187, 200}, 10);
    double afterDrag = table->contentOffset().y;
    EXPECT_GT(afterDrag, 300);  // the finger's 300 points and momentum
    EXPECT_TRUE(table->isDecelerating());
    host.finishAnimations();
    EXPECT_FALSE(table->isDecelerating());
    auto events = rows->eventsWithout("scroll");
    EXPECT_EQ(events, (std::vector<std::string>{"willBeginDragging", "didEndDragging(decelerate)",
                                                "willBeginDecelerating", "didEndDecelerating"}));
    // The scroll events removed above were there as well, so the full list is longer.
    EXPECT_GT(rows->events.size(), events.size());

    // Without bouncing the content stops at its edge.
    table->setContentOffset({0, 0});
    // At offset 0, a downward drag would pull past the top edge. With bouncing off it stays at 0.
    table->setBounces(false);
    host.drag({187, 200}, {187, 400}, 40);
    EXPECT_EQ(table->contentOffset().y, 0);

    // Scrolling off: no drag. The wheel moves within the range.
    table->setScrollEnabled(false);
    host.drag({187, 500}, {187, 200}, 10);
    EXPECT_EQ(table->contentOffset().y, 0);
    table->setScrollEnabled(true);
    // The wheel moves by 120 and returns true.
    EXPECT_TRUE(table->scrollByWheel(0, 120));
    EXPECT_EQ(table->contentOffset().y, 120);
    // From 120, a wheel of −500 must not leave a negative offset. The expression is false whenever
    // the offset stays at or above 0, whatever the return value.
    EXPECT_FALSE(table->scrollByWheel(0, -500) && table->contentOffset().y < 0);
    EXPECT_EQ(table->contentOffset().y, 0);
}

class ScrollTest : public testing::Test {
protected:
    // A 300 × 400 scroll view at the origin. Its page width is 300 points.
    void SetUp() override {
        controller = std::make_shared<ui::ViewController>();
        window = host.makeWindow(controller);
        scroll = std::make_shared<ui::ScrollView>(gfx::Rect{0, 0, 300, 400});
        controller->view()->addSubview(scroll);
        host.layout();
    }
    ui::HeadlessHost host;
    core::Ref<ui::ViewController> controller;
    core::Ref<ui::Window> window;
    core::Ref<ui::ScrollView> scroll;
};

TEST_F(ScrollTest, PagingTurnsOnePageAndInsetsWidenTheRange) {
    // 1200 points of width is four pages of 300, so the largest offset is 900.
    scroll->setContentSize({1200, 400});
    scroll->setPagingEnabled(true);
    host.swipe(*scroll, ui::SwipeDirectionLeft);
    host.finishAnimations();
    EXPECT_EQ(scroll->contentOffset(), gfx::Point(300, 0));
    host.swipe(*scroll, ui::SwipeDirectionLeft);
    host.swipe(*scroll, ui::SwipeDirectionLeft);
    // The third swipe reaches 900, the last page. The fourth has nowhere to go.
    host.swipe(*scroll, ui::SwipeDirectionLeft);
    EXPECT_EQ(scroll->contentOffset(), gfx::Point(900, 0));  // the last page
    // A slow drag of less than half a page springs back.
    host.drag({150, 200}, {60, 200}, 60);
    EXPECT_EQ(scroll->contentOffset(), gfx::Point(900, 0));

    scroll->setPagingEnabled(false);
    scroll->setContentSize({300, 1000});
    // The order is top, left, bottom, right: the offset may go 50 above the content and 1000 + 100
    // − 400 = 700 past it.
    scroll->setContentInset({50, 0, 100, 0});
    EXPECT_EQ(scroll->minimumContentOffset(), gfx::Point(0, -50));
    EXPECT_EQ(scroll->maximumContentOffset(), gfx::Point(0, 700));
    scroll->setContentOffset({0, 0});
    // The rect's bottom, 900, must reach the view's bottom: 900 − 400 = 500.
    scroll->scrollRectToVisible({0, 800, 10, 100}, false);
    EXPECT_EQ(scroll->contentOffset(), gfx::Point(0, 500));
    // The rect starts above the visible area, so the offset moves up to the rect's top, 10.
    scroll->scrollRectToVisible({0, 10, 10, 10}, false);
    EXPECT_EQ(scroll->contentOffset(), gfx::Point(0, 10));
}

// The collection tests' data source and delegate: one section of items.
class Items : public core::Object, public ui::CollectionViewDataSource, public ui::CollectionViewDelegate {
    CORE_OBJECT(Items)
public:
    // Every section reports the same count. The tests use only section 0.
    long numberOfItemsInSection(ui::CollectionView&, long) override { return count; }
    core::Ref<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& view,
                                                             const ui::IndexPath& p) override {
        auto cell = view.dequeueReusableCellWithReuseIdentifier("Item", p);
        // The row is stored in the tag, so a test can confirm which item a cell shows.
        cell->setTag(p.row);
        return cell;
    }
    // With no sizes the layout's itemSize applies. Otherwise sizes repeat by row: with two sizes,
    // even rows get the first and odd rows the second.
    std::optional<gfx::Size> sizeForItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& p) override {
        if (sizes.empty()) return std::nullopt;
        return sizes[p.row % sizes.size()];
    }
    // nullopt leaves the layout's sectionInset in effect. A value replaces it for the section.
    std::optional<gfx::EdgeInsets> insetForSectionAtIndex(ui::CollectionView&, long) override { return inset; }
    void didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& p) override { selected.push_back(p.row); }
    long count = 100;
    std::vector<gfx::Size> sizes;
    std::optional<gfx::EdgeInsets> inset;
    std::vector<long> selected;
};

}  // namespace

CORE_DEFINE_CLASS(Items, core::Object)

namespace {

class CollectionTest : public ScrollTest {
protected:
    void SetUp() override {
        // The base SetUp must run first: it creates the host, window and controller used below.
        // Its scroll view stays in the hierarchy.
        ScrollTest::SetUp();
        layout = std::make_shared<ui::CollectionViewFlowLayout>();
        layout->setItemSize({100, 50});
        layout->setSectionInset({10, 10, 10, 10});
        collection = std::make_shared<ui::CollectionView>(gfx::Rect{0, 0, 375, 300}, layout);
        // Items are the toolkit's plain cell class, found by name like RecordingCell.
        collection->registerClass(core::Class::named("ui::CollectionViewCell"), "Item");
        collection->setDataSource(items);
        collection->setDelegate(items);
        controller->view()->addSubview(collection);
        host.layout();
    }
    core::Ref<Items> items = std::make_shared<Items>();
    core::Ref<ui::CollectionViewFlowLayout> layout;
    core::Ref<ui::CollectionView> collection;
};

TEST_F(CollectionTest, VerticalFlowSharesTheSpareRoomAndShowsOnlyVisibleItems) {
    // Three items a line: 355 points of room, 35 spare between two gaps.
    EXPECT_EQ(collection->frameForItemAtIndexPath({0, 0}), gfx::Rect(10, 10, 100, 50));
    // Room is 375 − 20 = 355. Three items take 300, so the 55 points left give two gaps of 27.5:
    // 10 + 100 + 27.5 = 137.5.
    EXPECT_EQ(collection->frameForItemAtIndexPath({0, 1}), gfx::Rect(137.5, 10, 100, 50));
    EXPECT_EQ(collection->frameForItemAtIndexPath({0, 2}), gfx::Rect(265, 10, 100, 50));
    // The second line starts 50 + 10 below the first: 10 + 60 = 70.
    EXPECT_EQ(collection->frameForItemAtIndexPath({0, 3}), gfx::Rect(10, 70, 100, 50));
    // 34 lines: 10 + 34 * 50 + 33 * 10 + 10.
    EXPECT_EQ(collection->contentSize(), gfx::Size(375, 2050));
    // Line tops are 10, 70, 130, 190 and 250, all within 300, so 5 × 3 = 15 cells.
    EXPECT_EQ(collection->visibleCells().size(), 15u);  // five lines reach 300 points

    EXPECT_TRUE(ui::testing::tapItem(host, *collection, {0, 4}));
    EXPECT_EQ(items->selected, std::vector<long>{4});
    EXPECT_TRUE(collection->cellForItemAtIndexPath({0, 4})->isSelected());
    collection->selectItemAtIndexPath({0, 90}, false, ui::CollectionViewScrollPositionCenteredVertically);
    EXPECT_EQ(collection->indexPathsForSelectedItems(), std::vector<ui::IndexPath>{ui::IndexPath(0, 90)});
    auto cell = collection->cellForItemAtIndexPath({0, 90});
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->tag(), 90);
    EXPECT_TRUE(cell->isSelected());
    EXPECT_EQ(items->selected.size(), 1u);  // by code: no delegate call
    EXPECT_EQ(collection->contentOffset().y, 10 + 30 * 60 + 25 - 150);
}

TEST_F(CollectionTest, HorizontalFlowWithTheDelegatesSizesAndInsets) {
    // With horizontal scrolling, lines run down the view and the content grows sideways.
    layout->setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
    items->count = 5;
    items->sizes = {{124, 110}, {60, 110}};
    items->inset = gfx::EdgeInsets{0, 40, 0, 0};
    // At 110 points high, only one 110-point item fits in each column.
    collection->setFrame({0, 0, 375, 110});
    collection->reloadData();
    host.layout();
    // One item a column (lines run down), side by side with the line spacing.
    EXPECT_EQ(collection->frameForItemAtIndexPath({0, 0}), gfx::Rect(40, 0, 124, 110));
    // The next column starts 10 points after the first: 40 + 124 + 10 = 174.
    EXPECT_EQ(collection->frameForItemAtIndexPath({0, 1}), gfx::Rect(174, 0, 60, 110));
    EXPECT_EQ(collection->frameForItemAtIndexPath({0, 2}), gfx::Rect(244, 0, 124, 110));
    // Five widths plus four gaps of 10 (the trailing 40), after the left inset of 40. The
    // delegate's inset sets the right inset to 0.
    EXPECT_EQ(collection->contentSize(), gfx::Size(40 + 124 * 3 + 60 * 2 + 40, 110));
    keepSnapshot(host, window.get(), "collection-horizontal");
}

// Pages that record their appearance.
class Page : public ui::ViewController {
    CORE_OBJECT(Page)
public:
    // Counts viewDidAppear calls, to show when each page actually appeared.
    void viewDidAppear(bool) override { ++appeared; }
    int appeared = 0;
};

class Pages : public core::Object, public ui::PageViewControllerDataSource, public ui::PageViewControllerDelegate {
    CORE_OBJECT(Pages)
public:
    core::Ref<ui::ViewController> viewControllerBeforeViewController(ui::PageViewController&,
                                                                     ui::ViewController& vc) override {
        long i = indexOf(vc);
        // An unknown page gives −1 here, which fails i > 0 and returns nullptr, the same as the
        // first page.
        return i > 0 ? pages[i - 1] : nullptr;
    }
    core::Ref<ui::ViewController> viewControllerAfterViewController(ui::PageViewController&,
                                                                    ui::ViewController& vc) override {
        long i = indexOf(vc);
        // The i >= 0 test keeps an unknown page from returning pages[0].
        return i >= 0 && i + 1 < static_cast<long>(pages.size()) ? pages[i + 1] : nullptr;
    }
    void didFinishAnimating(ui::PageViewController&, bool, const std::vector<core::Ref<ui::ViewController>>& previous,
                            bool completed) override {
        // Records the index of the page turned away from (−1 if none was passed) and whether the
        // turn completed.
        finishes.push_back({previous.empty() ? -1 : indexOf(*previous.front()), completed});
    }
    // Looks the page up by object identity, not by value. Returns −1 if it is not among pages.
    long indexOf(ui::ViewController& vc) const {
        for (std::size_t i = 0; i < pages.size(); ++i)
            if (pages[i].get() == &vc) return static_cast<long>(i);
        return -1;
    }
    std::vector<core::Ref<Page>> pages{std::make_shared<Page>(), std::make_shared<Page>(), std::make_shared<Page>()};
    std::vector<std::pair<long, bool>> finishes;
};

}  // namespace

CORE_DEFINE_CLASS(Page, ui::ViewController)
CORE_DEFINE_CLASS(Pages, core::Object)

namespace {

TEST(PageViewControllerTest, SwipesTurnOnePageAndTellTheDelegate) {
    ui::HeadlessHost host;
    auto pager = std::make_shared<ui::PageViewController>(ui::PageViewControllerTransitionStyle::Scroll,
                                                          ui::PageViewControllerNavigationOrientation::Horizontal);
    auto pages = std::make_shared<Pages>();
    pager->setDataSource(pages);
    pager->setDelegate(pages);
    bool completed = false;
    // With no animation, the completion runs before setViewControllers returns, so completed is
    // already true.
    pager->setViewControllers({pages->pages[1]}, ui::PageViewControllerNavigationDirection::Forward, false,
                              [&](bool finished) { completed = finished; });
    EXPECT_TRUE(completed);
    auto window = host.makeWindow(pager);
    host.layout();
    EXPECT_EQ(pages->pages[1]->appeared, 1);
    // Only the current page has appeared. A neighbour is loaded only when a drag begins.
    EXPECT_EQ(pages->pages[2]->appeared, 0);  // neighbours join only when a drag begins
    ASSERT_FALSE(pager->view()->subviews().empty());
    // The pager's scroll view must be its view's first subview.
    EXPECT_EQ(pager->view()->subviews()[0], pager->scrollView());

    ui::testing::swipePage(host, *pager, true);
    ASSERT_EQ(pager->viewControllers().size(), 1u);
    EXPECT_EQ(pager->viewControllers()[0], pages->pages[2]);
    // One finish, turning from page 1, completed.
    EXPECT_EQ(pages->finishes, (std::vector<std::pair<long, bool>>{{1, true}}));
    EXPECT_EQ(pages->pages[2]->appeared, 1);
    keepSnapshot(host, window.get(), "pages");

    // No page after the last: nothing turns.
    ui::testing::swipePage(host, *pager, true);
    EXPECT_EQ(pager->viewControllers()[0], pages->pages[2]);
    ui::testing::swipePage(host, *pager, false);
    ui::testing::swipePage(host, *pager, false);
    EXPECT_EQ(pager->viewControllers()[0], pages->pages[0]);
    // The last turn went from page 1 to page 0.
    EXPECT_EQ(pages->finishes.back(), (std::pair<long, bool>{1, true}));

    // With its scroll view's scrolling off, a swipe turns nothing.
    pager->scrollView()->setScrollEnabled(false);
    ui::testing::swipePage(host, *pager, true);
    EXPECT_EQ(pager->viewControllers()[0], pages->pages[0]);

    // Set by code: no delegate call.
    auto count = pages->finishes.size();
    pager->setViewControllers({pages->pages[2]}, ui::PageViewControllerNavigationDirection::Forward, false);
    EXPECT_EQ(pager->viewControllers()[0], pages->pages[2]);
    // Setting pages from code changes the page but makes no delegate call.
    EXPECT_EQ(pages->finishes.size(), count);
    // The page that was replaced is removed from the view hierarchy.
    EXPECT_EQ(pages->pages[0]->view()->superview(), nullptr);
}

}  // namespace
