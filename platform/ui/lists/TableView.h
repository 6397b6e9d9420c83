#pragma once

// A scrolling list of rows in sections, answered by a data source and a
// delegate (both weak: one destroyed while the table lives is never called).
// Only the rows that reach the visible area have cells; a cell that leaves it
// goes to the reuse pool of its identifier and is handed out again through
// dequeueReusableCellWithIdentifier (after prepareForReuse).
//
// Rows are as high as the delegate says (heightForRowAtIndexPath), else
// rowHeight. With an estimatedRowHeight the delegate is asked only for the
// rows that are laid out; the others count with the estimate until then.
//
// Updates (insert, delete and reload of rows and sections, alone or between
// beginUpdates and endUpdates) are checked against the data source's new
// counts: an update whose counts do not add up, or an index path out of
// range, is a programming error that stops the program with its message.
// Animation kinds are accepted; the drawing shows the end state.
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/lists/IndexPath.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/lists/TableViewCell.h"

namespace ui {

class Nib;
class TableView;

enum class TableViewStyle : int { Plain = 0, Grouped = 1 };
enum class TableViewRowAnimation : int {
    Fade = 0,
    Right = 1,
    Left = 2,
    Top = 3,
    Bottom = 4,
    None = 5,
    Middle = 6,
    Automatic = 100
};
enum class TableViewScrollPosition : int { None = 0, Top = 1, Middle = 2, Bottom = 3 };
enum class TableViewCellEditingStyle : int { None = 0, Delete = 1, Insert = 2 };

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual long numberOfSectionsInTableView(TableView& tableView) { return 1; }
    virtual long numberOfRowsInSection(TableView& tableView, long section) = 0;
    // Must answer a cell (a null cell is a programming error).
    virtual core::Ref<TableViewCell> cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) = 0;
    virtual std::optional<std::string> titleForHeaderInSection(TableView& tableView, long section) {
        return std::nullopt;
    }
    virtual std::optional<std::string> titleForFooterInSection(TableView& tableView, long section) {
        return std::nullopt;
    }
    // Rows can be deleted only where this answers true.
    virtual std::optional<bool> canEditRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
        return std::nullopt;
    }
    // The data source removes the row's object, then deletes the row from the table.
    virtual void commitEditingStyle(TableView& tableView, TableViewCellEditingStyle style, const IndexPath& indexPath) {
    }
};

class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual std::optional<double> heightForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
        return std::nullopt;
    }
    virtual std::optional<double> heightForHeaderInSection(TableView& tableView, long section) { return std::nullopt; }
    virtual std::optional<double> heightForFooterInSection(TableView& tableView, long section) { return std::nullopt; }
    virtual core::Ref<View> viewForHeaderInSection(TableView& tableView, long section) { return nullptr; }
    virtual core::Ref<View> viewForFooterInSection(TableView& tableView, long section) { return nullptr; }
    virtual void willDisplayCell(TableView& tableView, TableViewCell& cell, const IndexPath& indexPath) {}
    virtual void didEndDisplayingCell(TableView& tableView, TableViewCell& cell, const IndexPath& indexPath) {}
    // The keyboard reached the table's last row (Down, End, Page Down): a
    // list that loads more at its end loads it now, as scrolling there does.
    virtual void keyboardDidReachLastRow(TableView& tableView, const IndexPath& indexPath) {}
    virtual bool shouldHighlightRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) { return true; }
    // Answers the row to select instead, or nullopt to select none.
    virtual std::optional<IndexPath> willSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
        return indexPath;
    }
    virtual void didSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {}
    virtual std::optional<IndexPath> willDeselectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
        return indexPath;
    }
    virtual void didDeselectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {}
    virtual std::optional<std::string> titleForDeleteConfirmationButtonForRowAtIndexPath(TableView& tableView,
                                                                                         const IndexPath& indexPath) {
        return std::nullopt;
    }
};

class TableView : public ScrollView {
    CORE_OBJECT(TableView)
public:
    void describeAccessibility(AccessibilityNode& node) const override;
    TableView();
    explicit TableView(const gfx::Rect& frame, TableViewStyle style = TableViewStyle::Plain);
    ~TableView() override;

