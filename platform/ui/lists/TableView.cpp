/*
 * Shows the data source's sections of rows as a vertical list inside the scroll view. loadGeometry
 * caches each section's header height, row heights and row tops in sections_, and ensureLoaded
 * rebuilds that cache lazily whenever loaded_ has been cleared by a setter. On each layout,
 * layoutVisible finds the rows that meet the visible bounds and measures estimated rows on the
 * way. It hands cells of rows that left to a pool keyed by reuse identifier, then asks the data
 * source only for the rows that lack a cell, and places section headers and footers over them.
 * Inserts, deletes and reloads gather in pending_ until the outermost endUpdates; applyUpdates
 * then checks the new counts against the old and moves visible cells and the selection to their
 * new index paths. Touches, keys, a left swipe and the cells' editing controls drive selection,
 * focus and delete confirmation.
 */
#include "platform/ui/lists/TableView.h"

#include "platform/ui/core/Accessibility.h"

#include <algorithm>

#include "platform/core/diagnostics/Assert.h"
#include "platform/ui/core/Action.h"
#include "platform/ui/core/Window.h"
#include "platform/ui/lists/KeyboardRow.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/text/Label.h"
#include "platform/ui/nib/Nib.h"
#include "platform/ui/gestures/SwipeGestureRecognizer.h"

namespace ui {

// The end of the last row, or of the header when the section has no rows, plus the footer.
// Example: top 100, header 22, rows at 122 and 166, each 44 high, no footer: 166 + 44 + 0 = 210.
double TableView::Section::bottom() const {
    double rowsEnd = rowTops.empty() ? top + headerHeight : rowTops.back() + rowHeights.back();
    return rowsEnd + footerHeight;
}

// applyUpdates uses this to return at once when a batch recorded nothing.
bool TableView::Updates::empty() const {
    return insertedSections.empty() && deletedSections.empty() && reloadedSections.empty() && insertedRows.empty() &&
           deletedRows.empty() && reloadedRows.empty();
}

// The one-argument constructor call takes the style from the default argument declared with the
// two-argument one.
TableView::TableView() : TableView(gfx::Rect{}) {}

TableView::TableView(const gfx::Rect& frame, TableViewStyle style) : ScrollView(frame), style_(style) {
    // Grouped tables get a fixed tinted background and plain tables white; the pinned-header
    // backdrop in layoutHeaders copies whichever colour is set.
    setBackgroundColor(style == TableViewStyle::Grouped ? gfx::Color::fromRGB255(239, 239, 244) : gfx::Color::white());
    // Lets a drag move the content vertically even when every row fits in the view.
    setAlwaysBounceVertical(true);
}

TableView::~TableView() = default;

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource) {
    // Held weakly, so the table never keeps its data source alive. Clearing loaded_ makes the next
    // ensureLoaded discard the visible cells and re-ask every count and height.
    dataSource_ = std::move(dataSource);
    loaded_ = false;
    setNeedsLayout();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate) {
    // One object serves as both the table delegate and the scroll delegate; the weak_ptr
    // conversion needs TableViewDelegate to derive from ScrollViewDelegate.
    tableDelegate_ = delegate;
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate));
    // Heights and header sizes come partly from the delegate, so the cached geometry is stale.
    loaded_ = false;
    setNeedsLayout();
}

void TableView::setRowHeight(double height) {
    // Row heights sit cached in sections_, so this setter and the three below mark the geometry
    // stale. The rebuild happens in ensureLoaded at the next layout or query, and it also throws
    // away the cells on screen.
    setProperty("rowHeight", rowHeight_, height);
    loaded_ = false;
    setNeedsLayout();
}

void TableView::setEstimatedRowHeight(double height) {
    setProperty("estimatedRowHeight", estimatedRowHeight_, height);
    loaded_ = false;
    setNeedsLayout();
}

void TableView::setSectionHeaderHeight(double height) {
    setProperty("sectionHeaderHeight", sectionHeaderHeight_, height);
    loaded_ = false;
    setNeedsLayout();
}

void TableView::setSectionFooterHeight(double height) {
    setProperty("sectionFooterHeight", sectionFooterHeight_, height);
    loaded_ = false;
    setNeedsLayout();
}

void TableView::setSeparatorStyle(TableViewCellSeparatorStyle style) {
    setProperty("separatorStyle", separatorStyle_, style);
    // Separators need no new geometry, so visible cells are updated in place; cells created later
    // get the values in configureCell.
    for (auto& [path, cell] : visible_) cell->setSeparator(separatorStyle_, separatorColor_, separatorInset_);
}

void TableView::setSeparatorColor(gfx::Color color) {
    setProperty("separatorColor", separatorColor_, color);
    for (auto& [path, cell] : visible_) cell->setSeparator(separatorStyle_, separatorColor_, separatorInset_);
}

void TableView::setSeparatorInset(gfx::EdgeInsets inset) {
    setProperty("separatorInset", separatorInset_, inset);
    for (auto& [path, cell] : visible_) cell->setSeparator(separatorStyle_, separatorColor_, separatorInset_);
}

void TableView::setTableHeaderView(core::Ref<View> view) {
    // The old view leaves the hierarchy before the property changes, so only one table header is
    // ever a subview.
    if (tableHeaderView_) tableHeaderView_->removeFromSuperview();
    setProperty("tableHeaderView", tableHeaderView_, std::move(view));
    if (tableHeaderView_) addSubview(tableHeaderView_);
    // The header's own frame height sets where section 0 starts in placeSections, so the geometry
    // is rebuilt.
    loaded_ = false;
    setNeedsLayout();
}

void TableView::setTableFooterView(core::Ref<View> view) {
    if (tableFooterView_) tableFooterView_->removeFromSuperview();
    setProperty("tableFooterView", tableFooterView_, std::move(view));
    // The footer's height is added to the content height in placeSections.
    if (tableFooterView_) addSubview(tableFooterView_);
    loaded_ = false;
    setNeedsLayout();
}

void TableView::setBackgroundView(core::Ref<View> view) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    setProperty("backgroundView", backgroundView_, std::move(view));
    if (backgroundView_) {
        // layoutVisible later resets this frame to bounds() on every pass, so the view stays under
        // the visible area as the offset changes.
        backgroundView_->setFrame(bounds());
        // Index 0 keeps it below every cell and header; layoutVisible inserts cells just above it.
        insertSubview(backgroundView_, 0);
    }
}

// MARK: - The data and its geometry

void TableView::reloadData() {
    // Cells go back to the pool first, while their old index paths are still known, and the
    // delegate hears that each one ends displaying.
    discardVisibleCells();
    selected_.clear();
    // Pending updates refer to the old data, so they are dropped rather than applied to what the
    // source reports now.
    pending_ = {};
    loaded_ = false;
    ensureLoaded();
    // Laid out now instead of at the next layout pass, so cells are present as soon as this
    // returns.
    layoutVisible();
}

void TableView::discardVisibleCells() {
    // The map is emptied before any recycle runs, so delegate callbacks fired from recycle see no
    // visible cells.
    auto cells = std::move(visible_);
    // A moved-from map has no guaranteed contents; clearing makes it certainly empty.
    visible_.clear();
    for (auto& [path, cell] : cells) recycle(path, cell);
    // Header and footer views are not pooled; layoutHeaders makes or asks for them again.
    for (auto& [section, view] : headers_) view->removeFromSuperview();
    for (auto& [section, view] : footers_) view->removeFromSuperview();
    headers_.clear();
    footers_.clear();
}

