/*
 * A scroll view that shows the items of a data source at the frames its flow layout gives,
 * creating cells only for items inside the bounds and keeping cells that leave in pools per reuse
 * identifier. ensureLoaded reads the section and item counts and prepares the layout once each
 * time loaded_ is cleared (a new layout, data source, delegate or bounds size, or reloadData).
 * layoutVisible, run by layoutSubviews and by each query of visible cells, diffs the wanted items
 * against visible_. Selection lives in selected_ and is mirrored on the cells; taps and Return or
 * Space go through selectByUser, which asks the delegate, while arrow keys move the window's focus
 * from cell to cell.
 */
#include "platform/ui/lists/CollectionView.h"

#include "platform/ui/core/Accessibility.h"
#include "platform/ui/core/Window.h"
#include "platform/ui/lists/KeyboardRow.h"

#include <algorithm>

#include "platform/core/diagnostics/Assert.h"
#include "platform/ui/nib/Nib.h"

namespace ui {

// An empty frame and a fresh flow layout.
CollectionView::CollectionView() : CollectionView(gfx::Rect{}, std::make_shared<CollectionViewFlowLayout>()) {}

CollectionView::CollectionView(const gfx::Rect& frame, core::Ref<CollectionViewFlowLayout> layout)
    : ScrollView(frame), layout_(layout ? std::move(layout) : std::make_shared<CollectionViewFlowLayout>()) {}

CollectionView::~CollectionView() = default;

void CollectionView::setCollectionViewLayout(core::Ref<CollectionViewFlowLayout> layout) {
    if (!layout) return;
    layout_ = std::move(layout);
    // The counts are read again and the layout prepared again on the next layout pass.
    loaded_ = false;
    setNeedsLayout();
}

void CollectionView::setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
    loaded_ = false;
    setNeedsLayout();
}

void CollectionView::setDelegate(std::weak_ptr<CollectionViewDelegate> delegate) {
    collectionDelegate_ = delegate;
    // The same object also receives the scroll view's callbacks.
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate));
    loaded_ = false;
    setNeedsLayout();
}

void CollectionView::registerClass(const core::Class* cellClass, const std::string& identifier) {
    // A class and a nib exclude each other for one identifier; the later registration wins.
    registeredNibs_.erase(identifier);
    registeredClasses_[identifier] = cellClass;
}

void CollectionView::registerNib(core::Ref<Nib> nib, const std::string& identifier) {
    registeredClasses_.erase(identifier);
    registeredNibs_[identifier] = std::move(nib);
}

core::Ref<CollectionViewCell> CollectionView::dequeueReusableCellWithReuseIdentifier(const std::string& identifier,
                                                                                     const IndexPath&) {
    // Reuse comes first: a pooled cell is prepared for reuse and handed out. Otherwise a cell is
    // made from the registered class, or from the first CollectionViewCell among the nib's
    // top-level objects.
    auto& pool = pool_[identifier];
    if (!pool.empty()) {
        auto cell = pool.back();
        pool.pop_back();
        cell->prepareForReuse();
        return cell;
    }
    core::Ref<CollectionViewCell> cell;
    if (auto c = registeredClasses_.find(identifier); c != registeredClasses_.end() && c->second) {
        cell = std::dynamic_pointer_cast<CollectionViewCell>(c->second->instantiate());
    } else if (auto n = registeredNibs_.find(identifier); n != registeredNibs_.end() && n->second) {
        for (const auto& object : n->second->instantiateWithOwner(nullptr))
            if ((cell = std::dynamic_pointer_cast<CollectionViewCell>(object))) break;
    }
    CORE_ASSERT(cell != nullptr,
                "could not dequeue a cell with identifier %s - must register a nib or a class for the identifier",
                identifier.c_str());
    cell->setReuseIdentifier(identifier);
    return cell;
}

void CollectionView::reloadData() {
    // Cells go back to their pools rather than being dropped, and selection is cleared too, unlike
    // ensureLoaded.
    for (auto& [path, cell] : visible_) {
        cell->removeFromSuperview();
        pool_[cell->reuseIdentifier()].push_back(cell);
    }
    visible_.clear();
    selected_.clear();
    loaded_ = false;
    setNeedsLayout();
}