    TableViewStyle style() const { return style_; }
    std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
    std::shared_ptr<TableViewDelegate> delegate() const { return tableDelegate_.lock(); }
    void setDelegate(std::weak_ptr<TableViewDelegate> delegate);

    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height);
    double estimatedRowHeight() const { return estimatedRowHeight_; }
    void setEstimatedRowHeight(double height);
    double sectionHeaderHeight() const { return sectionHeaderHeight_; }
    void setSectionHeaderHeight(double height);
    double sectionFooterHeight() const { return sectionFooterHeight_; }
    void setSectionFooterHeight(double height);

    TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(TableViewCellSeparatorStyle style);
    gfx::Color separatorColor() const { return separatorColor_; }
    void setSeparatorColor(gfx::Color color);
    gfx::EdgeInsets separatorInset() const { return separatorInset_; }
    void setSeparatorInset(gfx::EdgeInsets inset);

    const core::Ref<View>& tableHeaderView() const { return tableHeaderView_; }
    void setTableHeaderView(core::Ref<View> view);
    const core::Ref<View>& tableFooterView() const { return tableFooterView_; }
    void setTableFooterView(core::Ref<View> view);
    // Fills the table's visible area behind everything else.
    const core::Ref<View>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(core::Ref<View> view);

    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool allows) { setProperty("allowsSelection", allowsSelection_, allows); }
    bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
    void setAllowsMultipleSelection(bool allows) {
        setProperty("allowsMultipleSelection", allowsMultipleSelection_, allows);
    }
    bool allowsSelectionDuringEditing() const { return allowsSelectionDuringEditing_; }
    void setAllowsSelectionDuringEditing(bool allows) { allowsSelectionDuringEditing_ = allows; }

    // The data.
    void reloadData();
    long numberOfSections();
    long numberOfRowsInSection(long section);
    void beginUpdates();
    void endUpdates();
    void insertSections(const std::set<long>& sections, TableViewRowAnimation animation);
    void deleteSections(const std::set<long>& sections, TableViewRowAnimation animation);
    void reloadSections(const std::set<long>& sections, TableViewRowAnimation animation);
    void insertRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);
    void deleteRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);
    void reloadRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);

    // Cells and their reuse.
    void registerClass(const core::Class* cellClass, const std::string& identifier);
    void registerNib(core::Ref<Nib> nib, const std::string& identifier);
    // A cell from the pool (after prepareForReuse), else a new one of the
    // registered class or interface file, else null.
    core::Ref<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
    // The same, where an identifier with nothing registered is a programming error.
    core::Ref<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier,
                                                               const IndexPath& indexPath);
    // The cell of a visible row, else null.
    core::Ref<TableViewCell> cellForRowAtIndexPath(const IndexPath& indexPath);
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell);
    std::vector<core::Ref<TableViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleRows();
    // In the table's own (content) coordinates.
    std::optional<IndexPath> indexPathForRowAtPoint(gfx::Point point);
    gfx::Rect rectForRowAtIndexPath(const IndexPath& indexPath);
    gfx::Rect rectForSection(long section);
    gfx::Rect rectForHeaderInSection(long section);
    gfx::Rect rectForFooterInSection(long section);
    // The header or footer view of a section on screen, else null.
    core::Ref<View> headerViewForSection(long section);
    core::Ref<View> footerViewForSection(long section);

    // Selection and scrolling.
    void selectRowAtIndexPath(const IndexPath& indexPath, bool animated, TableViewScrollPosition position);
    void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated);
    std::optional<IndexPath> indexPathForSelectedRow() const;
    std::vector<IndexPath> indexPathsForSelectedRows() const { return {selected_.begin(), selected_.end()}; }
    void scrollToRowAtIndexPath(const IndexPath& indexPath, TableViewScrollPosition position, bool animated);

    // Editing with delete.
    bool isEditing() const { return editing_; }
    void setEditing(bool editing) { setEditing(editing, false); }
    void setEditing(bool editing, bool animated);

    // Counts of cells made by the data source and handed out again from the
    // pool, for tests and the benchmark.
    std::size_t cellsInReusePool() const;

    void layoutSubviews() override;
    void touchesBegan(const std::vector<TouchPtr>& touches, const Event& event) override;
    void touchesEnded(const std::vector<TouchPtr>& touches, const Event& event) override;
    void touchesCancelled(const std::vector<TouchPtr>& touches, const Event& event) override;
    void didMoveToWindow() override;

    // ---- keys -------------------------------------------------------------------
    // The table is one Tab stop: its header's and footer's controls, and the
    // row the keyboard is on (the focused one, else the selected one shown,
    // else the first one shown) with what takes the focus inside it.
    // Up/Down move the focus through the rows (scrolled into sight), Page
    // Up/Down by a screenful, Home/End to the first and last rows, Return
    // and Space open the focused row as a tap does; with no row focused,
    // Space and Shift+Space scroll by a screenful, the arrows bring the
    // focus to the first row shown.
    bool tabsIntoSubviews() const override { return false; }
    std::vector<View*> focusStops() override;
    bool pressKey(const KeyPress& press) override;
    // The row the keyboard would be on (see focusStops), or none.
    std::optional<IndexPath> keyboardRow();

    // The actions of the swipe recogniser and the editing buttons.
    void swipeToDelete(core::Object* sender);
    void showDeleteFromControl(core::Object* sender);
    void commitDeleteFromButton(core::Object* sender);