void TableView::recycle(const IndexPath& indexPath, const core::Ref<TableViewCell>& cell) {
    cell->removeFromSuperview();
    // The delegate hears this after the cell left the hierarchy.
    if (auto d = delegate()) d->didEndDisplayingCell(*this, *cell, indexPath);
    // A cell without a reuse identifier does not go into any pool.
    if (!cell->reuseIdentifier().empty()) pool_[cell->reuseIdentifier()].push_back(cell);
}

void TableView::ensureLoaded() {
    if (loaded_) return;
    // A reload from scratch: cells on screen may show rows that are gone.
    if (!visible_.empty() || !headers_.empty() || !footers_.empty()) discardVisibleCells();
    // Set before loadGeometry so a data source or delegate that queries the table during loading,
    // for example through numberOfSections, does not start a second load.
    loaded_ = true;
    loadGeometry();
}

void TableView::loadGeometry() {
    // Every section is measured from scratch, so the measured flags from earlier passes are lost.
    sections_.clear();
    auto source = dataSource();
    long count = source ? source->numberOfSectionsInTableView(*this) : 0;
    CORE_ASSERT(count >= 0, "negative number of sections (%ld)", count);
    auto d = delegate();
    sections_.resize(static_cast<std::size_t>(count));
    for (long s = 0; s < count; ++s) {
        Section& section = sections_[s];
        // The data source may have gone while this loop asked.
        source = dataSource();
        section.rows = source ? source->numberOfRowsInSection(*this, s) : 0;
        CORE_ASSERT(section.rows >= 0, "negative number of rows (%ld) in section %ld", section.rows, s);
        section.headerHeight = headerHeightFor(s);
        section.footerHeight = footerHeightFor(s);
        // With an estimate set, every row starts at the estimate and stays unmeasured until
        // measureRow reaches it on screen; otherwise every row is measured here.
        section.rowHeights.assign(section.rows, estimatedRowHeight_ > 0 ? estimatedRowHeight_ : rowHeight_);
        section.measured.assign(section.rows, estimatedRowHeight_ <= 0);
        // The delegate is fetched again for each section because it may have been released during
        // the previous section's callbacks. Example: rowHeight_ 44 and no estimate; a delegate
        // that answers nothing gives 44, and one that answers -5 gives 0.
        if (estimatedRowHeight_ <= 0 && (d = delegate())) {
            for (long r = 0; r < section.rows; ++r)
                if (auto h = d->heightForRowAtIndexPath(*this, {s, r})) section.rowHeights[r] = std::max(0.0, *h);
        }
    }
    // Tops are placed once every height is known.
    placeSections(0);
}

void TableView::placeSections(std::size_t from) {
    // The first section starts below the table header view; a later start continues from the
    // section before, which must already be placed.
    double y =
        from == 0 ? (tableHeaderView_ ? tableHeaderView_->frame().size.height : 0) : sections_[from - 1].bottom();
    for (std::size_t s = from; s < sections_.size(); ++s) {
        Section& section = sections_[s];
        section.top = y;
        y += section.headerHeight;
        section.rowTops.resize(section.rowHeights.size());
        for (std::size_t r = 0; r < section.rowHeights.size(); ++r) {
            section.rowTops[r] = y;
            // Example: table header 50, section header 22, three rows of 44, no footer and a table
            // footer of 30: section top 50, rows at 72, 116 and 160, y ends at 204 and the content
            // height is 234.
            y += section.rowHeights[r];
        }
        y += section.footerHeight;
    }
    double footer = tableFooterView_ ? tableFooterView_->frame().size.height : 0;
    // The content is always as wide as the table, so there is nothing to scroll horizontally.
    setContentSize({bounds().size.width, y + footer});
}

void TableView::measureRow(long s, long r) {
    Section& section = sections_[s];
    // Each row is measured at most once per load; rows loaded without an estimate are already
    // marked.
    if (section.measured[r]) return;
    section.measured[r] = true;
    std::optional<double> h;
    if (auto d = delegate()) h = d->heightForRowAtIndexPath(*this, {s, r});
    // A missing delegate or a missing answer falls back to rowHeight_, not to the estimate.
    double height = h ? std::max(0.0, *h) : rowHeight_;
    double delta = height - section.rowHeights[r];
    if (delta == 0) return;
    // The rows below move by the difference.
    section.rowHeights[r] = height;
    // Only tops are stored, so every later top in this section and in all later sections shifts.
    // Example: estimate 44, delegate answers 80: delta 36, every following row moves 36 down and
    // the content grows by 36.
    for (std::size_t i = r + 1; i < section.rowTops.size(); ++i) section.rowTops[i] += delta;
    for (std::size_t i = s + 1; i < sections_.size(); ++i) {
        sections_[i].top += delta;
        for (double& top : sections_[i].rowTops) top += delta;
    }
    gfx::Size size = contentSize();
    // The content offset is left as it is; only the scrollable extent grows or shrinks.
    setContentSize({size.width, size.height + delta});
}

double TableView::headerHeightFor(long section) {
    auto d = delegate();
    // An explicit delegate height wins and is clamped at 0; a delegate height of 0 removes the
    // header even when a title exists.
    if (d)
        if (auto h = d->heightForHeaderInSection(*this, section)) return std::max(0.0, *h);
    auto source = dataSource();
    bool hasTitle = source && source->titleForHeaderInSection(*this, section).has_value();
    // Otherwise a header takes sectionHeaderHeight_ only when there is a title or a delegate view
    // to show. The view asked for here only answers whether one exists; makeHeaderView asks again
    // when it places the header.
    if (hasTitle || (d && d->viewForHeaderInSection(*this, section))) return sectionHeaderHeight_;
    return 0;
}

double TableView::footerHeightFor(long section) {
    auto d = delegate();
    // The same order as for headers: delegate height, then title or view, then 0.
    if (d)
        if (auto h = d->heightForFooterInSection(*this, section)) return std::max(0.0, *h);
    auto source = dataSource();
    bool hasTitle = source && source->titleForFooterInSection(*this, section).has_value();
    if (hasTitle || (d && d->viewForFooterInSection(*this, section))) return sectionFooterHeight_;
    return 0;
}

long TableView::numberOfSections() {
    // Queries load lazily, so they may trigger the data source calls.
    ensureLoaded();
    return static_cast<long>(sections_.size());
}

long TableView::numberOfRowsInSection(long section) {
    ensureLoaded();
    // The assert fires for any section outside the loaded range; the row count returned is the
    // cached one, not a fresh answer from the source.
    CORE_ASSERT(section >= 0 && section < static_cast<long>(sections_.size()),
                "request for number of rows in section %ld, but there are only %zu sections", section,
                sections_.size());
    return sections_[section].rows;
}

void TableView::checkIndexPath(const IndexPath& indexPath, const char* what) {
    ensureLoaded();
    // Valid means inside the loaded sections and below that section's row count; callers then
    // index sections_ directly.
    bool valid = indexPath.section >= 0 && indexPath.section < static_cast<long>(sections_.size()) &&
                 indexPath.row >= 0 && indexPath.row < sections_[indexPath.section].rows;
    CORE_ASSERT(valid, "%s at invalid index path (%s)", what, indexPath.description().c_str());
}

// MARK: - Layout

void TableView::boundsSizeDidChange(gfx::Size oldSize) {
    // Heights do not depend on the width; the content is as wide as the table.
    if (oldSize.width != bounds().size.width) setContentSize({bounds().size.width, contentSize().height});
}

void TableView::layoutSubviews() {
    // The scroll view's own layout runs before the cells are placed.
    ScrollView::layoutSubviews();
    layoutVisible();
}