void CollectionView::ensureLoaded() {
    if (loaded_) return;
    // Set before reading, so a data source or layout that calls back into numberOfItemsInSection
    // meets a loaded view instead of reloading again.
    loaded_ = true;
    for (auto& [path, cell] : visible_) {
        cell->removeFromSuperview();
        pool_[cell->reuseIdentifier()].push_back(cell);
    }
    visible_.clear();
    counts_.clear();
    auto source = dataSource();
    long sections = source ? source->numberOfSectionsInCollectionView(*this) : 0;
    for (long s = 0; s < sections; ++s) {
        // The data source is held weakly and fetched again for each section; if it goes away
        // mid-way, the remaining sections count 0 items, and a negative count also becomes 0.
        source = dataSource();
        counts_.push_back(source ? std::max(0L, source->numberOfItemsInSection(*this, s)) : 0);
    }
    layout_->prepare(*this);
    setContentSize(layout_->contentSize());
}

long CollectionView::numberOfSections() {
    // The layout asks while the counts are being read.
    return static_cast<long>(counts_.size());
}

long CollectionView::numberOfItemsInSection(long section) {
    // Example: counts {3, 0}; section 1 answers 0 and section 2 fails the assertion.
    ensureLoaded();
    CORE_ASSERT(section >= 0 && section < static_cast<long>(counts_.size()),
                "request for number of items in section %ld, but there are only %zu sections", section, counts_.size());
    return counts_[section];
}

void CollectionView::checkIndexPath(const IndexPath& p, const char* what) {
    ensureLoaded();
    // A row must be below its section's count: with counts {3, 0}, (0,2) is valid and (1,0) is
    // not.
    bool valid =
        p.section >= 0 && p.section < static_cast<long>(counts_.size()) && p.row >= 0 && p.row < counts_[p.section];
    CORE_ASSERT(valid, "%s at invalid index path (%s)", what, p.description().c_str());
}

void CollectionView::boundsSizeDidChange(gfx::Size) {
    // The layout is prepared again for the new size on the next layout pass.
    loaded_ = false;
    setNeedsLayout();
}

void CollectionView::layoutSubviews() {
    ScrollView::layoutSubviews();
    layoutVisible();
}

void CollectionView::layoutVisible() {
    // Guards against reentry, since setFrame, addSubview and the data source's cell callback can
    // lead back to layoutSubviews or to a query that lays out.
    if (laying_) return;
    laying_ = true;
    ensureLoaded();
    std::vector<IndexPath> wanted = layout_->itemsInRect(bounds());
    for (auto it = visible_.begin(); it != visible_.end();) {
        // binary_search assumes itemsInRect answers its paths in ascending order.
        if (!std::binary_search(wanted.begin(), wanted.end(), it->first)) {
            it->second->removeFromSuperview();
            pool_[it->second->reuseIdentifier()].push_back(it->second);
            it = visible_.erase(it);
        } else {
            ++it;
        }
    }
    for (const IndexPath& path : wanted) {
        auto found = visible_.find(path);
        if (found != visible_.end()) {
            // A cell that stays is only moved to its current frame, for example after the layout
            // was prepared again.
            found->second->setFrame(layout_->frameForItem(path));
            continue;
        }
        auto source = dataSource();
        // Without a data source no new cells are made; the ones already visible stay.
        if (!source) break;
        auto cell = source->cellForItemAtIndexPath(*this, path);
        CORE_ASSERT(cell != nullptr, "the collection view's data source must return a cell for %s",
                    path.description().c_str());
        cell->setFrame(layout_->frameForItem(path));
        // A cell made or reused now takes its selected look from selected_, since the pool does
        // not keep it.
        cell->setSelected(selected_.count(path) > 0);
        visible_[path] = cell;
        addSubview(cell);
    }
    laying_ = false;
}

core::Ref<CollectionViewCell> CollectionView::cellForItemAtIndexPath(const IndexPath& indexPath) {
    layoutVisible();
    auto found = visible_.find(indexPath);
    // Null for an item outside the bounds, even when the item exists, since no cell is made for
    // it.
    return found != visible_.end() ? found->second : nullptr;
}

