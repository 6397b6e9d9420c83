#pragma once

// Places a collection view's items in lines: across the view for a vertical
// scroll direction (lines stacked downwards), down the view for a horizontal
// one (lines side by side). A line holds as many items as fit between the
// section's insets with the inter-item spacing; its items share the spare
// room evenly (a lone item is centred) and are centred across the line;
// lines are apart by the line spacing. Sizes, insets and spacings come from
// the collection view's delegate where it answers, else from the layout.
#include <vector>

#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/lists/IndexPath.h"

namespace ui {

class CollectionView;

enum class CollectionViewScrollDirection : int { Vertical = 0, Horizontal = 1 };

class CollectionViewFlowLayout : public core::Object {
    CORE_OBJECT(CollectionViewFlowLayout)
public:
    CollectionViewScrollDirection scrollDirection() const { return direction_; }
    void setScrollDirection(CollectionViewScrollDirection direction) { direction_ = direction; }
    gfx::Size itemSize() const { return itemSize_; }
    void setItemSize(gfx::Size size) { itemSize_ = size; }
    gfx::EdgeInsets sectionInset() const { return sectionInset_; }
    void setSectionInset(gfx::EdgeInsets inset) { sectionInset_ = inset; }
    double minimumLineSpacing() const { return lineSpacing_; }
    void setMinimumLineSpacing(double spacing) { lineSpacing_ = spacing; }
    double minimumInteritemSpacing() const { return interitemSpacing_; }
    void setMinimumInteritemSpacing(double spacing) { interitemSpacing_ = spacing; }

    // Computes every item's frame for the collection view's current size and data.
    void prepare(CollectionView& collectionView);
    gfx::Size contentSize() const { return contentSize_; }
    gfx::Rect frameForItem(const IndexPath& indexPath) const;
    // The items whose frames meet `rect`, in order.
    std::vector<IndexPath> itemsInRect(const gfx::Rect& rect) const;

private:
    CollectionViewScrollDirection direction_ = CollectionViewScrollDirection::Vertical;
    gfx::Size itemSize_{50, 50};
    gfx::EdgeInsets sectionInset_;
    double lineSpacing_ = 10;
    double interitemSpacing_ = 10;
    std::vector<std::vector<gfx::Rect>> frames_;
    gfx::Size contentSize_;
};

}  // namespace ui