void TableView::layoutVisible() {
    // A call back into this method while it runs, from a data source or delegate callback or a
    // view it resizes, returns at once instead of working on half-updated state.
    if (laying_) return;
    laying_ = true;
    ensureLoaded();
    // bounds() has the content offset as its origin, so this is the visible area in content
    // coordinates.
    gfx::Rect visible = bounds();
    double width = visible.size.width;
    if (backgroundView_) backgroundView_->setFrame(visible);
    if (tableHeaderView_) {
        gfx::Rect f = tableHeaderView_->frame();
        // The table header always sits at the content's top; only its width is imposed.
        tableHeaderView_->setFrame({0, 0, width, f.size.height});
    }
    if (tableFooterView_) {
        // The table footer follows the last section, or the table header when there are no
        // sections.
        double y = sections_.empty() ? (tableHeaderView_ ? tableHeaderView_->frame().size.height : 0)
                                     : sections_.back().bottom();
        tableFooterView_->setFrame({0, y, width, tableFooterView_->frame().size.height});
    }

    // The rows that reach the visible area, measured first where estimated.
    std::vector<IndexPath> wanted;
    double top = visible.minY(), bottom = visible.maxY();
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        Section& section = sections_[s];
        // Sections are stored top to bottom, so the first one that starts below the visible area
        // ends the search.
        if (section.top >= bottom) break;
        if (section.bottom() <= top || section.rows == 0) continue;
        // upper_bound finds the first row starting after the top edge; the one before it contains
        // that edge. Example: tops 100, 144, 188 and top 150 give index 2, so r is 1. A top above
        // the first row gives index 0, clamped to row 0.
        auto first = std::upper_bound(section.rowTops.begin(), section.rowTops.end(), top);
        long r = std::max(0L, static_cast<long>(first - section.rowTops.begin()) - 1);
        for (; r < section.rows && section.rowTops[r] < bottom; ++r) {
            // Measured before the test below because measuring may change this row's height and
            // move every row after it.
            measureRow(static_cast<long>(s), r);
            // Rows that end at or above the top edge, and zero-height rows, get no cell.
            if (section.rowTops[r] + section.rowHeights[r] <= top || section.rowHeights[r] <= 0) continue;
            // wanted grows in ascending section, then row order, which the binary_search below
            // needs.
            wanted.emplace_back(static_cast<long>(s), r);
        }
    }

    // Cells whose rows left go to the pool before new ones are asked for.
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (!std::binary_search(wanted.begin(), wanted.end(), it->first)) {
            // The pair is copied out because erase invalidates the iterator it came from.
            auto [path, cell] = *it;
            it = visible_.erase(it);
            recycle(path, cell);
        } else {
            ++it;
        }
    }
    for (const IndexPath& path : wanted) {
        const Section& section = sections_[path.section];
        gfx::Rect frame{0, section.rowTops[path.row], width, section.rowHeights[path.row]};
        auto found = visible_.find(path);
        if (found != visible_.end()) {
            // A row that keeps its cell may still have moved or changed height after measuring, so
            // its frame is reset.
            found->second->setFrame(frame);
            continue;
        }
        auto source = dataSource();
        // Without a data source no new cells are made; rows that already have cells keep them.
        if (!source) break;
        core::Ref<TableViewCell> cell = source->cellForRowAtIndexPath(*this, path);
        CORE_ASSERT(cell != nullptr, "the table's data source must return a cell from cellForRowAtIndexPath (%s)",
                    path.description().c_str());
        cell->setFrame(frame);
        // A pooled cell may still show another row's selection, editing state or separator, so the
        // table's state is applied after the data source has configured it.
        configureCell(*cell, path);
        visible_[path] = cell;
        // The delegate hears this once the cell is registered as visible but before it joins the
        // hierarchy.
        if (auto d = delegate()) d->willDisplayCell(*this, *cell, path);
        // Cells go directly above the background view, or to the back, so headers and footers stay
        // above the rows.
        if (backgroundView_)
            insertSubviewAbove(cell, backgroundView_.get());
        else
            insertSubview(cell, 0);
    }
    // Headers are placed after the cells so they can be brought in front of them.
    layoutHeaders(visible);
    laying_ = false;
}

void TableView::configureCell(TableViewCell& cell, const IndexPath& path) {
    cell.setSeparator(separatorStyle_, separatorColor_, separatorInset_);
    cell.setSelected(selected_.count(path) > 0, false);
    // Editing shows only on rows the data source lets edit.
    cell.setEditing(editing_ && canEditRow(path), false);
    attachEditingTarget(cell);
}

void TableView::attachEditingTarget(TableViewCell& cell) {
    if (auto control = cell.editingControl()) {
        // Removing before adding keeps one target on a control even though a cell is configured
        // many times over its reuse.
        control->removeTarget(this, "showDeleteFromControl:", ControlEventTouchUpInside);
        // The control's touch-up sends showDeleteFromControl: to this table.
        control->addTarget(shared_from_this(), "showDeleteFromControl:", ControlEventTouchUpInside);
    }
}

namespace {

// The tag of the band that lies between the rows and a pinned header.
constexpr long kPinnedHeaderBackdropTag = -0x7AB1E;

}  // namespace

void TableView::layoutHeaders(const gfx::Rect& visible) {
    double width = visible.size.width;
    // The header pinned over its own section's rows, while one is.
    core::Ref<View> pinnedHeader;
    auto place = [&](std::map<long, core::Ref<View>>& views, bool footer) {
        // Sections whose views are placed this pass; the others lose their views at the end.
        std::set<long> keep;
        for (std::size_t s = 0; s < sections_.size(); ++s) {
            const Section& section = sections_[s];
            double height = footer ? section.footerHeight : section.headerHeight;
            double y = footer ? section.bottom() - section.footerHeight : section.top;
            // Sections with no header or footer height get no view at all.
            if (height <= 0) continue;
            if (style_ == TableViewStyle::Plain && !footer) {
                // A plain table keeps the header of the section at the top in view.
                double pinned = visible.minY() + contentInset().top;
                // The lowest place where the header still ends above the section's footer, so the
                // next section pushes it off.
                double last = section.bottom() - section.footerHeight - height;
                // Example: top 100, header 22, rows ending at 300, no footer: last is 278. With
                // the visible top at 150 the header sits at 150; with it at 290 the header stops
                // at 278.
                if (pinned > y) y = std::max(section.top, std::min(pinned, last));
            }
            gfx::Rect frame{0, y, width, height};
            // Tested with the pinned position, so a pinned header stays even when its section's
            // top has scrolled away.
            if (!frame.intersects(visible)) continue;
            long index = static_cast<long>(s);
            keep.insert(index);
            auto found = views.find(index);
            core::Ref<View> view = found != views.end() ? found->second : makeHeaderView(index, footer);
            // No delegate view and no title: nothing is placed, but the section stays in keep.
            if (!view) continue;
            if (!footer && y > section.top) pinnedHeader = view;
            views[index] = view;
            view->setFrame(frame);
            // A new view is added on top; an existing one is brought to the front so cells
            // inserted since last time stay beneath it.
            if (view->superview() != this)
                addSubview(view);
            else
                bringSubviewToFront(view.get());
        }
        for (auto it = views.begin(); it != views.end();) {
            // Views of sections scrolled out of sight are removed and forgotten, not pooled.
            if (keep.count(it->first) == 0) {
                it->second->removeFromSuperview();
                it = views.erase(it);
            } else {
                ++it;
            }
        }
    };
    // Footers are placed first, so headers, brought forward after them, cover them where they
    // overlap.
    place(footers_, true);
    place(headers_, false);

    // A pinned header hides the rows that scroll under it, a see-through
    // one too: a band of the table's own colour lies between them, so the
    // header looks as it does at rest.
    View* backdrop = nullptr;
    // The band is found again by its tag instead of being held in a field.
    for (const auto& subview : subviews())
        if (subview->tag() == kPinnedHeaderBackdropTag) backdrop = subview.get();
    std::optional<gfx::Color> colour = backgroundColor();
    // A missing or clear table colour would make the band useless, so in that case it is removed.
    if (pinnedHeader && colour && !colour->isClear()) {
        if (!backdrop) {
            // Interaction is disabled on the band below, so it does not take touches meant for the
            // rows beneath.
            auto band = std::make_shared<View>(pinnedHeader->frame());
            band->setTag(kPinnedHeaderBackdropTag);
            band->setUserInteractionEnabled(false);
            insertSubviewBelow(band, pinnedHeader.get());
            backdrop = band.get();
        } else {
            // The pinned header may be a different view from last pass, so the existing band is
            // moved directly beneath it each time.
            insertSubviewBelow(std::static_pointer_cast<View>(backdrop->ref()), pinnedHeader.get());
        }
        // Colour and frame are set on every pass so the band follows colour changes and the
        // header's movement.
        backdrop->setBackgroundColor(colour);
        backdrop->setFrame(pinnedHeader->frame());
    } else if (backdrop) {
        // Nothing pinned or a clear colour: the band leaves, and a fresh one is made when it is
        // needed again.
        backdrop->removeFromSuperview();
    }
}

