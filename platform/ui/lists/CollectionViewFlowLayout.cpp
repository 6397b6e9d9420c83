/*
 * Computes every item's frame for a collection view in one pass and caches the frames per section.
 * frameForItem and itemsInRect only read that cache, so their answers match the data and size at
 * the last prepare. prepare walks the sections in order and moves an along-axis cursor forward by
 * each section's insets, line thicknesses and line spacings. The cursor's final value becomes the
 * content length along the scrolling axis. The registration exposes the layout settings as
 * properties, with the scroll direction as an integer.
 */
#include "platform/ui/lists/CollectionViewFlowLayout.h"

#include <algorithm>

#include "platform/ui/lists/CollectionView.h"

namespace ui {

void CollectionViewFlowLayout::prepare(CollectionView& view) {
    frames_.clear();
    bool vertical = direction_ == CollectionViewScrollDirection::Vertical;
    gfx::Size bounds = view.bounds().size;
    // "Across" is the axis a line runs along; "along" the scrolling axis.
    double across = vertical ? bounds.width : bounds.height;
    double along = 0;
    long sections = view.numberOfSections();
    frames_.resize(static_cast<std::size_t>(sections));
    for (long s = 0; s < sections; ++s) {
        // The delegate is looked up for each section. Any value it does not answer, or every value
        // if it is gone, falls back to the layout's own.
        auto d = view.delegate();
        gfx::EdgeInsets inset = sectionInset_;
        double lineSpacing = lineSpacing_, itemSpacing = interitemSpacing_;
        if (d) {
            if (auto v = d->insetForSectionAtIndex(view, s)) inset = *v;
            if (auto v = d->minimumLineSpacingForSectionAtIndex(view, s)) lineSpacing = *v;
            if (auto v = d->minimumInteritemSpacingForSectionAtIndex(view, s)) itemSpacing = *v;
        }
        double startAcross = vertical ? inset.left : inset.top;
        double endAcross = across - (vertical ? inset.right : inset.bottom);
        double room = endAcross - startAcross;
        along += vertical ? inset.top : inset.left;
        long items = view.numberOfItemsInSection(s);
        // The items' sizes are kept in their frames until they are placed:
        // one array for 100,000 items, not two.
        auto& frames = frames_[s];
        frames.assign(static_cast<std::size_t>(items), gfx::Rect{{0, 0}, itemSize_});
        for (long i = 0; i < items; ++i)
            if (d)
                if (auto size = d->sizeForItemAtIndexPath(view, {s, i})) frames[i].size = *size;
        auto sizes = [&frames](long i) -> const gfx::Size& { return frames[static_cast<std::size_t>(i)].size; };
        long i = 0;
        bool firstLine = true;
        while (i < items) {
            // Gather one line.
            long first = i;
            double used = 0, thickness = 0;
            do {
                double a = vertical ? sizes(i).width : sizes(i).height;
                double extra = i == first ? a : itemSpacing + a;
                // The first item of a line is always taken, even when wider than the room, so each
                // line holds at least one item and the loop moves on. Example: room 300, widths
                // 100, spacing 10 gives used 100, then 210; the third item would make 320, so the
                // line ends with two items.
                if (i > first && used + extra > room) break;
                used += extra;
                thickness = std::max(thickness, vertical ? sizes(i).height : sizes(i).width);
                ++i;
            } while (i < items);
            if (!firstLine) along += lineSpacing;
            firstLine = false;
            long count = i - first;
            double spare = room - used;
            // The spare room widens the gaps evenly, so the line reaches both insets. Continuing
            // the example: spare 90 and count 2 give a gap of 100, so the items start at 0 and 200
            // and the second ends at 300.
            double gap = count > 1 ? itemSpacing + std::max(0.0, spare) / static_cast<double>(count - 1) : 0;
            double pos = count > 1 ? startAcross : startAcross + std::max(0.0, spare) / 2;
            // A lone item wider than the room is not centred; it starts at the leading inset and
            // runs past the far one.
            if (count == 1 && spare < 0) pos = startAcross;
            for (long k = first; k < i; ++k) {
                gfx::Size size = sizes(k);
                double a = vertical ? size.width : size.height, t = vertical ? size.height : size.width;
                double centred = along + (thickness - t) / 2;
                frames[k] = vertical ? gfx::Rect{pos, centred, size.width, size.height}
                                     : gfx::Rect{centred, pos, size.width, size.height};
                pos += a + gap;
            }
            along += thickness;
        }
        along += vertical ? inset.bottom : inset.right;
    }
    // The content matches the view across the lines and takes the computed length along them.
    contentSize_ = vertical ? gfx::Size{bounds.width, along} : gfx::Size{along, bounds.height};
}

gfx::Rect CollectionViewFlowLayout::frameForItem(const IndexPath& p) const {
    // A section or row outside the cached frames answers an empty rect, not an error.
    if (p.section < 0 || p.section >= static_cast<long>(frames_.size())) return {};
    const auto& frames = frames_[p.section];
    if (p.row < 0 || p.row >= static_cast<long>(frames.size())) return {};
    return frames[p.row];
}

std::vector<IndexPath> CollectionViewFlowLayout::itemsInRect(const gfx::Rect& rect) const {
    std::vector<IndexPath> out;
    for (std::size_t s = 0; s < frames_.size(); ++s)
        for (std::size_t i = 0; i < frames_[s].size(); ++i)
            if (frames_[s][i].intersects(rect)) out.emplace_back(static_cast<long>(s), static_cast<long>(i));
    return out;
}

}  // namespace ui

CORE_DEFINE_CLASS(ui::CollectionViewFlowLayout, core::Object, [](core::ClassBuilder<ui::CollectionViewFlowLayout>& c) {
    using ui::CollectionViewFlowLayout;
    c.property("itemSize", &CollectionViewFlowLayout::itemSize, &CollectionViewFlowLayout::setItemSize);
    c.property("sectionInset", &CollectionViewFlowLayout::sectionInset, &CollectionViewFlowLayout::setSectionInset);
    c.property("minimumLineSpacing", &CollectionViewFlowLayout::minimumLineSpacing,
               &CollectionViewFlowLayout::setMinimumLineSpacing);
    c.property("minimumInteritemSpacing", &CollectionViewFlowLayout::minimumInteritemSpacing,
               &CollectionViewFlowLayout::setMinimumInteritemSpacing);
    c.property(
        "scrollDirection", "UICollectionViewScrollDirection",
        [](const core::Object& o) {
            // The direction is stored as the enum's integer value, Vertical 0 and Horizontal 1.
            return core::Value(static_cast<int>(static_cast<const CollectionViewFlowLayout&>(o).scrollDirection()));
        },
        [](core::Object& o, const core::Value& v) {
            static_cast<CollectionViewFlowLayout&>(o).setScrollDirection(
                static_cast<ui::CollectionViewScrollDirection>(v.integerValue()));
        });
})