std::vector<core::Ref<CollectionViewCell>> CollectionView::visibleCells() {
    layoutVisible();
    std::vector<core::Ref<CollectionViewCell>> cells;
    for (auto& [path, cell] : visible_) cells.push_back(cell);
    return cells;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() {
    layoutVisible();
    std::vector<IndexPath> paths;
    for (auto& [path, cell] : visible_) paths.push_back(path);
    return paths;
}

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(gfx::Point point) {
    ensureLoaded();
    // A 1×1 rectangle around the point narrows the candidates, and the exact frame test picks the
    // first, in the layout's order, that really contains it.
    for (const IndexPath& path : layout_->itemsInRect({point.x - 0.5, point.y - 0.5, 1, 1}))
        if (layout_->frameForItem(path).contains(point)) return path;
    return std::nullopt;
}

gfx::Rect CollectionView::frameForItemAtIndexPath(const IndexPath& indexPath) {
    checkIndexPath(indexPath, "request for the frame of an item");
    return layout_->frameForItem(indexPath);
}

// Programmatic selection: the delegate is not asked or told, unlike selectByUser.
void CollectionView::selectItemAtIndexPath(const IndexPath& indexPath, bool animated, unsigned position) {
    checkIndexPath(indexPath, "attempt to select an item");
    if (!allowsMultipleSelection_) {
        // The set is copied because deselecting erases from selected_ while the loop runs.
        for (const IndexPath& other : std::set<IndexPath>(selected_))
            if (other != indexPath) deselectItemAtIndexPath(other, animated);
    }
    selected_.insert(indexPath);
    if (auto it = visible_.find(indexPath); it != visible_.end()) it->second->setSelected(true);
    if (position != CollectionViewScrollPositionNone) scrollToItemAtIndexPath(indexPath, position, animated);
}

void CollectionView::deselectItemAtIndexPath(const IndexPath& indexPath, bool) {
    selected_.erase(indexPath);
    if (auto it = visible_.find(indexPath); it != visible_.end()) it->second->setSelected(false);
}

void CollectionView::scrollToItemAtIndexPath(const IndexPath& indexPath, unsigned position, bool animated) {
    checkIndexPath(indexPath, "attempt to scroll to an item");
    // Flags for one axis are applied in order, so Bottom wins over Top when both are given.
    gfx::Rect item = layout_->frameForItem(indexPath);
    gfx::Size size = bounds().size;
    gfx::Point offset = contentOffset();
    if (position & CollectionViewScrollPositionTop) offset.y = item.minY();
    if (position & CollectionViewScrollPositionCenteredVertically) offset.y = item.midY() - size.height / 2;
    if (position & CollectionViewScrollPositionBottom) offset.y = item.maxY() - size.height;
    if (position & CollectionViewScrollPositionLeft) offset.x = item.minX();
    if (position & CollectionViewScrollPositionCenteredHorizontally) offset.x = item.midX() - size.width / 2;
    if (position & CollectionViewScrollPositionRight) offset.x = item.maxX() - size.width;
    // Along an axis the position does not name, the item is brought into
    // view with the least movement (nothing moves if it shows whole).
    constexpr unsigned vertical = CollectionViewScrollPositionTop | CollectionViewScrollPositionCenteredVertically |
                                  CollectionViewScrollPositionBottom;
    constexpr unsigned horizontal = CollectionViewScrollPositionLeft |
                                    CollectionViewScrollPositionCenteredHorizontally |
                                    CollectionViewScrollPositionRight;
    // Example with at 100, extent 200: an item spanning 50–80 gives 50 (its top aligns); one
    // spanning 280–320 gives 120 (its bottom aligns); one spanning 150–250 leaves 100. An item
    // taller than the viewport gives low, showing its top.
    auto intoView = [](double at, double extent, double low, double high) {
        if (low < at) return low;
        if (high > at + extent) return std::max(low, high - extent);
        return at;
    };
    if (!(position & vertical)) offset.y = intoView(offset.y, size.height, item.minY(), item.maxY());
    if (!(position & horizontal)) offset.x = intoView(offset.x, size.width, item.minX(), item.maxX());
    gfx::Point min = minimumContentOffset(), max = maximumContentOffset();
    // Clamping keeps the offset within the content, so an item near an end aligns only as far as
    // scrolling allows.
    setContentOffset({std::clamp(offset.x, min.x, max.x), std::clamp(offset.y, min.y, max.y)}, animated);
    // Cells for the new offset are made at once, so cellForItemAtIndexPath finds the item right
    // after.
    layoutVisible();
}

void CollectionView::touchesBegan(const std::vector<TouchPtr>& touches, const Event&) {
    touched_.reset();
    if (touches.empty() || !allowsSelection_) return;
    // Only the first touch counts, and only when selection is allowed; a touch outside every item
    // leaves touched_ empty, so the end does nothing.
    touched_ = indexPathForItemAtPoint(touches.front()->locationInView(this));
    if (touched_)
        if (auto it = visible_.find(*touched_); it != visible_.end()) it->second->setHighlighted(true);
}

void CollectionView::touchesEnded(const std::vector<TouchPtr>& touches, const Event&) {
    auto path = touched_;
    touched_.reset();
    if (!path) return;
    if (auto it = visible_.find(*path); it != visible_.end()) it->second->setHighlighted(false);
    // The item selected is the one the touch began on, wherever the touch lifted.
    selectByUser(*path);
}

void CollectionView::selectByUser(const IndexPath& at) {
    // Holds the view alive across the delegate calls, which could release it.
    auto keep = ref();
    auto path = std::optional<IndexPath>(at);
    auto d = delegate();
    // With multiple selection, a tap on a selected item deselects it without asking shouldSelect.
    if (allowsMultipleSelection_ && selected_.count(*path)) {
        deselectItemAtIndexPath(*path, false);
        if (d) d->didDeselectItemAtIndexPath(*this, *path);
        return;
    }
    if (d && !d->shouldSelectItemAtIndexPath(*this, *path)) return;
    if (!allowsMultipleSelection_)
        for (const IndexPath& other : std::set<IndexPath>(selected_))
            if (other != *path) {
                deselectItemAtIndexPath(other, false);
                // The delegate is fetched again after each callback, because it is held weakly and
                // a callback may let it go.
                if ((d = delegate())) d->didDeselectItemAtIndexPath(*this, other);
            }
    selected_.insert(*path);
    if (auto it = visible_.find(*path); it != visible_.end()) it->second->setSelected(true);
    if ((d = delegate())) d->didSelectItemAtIndexPath(*this, *path);
}

// ---- keys -------------------------------------------------------------------

std::optional<IndexPath> CollectionView::focusedItem() {
    Window* w = window();
    // Climbs from the focused view to the ancestor that is a direct subview of this view, so focus
    // on a control inside a cell still maps to that cell's item.
    View* focused = w != nullptr ? w->focusedView() : nullptr;
    for (View* v = focused; v != nullptr && v != this; v = v->superview())
        if (v->superview() == this)
            for (const auto& [path, cell] : visible_)
                if (cell.get() == v) return path;
    return std::nullopt;
}

std::optional<IndexPath> CollectionView::keyboardItem() {
    if (auto item = focusedItem()) return item;
    layoutVisible();
    // When no cell has the focus, keyboardRowShown picks the item from the visible cells, the
    // selection and the bounds.
    return keyboardRowShown(visible_, selected_, bounds());
}

std::vector<View*> CollectionView::focusStops() {
    Window* w = window();
    if (w == nullptr) return {};
    // Lays out first so visible_ holds the current cells; only the keyboard item's cell gives
    // stops, so Tab enters the list at one item and arrows move within it.
    layoutIfNeeded();
    if (auto item = keyboardItem())
        if (auto it = visible_.find(*item); it != visible_.end()) return w->focusStopsIn(*it->second);
    return {};
}

std::vector<IndexPath> CollectionView::allItems() {
    ensureLoaded();
    std::vector<IndexPath> items;
    for (std::size_t s = 0; s < counts_.size(); ++s)
        for (long i = 0; i < counts_[s]; ++i) items.emplace_back(static_cast<long>(s), i);
    return items;
}

bool CollectionView::focusItem(const IndexPath& path) {
    Window* w = window();
    if (w == nullptr) return false;
    auto keep = ref();
    // Scrolled into view without animation so layoutVisible can make the cell before it is
    // focused; an invalid path fails the assertion in frameForItemAtIndexPath.
    scrollRectToVisible(frameForItemAtIndexPath(path), false);
    layoutVisible();
    auto it = visible_.find(path);
    return it != visible_.end() && w->setFocusedView(it->second.get());
}

bool CollectionView::pressKey(const KeyPress& press) {
    // Keys with Control or Alt are left to others, for example Alt+Left, which the window may turn
    // into Back.
    if (window() == nullptr || (press.modifiers & (KeyModifierControl | KeyModifierAlt)) != 0) return false;
    auto keep = ref();
    std::optional<IndexPath> item = focusedItem();
    std::vector<IndexPath> items = allItems();
    if (items.empty()) return false;
    auto index = [&](const IndexPath& p) {
        return static_cast<long>(std::find(items.begin(), items.end(), p) - items.begin());
    };
    auto count = static_cast<long>(items.size());
    switch (press.key) {
        case Key::Left:
        case Key::Right: {
            if (!item) {
                // In the pass that offers keys to every view shown, an unfocused list does not
                // claim Left or Right.
                if (press.offered) return false;
                auto start = keyboardItem();
                return start && focusItem(*start);
            }
            // Clamped at the ends: Right on the last item stays there and still takes the key.
            long at = std::clamp(index(*item) + (press.key == Key::Right ? 1L : -1L), 0L, count - 1);
            focusItem(items[static_cast<std::size_t>(at)]);
            return true;
        }
        case Key::Up:
        case Key::Down:
        case Key::PageUp:
        case Key::PageDown: {
            if (!item) {
                auto start = keyboardItem();
                return start && focusItem(*start);
            }
            // The nearest item across on the line above or below (a
            // screenful away for the page keys).
            bool down = press.key == Key::Down || press.key == Key::PageDown;
            bool page = press.key == Key::PageUp || press.key == Key::PageDown;
            gfx::Rect from = frameForItemAtIndexPath(*item);
            double reach = page ? bounds().size.height : 0;
            std::optional<IndexPath> best;
            double bestScore = 0;
            for (const IndexPath& p : items) {
                gfx::Rect r = frameForItemAtIndexPath(p);
                double dy = down ? r.minY() - from.maxY() : from.minY() - r.maxY();
                // Only items wholly past the current one on that side count; items on the same
                // line and the item itself are skipped.
                if (dy < -0.5) continue;
                // Vertical distance weighs four times as much as horizontal. For Down, an item 10
                // points below and aligned scores 40; one 10 below but 100 aside scores 140; one
                // 120 below scores 480. For the page keys, reach favours items about a screen
                // height away.
                double score = std::abs(std::max(dy, 0.0) - reach) * 4 + std::abs(r.midX() - from.midX());
                if (!best || score < bestScore) best = p, bestScore = score;
            }
            if (best) focusItem(*best);
            // The key is taken even when no item lies that way (the last line), so it does not
            // reach other handlers.
            return true;
        }
        case Key::Home:
        case Key::End:
            focusItem(press.key == Key::Home ? items.front() : items.back());
            return true;
        case Key::Return:
        case Key::Space:
            // Left to the window when nothing is focused here, so Return or Space can still press
            // the focused view.
            if (!item || !allowsSelection_) return false;
            selectByUser(*item);
            return true;
        default:
            return false;
    }
}

void CollectionView::touchesCancelled(const std::vector<TouchPtr>&, const Event&) {
    // A cancelled touch only loses its highlight; nothing is selected.
    if (touched_)
        if (auto it = visible_.find(*touched_); it != visible_.end()) it->second->setHighlighted(false);
    touched_.reset();
}

void CollectionView::describeAccessibility(AccessibilityNode& node) const { node.role = AccessibilityRole::List; }

}  // namespace ui