core::Ref<View> TableView::makeHeaderView(long section, bool footer) {
    if (auto d = delegate()) {
        // A delegate view wins over a data source title.
        auto view = footer ? d->viewForFooterInSection(*this, section) : d->viewForHeaderInSection(*this, section);
        if (view) return view;
    }
    auto source = dataSource();
    if (!source) return nullptr;
    auto title =
        footer ? source->titleForFooterInSection(*this, section) : source->titleForHeaderInSection(*this, section);
    // Neither a view nor a title: the section shows no header or footer view.
    if (!title) return nullptr;
    // The standard header: the title on a light grey band.
    auto view = std::make_shared<View>(gfx::Rect{0, 0, 320, 22});
    if (style_ == TableViewStyle::Plain) view->setBackgroundColor(gfx::Color::fromRGB255(247, 247, 247));
    auto label = std::make_shared<Label>(gfx::Rect{15, 0, 290, 22});
    label->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    // Footers use a smaller regular font; headers use a bold one.
    label->setFont(footer ? gfx::Font::systemFont(13) : gfx::Font::boldSystemFont(15));
    label->setTextColor(style_ == TableViewStyle::Plain ? gfx::Color::black() : gfx::Color::fromRGB255(109, 109, 114));
    label->setText(*title);
    view->addSubview(label);
    return view;
}

// MARK: - Cells

void TableView::registerClass(const core::Class* cellClass, const std::string& identifier) {
    // A class and a nib registered for the same identifier replace each other; passing null
    // removes the registration.
    registeredNibs_.erase(identifier);
    if (cellClass)
        registeredClasses_[identifier] = cellClass;
    else
        registeredClasses_.erase(identifier);
}

void TableView::registerNib(core::Ref<Nib> nib, const std::string& identifier) {
    // Registering a nib forgets any class under the same identifier.
    registeredClasses_.erase(identifier);
    if (nib)
        registeredNibs_[identifier] = std::move(nib);
    else
        registeredNibs_.erase(identifier);
}

core::Ref<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    // operator[] makes an empty pool for an unknown identifier, so the count of pools can grow.
    auto& pool = pool_[identifier];
    if (!pool.empty()) {
        // Cells leave the pool last in, first out, and are reset before the data source
        // reconfigures them.
        core::Ref<TableViewCell> cell = pool.back();
        pool.pop_back();
        cell->prepareForReuse();
        return cell;
    }
    core::Ref<TableViewCell> cell;
    if (auto c = registeredClasses_.find(identifier); c != registeredClasses_.end()) {
        // A class that makes something other than a table cell trips the assert.
        cell = std::dynamic_pointer_cast<TableViewCell>(c->second->instantiate());
        CORE_ASSERT(cell != nullptr, "the class registered for %s does not make table cells", identifier.c_str());
    } else if (auto n = registeredNibs_.find(identifier); n != registeredNibs_.end()) {
        // The first table cell among the nib's top-level objects is used; any other objects it
        // makes are not kept here.
        for (const auto& object : n->second->instantiateWithOwner(nullptr))
            if ((cell = std::dynamic_pointer_cast<TableViewCell>(object))) break;
        CORE_ASSERT(cell != nullptr, "the interface file registered for %s holds no table cell", identifier.c_str());
    }
    // Setting the identifier is what lets recycle put the cell back into this pool later. With no
    // registration and an empty pool, null is returned.
    if (cell) cell->setReuseIdentifier(identifier);
    return cell;
}

core::Ref<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier, const IndexPath&) {
    // The index-path form behaves like the other but asserts that a cell was found; the path is
    // not looked at.
    auto cell = dequeueReusableCellWithIdentifier(identifier);
    CORE_ASSERT(cell != nullptr,
                "unable to dequeue a cell with identifier %s - must register a nib or a class for the identifier",
                identifier.c_str());
    return cell;
}

std::size_t TableView::cellsInReusePool() const {
    std::size_t n = 0;
    // Counts cells in all pools, one per pooled cell.
    for (const auto& [id, cells] : pool_) n += cells.size();
    return n;
}

core::Ref<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& indexPath) {
    // Laid out first so the answer matches the current offset; rows off screen give null, not a
    // new cell.
    layoutVisible();
    auto found = visible_.find(indexPath);
    return found != visible_.end() ? found->second : nullptr;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) {
    // Only cells on screen are searched; a pooled cell has no index path.
    for (const auto& [path, c] : visible_)
        if (c.get() == &cell) return path;
    return std::nullopt;
}

std::vector<core::Ref<TableViewCell>> TableView::visibleCells() {
    // The result follows the index-path order of visible_, not the order on screen.
    layoutVisible();
    std::vector<core::Ref<TableViewCell>> cells;
    for (const auto& [path, cell] : visible_) cells.push_back(cell);
    return cells;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
    layoutVisible();
    std::vector<IndexPath> paths;
    for (const auto& [path, cell] : visible_) paths.push_back(path);
    return paths;
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(gfx::Point point) {
    // The point is in content coordinates. Headers, footers, zero-height rows and points outside
    // every section give nullopt.
    ensureLoaded();
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        const Section& section = sections_[s];
        if (point.y < section.top || point.y >= section.bottom() || section.rows == 0) continue;
        auto it = std::upper_bound(section.rowTops.begin(), section.rowTops.end(), point.y);
        // A point above the first row, in the section header, hits no row.
        if (it == section.rowTops.begin()) return std::nullopt;
        long r = static_cast<long>(it - section.rowTops.begin()) - 1;
        // Example: tops 122 and 166, heights 44: y 130 finds index 1, so r is 0, and 130 < 166
        // gives row 0.
        if (point.y < section.rowTops[r] + section.rowHeights[r]) return IndexPath{static_cast<long>(s), r};
        // Sections do not overlap, so once the point's section is found no other is tried.
        return std::nullopt;
    }
    return std::nullopt;
}

gfx::Rect TableView::rectForRowAtIndexPath(const IndexPath& indexPath) {
    // Asserts the path is valid and loads the geometry before sections_ is indexed.
    checkIndexPath(indexPath, "request for rect");
    const Section& section = sections_[indexPath.section];
    return {0, section.rowTops[indexPath.row], bounds().size.width, section.rowHeights[indexPath.row]};
}

gfx::Rect TableView::rectForSection(long s) {
    ensureLoaded();
    CORE_ASSERT(s >= 0 && s < static_cast<long>(sections_.size()), "request for rect of invalid section (%ld)", s);
    // The rect spans header, rows and footer.
    return {0, sections_[s].top, bounds().size.width, sections_[s].bottom() - sections_[s].top};
}