protected:
    void contentOffsetDidChange() override { layoutVisible(); }
    void boundsSizeDidChange(gfx::Size oldSize) override;

private:
    struct Section {
        long rows = 0;
        double top = 0;  // where the header begins
        double headerHeight = 0;
        double footerHeight = 0;
        std::vector<double> rowTops;
        std::vector<double> rowHeights;
        std::vector<bool> measured;
        double bottom() const;
    };
    struct Updates {
        std::set<long> insertedSections, deletedSections, reloadedSections;
        std::vector<IndexPath> insertedRows, deletedRows, reloadedRows;
        bool empty() const;
    };

    void ensureLoaded();
    void loadGeometry();
    void placeSections(std::size_t from);
    void measureRow(long section, long row);
    double headerHeightFor(long section);
    double footerHeightFor(long section);
    void layoutVisible();
    void layoutHeaders(const gfx::Rect& visible);
    core::Ref<View> makeHeaderView(long section, bool footer);
    void recycle(const IndexPath& indexPath, const core::Ref<TableViewCell>& cell);
    void discardVisibleCells();
    void checkIndexPath(const IndexPath& indexPath, const char* what);
    void applyUpdates();
    bool canEditRow(const IndexPath& indexPath);
    void selectByUser(const IndexPath& indexPath);
    void deselectByUser(const IndexPath& indexPath);
    void configureCell(TableViewCell& cell, const IndexPath& indexPath);
    void attachEditingTarget(TableViewCell& cell);
    void hideDeleteConfirmations();
    std::optional<IndexPath> focusedRow();
    std::optional<IndexPath> rowAfter(const IndexPath& path, long step);
    std::optional<IndexPath> lastRow();
    bool focusRow(const IndexPath& path);

    TableViewStyle style_ = TableViewStyle::Plain;
    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> tableDelegate_;
    double rowHeight_ = 44;
    double estimatedRowHeight_ = 0;
    double sectionHeaderHeight_ = 22;
    double sectionFooterHeight_ = 22;
    TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
    gfx::Color separatorColor_ = gfx::Color::fromRGB255(200, 199, 204);
    gfx::EdgeInsets separatorInset_{0, 15, 0, 0};
    core::Ref<View> tableHeaderView_;
    core::Ref<View> tableFooterView_;
    core::Ref<View> backgroundView_;

    bool loaded_ = false;
    std::vector<Section> sections_;
    std::map<IndexPath, core::Ref<TableViewCell>> visible_;
    std::map<long, core::Ref<View>> headers_;
    std::map<long, core::Ref<View>> footers_;
    std::map<std::string, std::vector<core::Ref<TableViewCell>>> pool_;
    std::map<std::string, const core::Class*> registeredClasses_;
    std::map<std::string, core::Ref<Nib>> registeredNibs_;
    std::set<IndexPath> selected_;
    std::optional<IndexPath> touchedRow_;
    Updates pending_;
    int updateDepth_ = 0;
    bool laying_ = false;
    bool allowsSelection_ = true;
    bool allowsMultipleSelection_ = false;
    bool allowsSelectionDuringEditing_ = false;
    bool editing_ = false;
    bool recognisersAttached_ = false;
};

}  // namespace ui