CORE_DEFINE_CLASS(ui::CollectionView, ui::ScrollView, [](core::ClassBuilder<ui::CollectionView>& c) {
    using ui::CollectionView;
    // Lets nibs use the element name collectionView for this class.
    ui::Nib::registerElement("collectionView", "ui::CollectionView");
    c.property("collectionViewLayout", &CollectionView::collectionViewLayout, &CollectionView::setCollectionViewLayout);
    c.property("allowsSelection", &CollectionView::allowsSelection, &CollectionView::setAllowsSelection);
    c.property(
        "dataSource", "object",
        [](const core::Object& o) {
            return core::Value(
                std::dynamic_pointer_cast<core::Object>(static_cast<const CollectionView&>(o).dataSource()));
        },
        [](core::Object& o, const core::Value& v) {
            static_cast<CollectionView&>(o).setDataSource(
                std::dynamic_pointer_cast<ui::CollectionViewDataSource>(v.objectAs<core::Object>()));
        });
    c.property(
        "delegate", "object",
        [](const core::Object& o) {
            return core::Value(
                std::dynamic_pointer_cast<core::Object>(static_cast<const CollectionView&>(o).delegate()));
        },
        [](core::Object& o, const core::Value& v) {
            // Goes through setDelegate, so the object also becomes the scroll view's delegate.
            static_cast<CollectionView&>(o).setDelegate(
                std::dynamic_pointer_cast<ui::CollectionViewDelegate>(v.objectAs<core::Object>()));
        });
})