gfx::Rect TableView::rectForHeaderInSection(long s) {
    gfx::Rect r = rectForSection(s);
    // rectForSection has already loaded and checked the section, so sections_ can be indexed.
    return {0, r.minY(), r.size.width, sections_[s].headerHeight};
}

gfx::Rect TableView::rectForFooterInSection(long s) {
    gfx::Rect r = rectForSection(s);
    // The footer sits at the section's bottom edge.
    return {0, r.maxY() - sections_[s].footerHeight, r.size.width, sections_[s].footerHeight};
}

core::Ref<View> TableView::headerViewForSection(long section) {
    // Null when the section is off screen or has no header view.
    layoutVisible();
    auto found = headers_.find(section);
    return found != headers_.end() ? found->second : nullptr;
}

core::Ref<View> TableView::footerViewForSection(long section) {
    layoutVisible();
    auto found = footers_.find(section);
    return found != footers_.end() ? found->second : nullptr;
}

// MARK: - Updates

void TableView::beginUpdates() { ++updateDepth_; }

void TableView::endUpdates() {
    CORE_ASSERT(updateDepth_ > 0, "endUpdates without beginUpdates");
    // Nested batches apply only when the outermost one ends.
    if (--updateDepth_ == 0) applyUpdates();
}

void TableView::insertSections(const std::set<long>& sections, TableViewRowAnimation) {
    // Outside a batch each change applies at once; inside one it waits for endUpdates. The
    // animation argument does not affect what happens.
    pending_.insertedSections.insert(sections.begin(), sections.end());
    if (updateDepth_ == 0) applyUpdates();
}

void TableView::deleteSections(const std::set<long>& sections, TableViewRowAnimation) {
    // Sections are numbered as before the update.
    pending_.deletedSections.insert(sections.begin(), sections.end());
    if (updateDepth_ == 0) applyUpdates();
}

void TableView::reloadSections(const std::set<long>& sections, TableViewRowAnimation) {
    // A reloaded section keeps its place but its cells and selection are dropped.
    pending_.reloadedSections.insert(sections.begin(), sections.end());
    if (updateDepth_ == 0) applyUpdates();
}

void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation) {
    // Inserted rows are numbered as after the update.
    pending_.insertedRows.insert(pending_.insertedRows.end(), paths.begin(), paths.end());
    if (updateDepth_ == 0) applyUpdates();
}

void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation) {
    // Deleted rows are numbered as before the update.
    pending_.deletedRows.insert(pending_.deletedRows.end(), paths.begin(), paths.end());
    if (updateDepth_ == 0) applyUpdates();
}

void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation) {
    // Reloaded rows are numbered as before the update.
    pending_.reloadedRows.insert(pending_.reloadedRows.end(), paths.begin(), paths.end());
    if (updateDepth_ == 0) applyUpdates();
}

void TableView::applyUpdates() {
    Updates u = std::move(pending_);
    // Reset after the move so changes recorded by callbacks during this update start a fresh
    // batch.
    pending_ = {};
    if (u.empty()) return;
    if (!loaded_) {
        // Nothing was shown yet: the new data is read as it is.
        ensureLoaded();
        layoutVisible();
        return;
    }
    const long oldSections = static_cast<long>(sections_.size());
    auto source = dataSource();
    // The old count comes from the cache, the new one from the data source right now.
    const long newSections = source ? source->numberOfSectionsInTableView(*this) : 0;
    const long ins = static_cast<long>(u.insertedSections.size()), del = static_cast<long>(u.deletedSections.size());
    for (long s : u.deletedSections)
        CORE_ASSERT(s >= 0 && s < oldSections,
                    "attempt to delete section %ld, but there are only %ld sections before the update", s, oldSections);
    for (long s : u.reloadedSections)
        CORE_ASSERT(s >= 0 && s < oldSections,
                    "attempt to reload section %ld, but there are only %ld sections before the update", s, oldSections);
    for (long s : u.insertedSections)
        CORE_ASSERT(s >= 0 && s < newSections,
                    "attempt to insert section %ld but there are only %ld sections after the update", s, newSections);
    // Example: 5 sections before, 1 inserted and 2 deleted means the source must now report 4.
    CORE_ASSERT(newSections == oldSections + ins - del,
                "Invalid update: invalid number of sections.  The number of sections contained in the table view after "
                "the update (%ld) must be equal to the number of sections contained in the table view before the "
                "update (%ld), plus or minus the number of sections inserted or deleted (%ld inserted, %ld deleted).",
                newSections, oldSections, ins, del);

    // Old sections that survive, and where they go.
    std::vector<long> sectionMap(oldSections, -1);
    {
        std::vector<long> survivors;
        for (long s = 0; s < oldSections; ++s)
            if (u.deletedSections.count(s) == 0) survivors.push_back(s);
        long next = 0;
        for (long s : survivors) {
            while (u.insertedSections.count(next)) ++next;
            sectionMap[s] = next++;
        }
    }
    // Deleted rows are keyed by old section, inserted rows by new section.
    std::map<long, std::vector<long>> deletedRows, insertedRows;
    std::set<IndexPath> reloaded(u.reloadedRows.begin(), u.reloadedRows.end());
    for (const IndexPath& p : u.deletedRows) {
        CORE_ASSERT(p.section >= 0 && p.section < oldSections && p.row >= 0 && p.row < sections_[p.section].rows,
                    "attempt to delete row %ld from section %ld which only contains %ld rows before the update", p.row,
                    p.section, p.section >= 0 && p.section < oldSections ? sections_[p.section].rows : 0L);
        deletedRows[p.section].push_back(p.row);
    }
    for (const IndexPath& p : u.reloadedRows)
        CORE_ASSERT(p.section >= 0 && p.section < oldSections && p.row >= 0 && p.row < sections_[p.section].rows,
                    "attempt to reload row %ld from section %ld which only contains %ld rows before the update", p.row,
                    p.section, p.section >= 0 && p.section < oldSections ? sections_[p.section].rows : 0L);
    for (const IndexPath& p : u.insertedRows) {
        // Inserted rows are checked against the source's counts after the update.
        long rows =
            p.section >= 0 && p.section < newSections && source ? source->numberOfRowsInSection(*this, p.section) : 0;
        CORE_ASSERT(
            p.section >= 0 && p.section < newSections && p.row >= 0 && p.row < rows,
            "attempt to insert row %ld into section %ld, but there are only %ld rows in section %ld after the update",
            p.row, p.section, rows, p.section);
        insertedRows[p.section].push_back(p.row);
    }
    for (auto* lists : {&deletedRows, &insertedRows})
        for (auto& [s, rows] : *lists) {
            std::sort(rows.begin(), rows.end());
            // Sorted and deduplicated so a row named twice counts once, and so the binary and
            // lower-bound searches below work.
            rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        }
    for (long s = 0; s < oldSections; ++s) {
        long ns = sectionMap[s];
        // Deleted and reloaded sections are not checked; their rows are read fresh.
        if (ns < 0 || u.reloadedSections.count(s)) continue;
        long before = sections_[s].rows;
        long after = source ? source->numberOfRowsInSection(*this, ns) : 0;
        // Example: 10 rows before, 2 inserted and 3 deleted means the source must now report 9.
        long added = static_cast<long>(insertedRows[ns].size()), removed = static_cast<long>(deletedRows[s].size());
        CORE_ASSERT(
            after == before + added - removed,
            "Invalid update: invalid number of rows in section %ld.  The number of rows contained in an existing "
            "section after the update (%ld) must be equal to the number of rows contained in that section before "
            "the update (%ld), plus or minus the number of rows inserted or deleted from that section (%ld "
            "inserted, %ld deleted).",
            ns, after, before, added, removed);
    }

    // Where an old row goes, if it stays.
    auto map = [&](const IndexPath& p) -> std::optional<IndexPath> {
        long ns = p.section < oldSections ? sectionMap[p.section] : -1;
        // Rows in deleted or reloaded sections, and reloaded rows, have no new place; their cells
        // are recycled and their selection dropped.
        if (ns < 0 || u.reloadedSections.count(p.section) || reloaded.count(p)) return std::nullopt;
        const auto& gone = deletedRows[p.section];
        if (std::binary_search(gone.begin(), gone.end(), p.row)) return std::nullopt;
        // Every deleted row above moves the row up one, then every inserted row at or above the
        // new place moves it down one. Example: row 5 with rows 1 and 3 deleted becomes 3; inserts
        // at 0 and 3 make it 4, then 5.
        long r = p.row - static_cast<long>(std::lower_bound(gone.begin(), gone.end(), p.row) - gone.begin());
        for (long added : insertedRows[ns])
            if (added <= r) ++r;
        return IndexPath{ns, r};
    };
    std::map<IndexPath, core::Ref<TableViewCell>> cells;
    std::vector<std::pair<IndexPath, core::Ref<TableViewCell>>> dropped;
    for (auto& [path, cell] : visible_) {
        // Surviving cells keep their instance under the new index path, so their contents are not
        // asked for again.
        if (auto to = map(path))
            cells[*to] = cell;
        else
            dropped.emplace_back(path, cell);
    }
    visible_ = std::move(cells);
    // Cells without a new place are recycled with their old paths once visible_ holds the new map.
    for (auto& [path, cell] : dropped) recycle(path, cell);
    std::set<IndexPath> selection;
    for (const IndexPath& path : selected_)
        if (auto to = map(path)) selection.insert(*to);
    selected_ = std::move(selection);
    // Headers are asked again: their sections may have moved.
    for (auto& [section, view] : headers_) view->removeFromSuperview();
    for (auto& [section, view] : footers_) view->removeFromSuperview();
    headers_.clear();
    footers_.clear();
    // Geometry is rebuilt without ensureLoaded, so the moved cells stay; estimated rows are
    // estimated again.
    loadGeometry();
    setContentOffsetQuietly(
        {contentOffset().x, std::clamp(contentOffset().y, minimumContentOffset().y, maximumContentOffset().y)});
    // Moved cells get their new frames and newly inserted rows get cells.
    layoutVisible();
}

// MARK: - Selection and scrolling

void TableView::selectRowAtIndexPath(const IndexPath& indexPath, bool animated, TableViewScrollPosition position) {
    // Programmatic selection: the delegate's will-select and did-select methods are not called.
    checkIndexPath(indexPath, "attempt to select a row");
    if (!allowsMultipleSelection_) {
        // The set is copied because deselecting erases from selected_ while the loop runs.
        for (const IndexPath& other : std::set<IndexPath>(selected_))
            if (other != indexPath) deselectRowAtIndexPath(other, animated);
    }
    selected_.insert(indexPath);
    if (auto it = visible_.find(indexPath); it != visible_.end()) it->second->setSelected(true, animated);
    // TableViewScrollPosition::None skips scrolling here, although scrollToRowAtIndexPath treats
    // None as scroll-if-needed.
    if (position != TableViewScrollPosition::None) scrollToRowAtIndexPath(indexPath, position, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& indexPath, bool animated) {
    // A row that is off screen is only removed from the set; its cell picks up the state in
    // configureCell.
    selected_.erase(indexPath);
    if (auto it = visible_.find(indexPath); it != visible_.end()) it->second->setSelected(false, animated);
}

std::optional<IndexPath> TableView::indexPathForSelectedRow() const {
    if (selected_.empty()) return std::nullopt;
    // With several rows selected this is the first in index-path order.
    return *selected_.begin();
}

void TableView::scrollToRowAtIndexPath(const IndexPath& indexPath, TableViewScrollPosition position, bool animated) {
    checkIndexPath(indexPath, "attempt to scroll to a row");
    // Example for Top: row at 500 and a top inset of 64 give offset 436. Bottom puts the row's end
    // at the bottom edge of the area inside the insets.
    gfx::Rect row = rectForRowAtIndexPath(indexPath);
    gfx::Point offset = contentOffset();
    double height = bounds().size.height;
    switch (position) {
        case TableViewScrollPosition::Top:
            offset.y = row.minY() - contentInset().top;
            break;
        case TableViewScrollPosition::Middle:
            offset.y = row.midY() - height / 2;
            break;
        case TableViewScrollPosition::Bottom:
            offset.y = row.maxY() - height + contentInset().bottom;
            break;
        case TableViewScrollPosition::None:
            // None scrolls only as far as needed. Example: offset 0, height 480, no insets, row
            // 500 to 544: only the end is hidden, so the offset becomes 64.
            if (row.minY() < offset.y + contentInset().top)
                offset.y = row.minY() - contentInset().top;
            else if (row.maxY() > offset.y + height - contentInset().bottom)
                offset.y = row.maxY() - height + contentInset().bottom;
            break;
    }
    // Clamped so rows near either end never scroll the content beyond its resting range.
    offset.y = std::clamp(offset.y, minimumContentOffset().y, maximumContentOffset().y);
    setContentOffset(offset, animated);
    // The animated offset is already the model's, so cells for the target area can be laid out
    // now.
    layoutVisible();
}

void TableView::selectByUser(const IndexPath& indexPath) {
    auto d = delegate();
    // With multiple selection, tapping a selected row deselects it instead.
    if (allowsMultipleSelection_ && selected_.count(indexPath)) {
        deselectByUser(indexPath);
        return;
    }
    // The delegate may redirect the selection to another row, or veto it with nullopt.
    std::optional<IndexPath> target = d ? d->willSelectRowAtIndexPath(*this, indexPath) : indexPath;
    if (!target) return;
    // A redirected path must be valid too.
    checkIndexPath(*target, "attempt to select a row");
    if (!allowsMultipleSelection_) {
        // The set is copied because deselectByUser erases from it while the loop runs.
        for (const IndexPath& other : std::set<IndexPath>(selected_))
            if (other != *target) deselectByUser(other);
    }
    selected_.insert(*target);
    if (auto it = visible_.find(*target); it != visible_.end()) it->second->setSelected(true, false);
    // The delegate is fetched again because earlier callbacks may have released it.
    if ((d = delegate())) d->didSelectRowAtIndexPath(*this, *target);
}

void TableView::deselectByUser(const IndexPath& indexPath) {
    auto d = delegate();
    // The delegate may redirect or veto; a target that is not selected makes this do nothing.
    std::optional<IndexPath> target = d ? d->willDeselectRowAtIndexPath(*this, indexPath) : indexPath;
    if (!target || selected_.count(*target) == 0) return;
    deselectRowAtIndexPath(*target, false);
    if ((d = delegate())) d->didDeselectRowAtIndexPath(*this, *target);
}

void TableView::touchesBegan(const std::vector<TouchPtr>& touches, const Event& event) {
    // Any earlier touch is forgotten, even when this one hits no row.
    touchedRow_.reset();
    if (touches.empty()) return;
    // Only the first touch counts, located in content coordinates.
    auto path = indexPathForRowAtPoint(touches.front()->locationInView(this));
    bool selectable = editing_ ? allowsSelectionDuringEditing_ : allowsSelection_;
    if (!path || !selectable) return;
    // The row is remembered even when the delegate refuses highlighting, so it can still be
    // selected when the touch ends.
    touchedRow_ = path;
    auto d = delegate();
    if (d && !d->shouldHighlightRowAtIndexPath(*this, *path)) return;
    if (auto it = visible_.find(*path); it != visible_.end()) it->second->setHighlighted(true, false);
}

void TableView::touchesEnded(const std::vector<TouchPtr>& touches, const Event& event) {
    // The row where the touch began is used, not where it ended.
    auto path = touchedRow_;
    touchedRow_.reset();
    if (!path) return;
    if (auto it = visible_.find(*path); it != visible_.end()) it->second->setHighlighted(false, false);
    // A tap while a delete button shows only hides it.
    bool confirming = false;
    // Checks every visible cell, not only the touched one.
    for (auto& [p, cell] : visible_) confirming = confirming || cell->showingDeleteConfirmation();
    if (confirming) {
        hideDeleteConfirmations();
        return;
    }
    // Rows may have been removed since the touch began, so the path is checked against the current
    // counts before selecting.
    if (path->section < static_cast<long>(sections_.size()) && path->row < sections_[path->section].rows)
        selectByUser(*path);
}

void TableView::touchesCancelled(const std::vector<TouchPtr>& touches, const Event& event) {
    // A cancelled touch only drops the highlight; nothing is selected.
    if (touchedRow_)
        if (auto it = visible_.find(*touchedRow_); it != visible_.end()) it->second->setHighlighted(false, false);
    touchedRow_.reset();
}

// MARK: - Keys

std::optional<IndexPath> TableView::focusedRow() {
    Window* w = window();
    View* focused = w != nullptr ? w->focusedView() : nullptr;
    // Walks up from the focused view to the ancestor that is a direct subview of this table; only
    // a cell there counts as a row.
    for (View* v = focused; v != nullptr && v != this; v = v->superview())
        if (v->superview() == this)
            if (auto* cell = dynamic_cast<TableViewCell*>(v)) return indexPathForCell(*cell);
    return std::nullopt;
}

std::optional<IndexPath> TableView::keyboardRow() {
    if (auto row = focusedRow()) return row;
    layoutVisible();
    // Without a focused row, the choice comes from the visible cells, the selection and the
    // bounds.
    return keyboardRowShown(visible_, selected_, bounds());
}

std::vector<View*> TableView::focusStops() {
    Window* w = window();
    if (w == nullptr) return {};
    // Laid out first so the chosen row has a cell.
    layoutIfNeeded();
    std::vector<View*> stops;
    auto add = [&](View* view) {
        if (view == nullptr) return;
        std::vector<View*> inner = w->focusStopsIn(*view);
        stops.insert(stops.end(), inner.begin(), inner.end());
    };
    add(tableHeaderView_.get());
    // Only the keyboard row's cell contributes stops, not every visible cell, between the table
    // header and footer.
    if (auto row = keyboardRow())
        if (auto it = visible_.find(*row); it != visible_.end()) add(it->second.get());
    add(tableFooterView_.get());
    return stops;
}

std::optional<IndexPath> TableView::rowAfter(const IndexPath& path, long step) {
    ensureLoaded();
    long section = path.section, row = path.row + step;
    while (section >= 0 && section < static_cast<long>(sections_.size())) {
        // A step out of the section continues in the next or previous section, skipping empty
        // ones. Example: row counts 2, 0, 3: (0,1) plus 1 gives (2,0); (2,0) minus 1 gives (0,1).
        if (row >= 0 && row < sections_[section].rows) return IndexPath(section, row);
        section += step > 0 ? 1 : -1;
        if (section < 0 || section >= static_cast<long>(sections_.size())) break;
        // Entering a section starts at its first or last row; the rest of a larger step is not
        // carried over.
        row = step > 0 ? 0 : sections_[section].rows - 1;
    }
    return std::nullopt;
}

std::optional<IndexPath> TableView::lastRow() {
    ensureLoaded();
    // Trailing empty sections are skipped; nullopt when no section has a row.
    for (long s = static_cast<long>(sections_.size()) - 1; s >= 0; --s)
        if (sections_[s].rows > 0) return IndexPath(s, sections_[s].rows - 1);
    return std::nullopt;
}

bool TableView::focusRow(const IndexPath& path) {
    Window* w = window();
    if (w == nullptr) return false;
    // A strong reference keeps the table alive through the focus and delegate callbacks below.
    auto keep = ref();
    // Scrolls the least needed before laying out, so the row has a cell to focus.
    scrollRectToVisible(rectForRowAtIndexPath(path), false);
    layoutVisible();
    auto it = visible_.find(path);
    if (it == visible_.end()) return false;
    auto cell = it->second;
    bool focused = w->setFocusedView(cell.get());
    // The delegate hears about the last row even when taking focus failed.
    if (path == lastRow())
        if (auto d = delegate()) d->keyboardDidReachLastRow(*this, path);
    return focused;
}

bool TableView::pressKey(const KeyPress& press) {
    // Presses with Control or Alt are left to others.
    if (window() == nullptr || (press.modifiers & (KeyModifierControl | KeyModifierAlt)) != 0) return false;
    auto keep = ref();
    std::optional<IndexPath> row = focusedRow();
    gfx::Rect shown = bounds();
    // A page is the visible height minus one row, but never less than one row. Example: 480 high,
    // rows of 44: 436.
    double page = std::max(shown.size.height - rowHeight_, rowHeight_);
    double top = -contentInset().top;
    // For content shorter than the view, bottom equals top, so scrolling has nowhere to go.
    double bottom = std::max(top, contentSize().height + contentInset().bottom - shown.size.height);
    auto scrollBy = [&](double dy) {
        double y = std::clamp(contentOffset().y + dy, top, bottom);
        setContentOffset({contentOffset().x, y}, false);
        layoutVisible();
    };
    switch (press.key) {
        case Key::Up:
        case Key::Down: {
            std::optional<IndexPath> target = row ? rowAfter(*row, press.key == Key::Down ? 1 : -1) : keyboardRow();
            if (target) focusRow(*target);
            // With focus at the first or last row the key is still taken, so it does not move
            // focus out of the table.
            return target.has_value() || row.has_value();
        }
        case Key::PageUp:
        case Key::PageDown: {
            double dy = press.key == Key::PageDown ? page : -page;
            if (!row) {
                if (!isScrollEnabled()) return false;
                scrollBy(dy);
                return true;
            }
            // The focus keeps its place on the screen, a screenful on.
            double at = rectForRowAtIndexPath(*row).midY() - contentOffset().y;
            scrollBy(dy);
            // The row found at that same screen position after the page scroll becomes the focus.
            auto target = indexPathForRowAtPoint({shown.midX(), contentOffset().y + at});
            // No row there, in a header or beyond the ends: the last row, or the first row of the
            // first non-empty section.
            if (!target) target = press.key == Key::PageDown ? lastRow() : rowAfter(IndexPath(0, -1), 1);
            if (target) focusRow(*target);
            return true;
        }
        case Key::Home:
        case Key::End: {
            auto target = press.key == Key::End ? lastRow() : rowAfter(IndexPath(0, -1), 1);
            // Scrolls to the very top or bottom of the resting range.
            setContentOffset({contentOffset().x, press.key == Key::End ? bottom : top}, false);
            layoutVisible();
            // Focus moves only when a row already had it or when the press is not marked offered.
            if (target && (row || !press.offered)) focusRow(*target);
            return true;
        }
        case Key::Space:
            if (!row) {
                // Without a focused row, Space pages, backwards with Shift, only when the content
                // is taller than the view.
                if (!isScrollEnabled() || shown.size.height >= contentSize().height) return false;
                scrollBy((press.modifiers & KeyModifierShift) != 0 ? -page : page);
                return true;
            }
            // With a focused row, Space acts as Return.
            [[fallthrough]];
        case Key::Return: {
            if (!row) return false;
            bool selectable = editing_ ? allowsSelectionDuringEditing_ : allowsSelection_;
            // Keys select under the same rules as touches, with a separate flag while editing.
            if (!selectable) return false;
            // As a tap: what shows a delete button only hides it.
            bool confirming = false;
            for (auto& [p, cell] : visible_) confirming = confirming || cell->showingDeleteConfirmation();
            if (confirming) {
                hideDeleteConfirmations();
                return true;
            }
            // The same path as a tap, with the delegate's will and did callbacks.
            selectByUser(*row);
            return true;
        }
        default:
            return false;
    }
}

// MARK: - Editing

bool TableView::canEditRow(const IndexPath& indexPath) {
    auto source = dataSource();
    // A row is editable only when the data source says so; no answer means no.
    return source && source->canEditRowAtIndexPath(*this, indexPath).value_or(false);
}

void TableView::setEditing(bool editing, bool animated) {
    // Setting the same value does nothing, so no cell is touched.
    if (editing == editing_) return;
    setProperty("editing", editing_, editing);
    for (auto& [path, cell] : visible_) cell->setEditing(editing_ && canEditRow(path), animated);
    // Leaving editing also takes away any delete button showing.
    if (!editing) hideDeleteConfirmations();
    // Targets are attached after the editing change so a control a cell has after it is wired too.
    for (auto& [path, cell] : visible_) attachEditingTarget(*cell);
}

void TableView::hideDeleteConfirmations() {
    for (auto& [path, cell] : visible_) cell->showDeleteConfirmation(false, nullptr);
}

void TableView::didMoveToWindow() {
    ScrollView::didMoveToWindow();
    // The flag keeps later window moves from adding another swipe recogniser.
    if (recognisersAttached_ || window() == nullptr) return;
    recognisersAttached_ = true;
    auto swipe = std::make_shared<SwipeGestureRecognizer>(shared_from_this(), "swipeToDelete:");
    // Only a leftward swipe shows a delete button.
    swipe->setDirection(SwipeDirectionLeft);
    addGestureRecognizer(swipe);
}

void TableView::swipeToDelete(core::Object* sender) {
    auto* swipe = dynamic_cast<GestureRecognizer*>(sender);
    // While editing, delete buttons come from the cells' editing controls instead.
    if (!swipe || editing_) return;
    auto path = indexPathForRowAtPoint(swipe->locationInView(this));
    if (!path || !canEditRow(*path)) return;
    // Only one delete button shows at a time.
    hideDeleteConfirmations();
    if (auto it = visible_.find(*path); it != visible_.end()) {
        it->second->showDeleteConfirmation(true, shared_from_this());
        if (auto d = delegate())
            if (auto title = d->titleForDeleteConfirmationButtonForRowAtIndexPath(*this, *path))
                it->second->deleteConfirmationButton()->setNormalTitle(*title);
    }
}

void TableView::showDeleteFromControl(core::Object* sender) {
    // The sender is matched by identity against each visible cell's editing control.
    for (auto& [path, cell] : visible_)
        if (cell->editingControl().get() == sender) {
            hideDeleteConfirmations();
            cell->showDeleteConfirmation(true, shared_from_this());
            return;
        }
}

void TableView::commitDeleteFromButton(core::Object* sender) {
    for (auto& [path, cell] : visible_)
        if (cell->deleteConfirmationButton().get() == sender) {
            // The path is copied because the commit may change the table and free the map entry it
            // came from.
            IndexPath at = path;
            cell->showDeleteConfirmation(false, nullptr);
            // The button hides before the data source hears of the deletion.
            if (auto source = dataSource()) source->commitEditingStyle(*this, TableViewCellEditingStyle::Delete, at);
            return;
        }
}

// Exposed to accessibility as a list.
void TableView::describeAccessibility(AccessibilityNode& node) const { node.role = AccessibilityRole::List; }

}  // namespace ui

// Properties and actions listed here are what interface files and the object model can set and
// call by name.
CORE_DEFINE_CLASS(ui::TableView, ui::ScrollView, [](core::ClassBuilder<ui::TableView>& c) {
    using ui::TableView;
    c.property("rowHeight", &TableView::rowHeight, &TableView::setRowHeight);
    c.property("estimatedRowHeight", &TableView::estimatedRowHeight, &TableView::setEstimatedRowHeight);
    c.property("sectionHeaderHeight", &TableView::sectionHeaderHeight, &TableView::setSectionHeaderHeight);
    c.property("sectionFooterHeight", &TableView::sectionFooterHeight, &TableView::setSectionFooterHeight);
    c.property("separatorColor", &TableView::separatorColor, &TableView::setSeparatorColor);
    c.property("separatorInset", &TableView::separatorInset, &TableView::setSeparatorInset);
    c.property("allowsSelection", &TableView::allowsSelection, &TableView::setAllowsSelection);
    c.property("allowsMultipleSelection", &TableView::allowsMultipleSelection, &TableView::setAllowsMultipleSelection);
    c.property("tableHeaderView", &TableView::tableHeaderView, &TableView::setTableHeaderView);
    c.property("tableFooterView", &TableView::tableFooterView, &TableView::setTableFooterView);
    c.property("backgroundView", &TableView::backgroundView, &TableView::setBackgroundView);
    // The cast chooses the one-argument setEditing overload.
    c.property("editing", &TableView::isEditing, static_cast<void (TableView::*)(bool)>(&TableView::setEditing));
    c.property(
        "separatorStyle", "UITableViewCellSeparatorStyle",
        [](const core::Object& o) {
            // The style is stored as its integer value.
            return core::Value(static_cast<int>(static_cast<const TableView&>(o).separatorStyle()));
        },
        [](core::Object& o, const core::Value& v) {
            static_cast<TableView&>(o).setSeparatorStyle(
                static_cast<ui::TableViewCellSeparatorStyle>(v.integerValue()));
        });
    // Interface files connect the data source and the delegate by reference.
    c.property(
        "dataSource", "object",
        [](const core::Object& o) {
            // Reads back as an object only when the data source is also a core::Object; otherwise
            // the value is null.
            return core::Value(std::dynamic_pointer_cast<core::Object>(static_cast<const TableView&>(o).dataSource()));
        },
        [](core::Object& o, const core::Value& v) {
            // An object that is not a TableViewDataSource becomes null and so clears the data
            // source; the table keeps only a weak reference.
            static_cast<TableView&>(o).setDataSource(
                std::dynamic_pointer_cast<ui::TableViewDataSource>(v.objectAs<core::Object>()));
        });
    c.property(
        "delegate", "object",
        [](const core::Object& o) {
            return core::Value(std::dynamic_pointer_cast<core::Object>(static_cast<const TableView&>(o).delegate()));
        },
        [](core::Object& o, const core::Value& v) {
            // As with the data source, a non-delegate object clears the delegate, held weakly.
            static_cast<TableView&>(o).setDelegate(
                std::dynamic_pointer_cast<ui::TableViewDelegate>(v.objectAs<core::Object>()));
        });
    // Lets interface files name this class by the tableView element.
    ui::Nib::registerElement("tableView", "ui::TableView");
    // These names must match the strings used for the swipe recogniser and the addTarget calls
    // above.
    ui::registerAction(c, "swipeToDelete:", &TableView::swipeToDelete);
    ui::registerAction(c, "showDeleteFromControl:", &TableView::showDeleteFromControl);
    ui::registerAction(c, "commitDeleteFromButton:", &TableView::commitDeleteFromButton);
})
