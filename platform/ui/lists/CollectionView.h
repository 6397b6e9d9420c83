#pragma once

// A scrolling grid of items in sections, placed by a flow layout and
// answered by a data source and a delegate (both weak). Cells come from
// classes or interface files registered per reuse identifier; only the items
// that reach the visible area have cells, and a cell that leaves it is
// handed out again after prepareForReuse.
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/lists/IndexPath.h"
#include "platform/ui/lists/ScrollView.h"

namespace ui {

class CollectionView;
class Nib;

enum CollectionViewScrollPosition : unsigned {
    CollectionViewScrollPositionNone = 0,
    CollectionViewScrollPositionTop = 1u << 0,
    CollectionViewScrollPositionCenteredVertically = 1u << 1,
    CollectionViewScrollPositionBottom = 1u << 2,
    CollectionViewScrollPositionLeft = 1u << 3,
    CollectionViewScrollPositionCenteredHorizontally = 1u << 4,
    CollectionViewScrollPositionRight = 1u << 5,
};

class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    virtual long numberOfSectionsInCollectionView(CollectionView& collectionView) { return 1; }
    virtual long numberOfItemsInSection(CollectionView& collectionView, long section) = 0;
    // Must answer a cell, normally a dequeued one.
    virtual core::Ref<CollectionViewCell> cellForItemAtIndexPath(CollectionView& collectionView,
                                                                 const IndexPath& indexPath) = 0;
};

// The delegate, with the flow layout's questions (each optional).
class CollectionViewDelegate : public ScrollViewDelegate {
public:
    virtual bool shouldSelectItemAtIndexPath(CollectionView& collectionView, const IndexPath& indexPath) {
        return true;
    }
    virtual void didSelectItemAtIndexPath(CollectionView& collectionView, const IndexPath& indexPath) {}
    virtual void didDeselectItemAtIndexPath(CollectionView& collectionView, const IndexPath& indexPath) {}
    virtual std::optional<gfx::Size> sizeForItemAtIndexPath(CollectionView& collectionView,
                                                            const IndexPath& indexPath) {
        return std::nullopt;
    }
    virtual std::optional<gfx::EdgeInsets> insetForSectionAtIndex(CollectionView& collectionView, long section) {
        return std::nullopt;
    }
    virtual std::optional<double> minimumLineSpacingForSectionAtIndex(CollectionView& collectionView, long section) {
        return std::nullopt;
    }
    virtual std::optional<double> minimumInteritemSpacingForSectionAtIndex(CollectionView& collectionView,
                                                                           long section) {
        return std::nullopt;
    }
};

class CollectionView : public ScrollView {
    CORE_OBJECT(CollectionView)
public:
    void describeAccessibility(AccessibilityNode& node) const override;
    CollectionView();
    CollectionView(const gfx::Rect& frame, core::Ref<CollectionViewFlowLayout> layout);
    ~CollectionView() override;

    const core::Ref<CollectionViewFlowLayout>& collectionViewLayout() const { return layout_; }
    void setCollectionViewLayout(core::Ref<CollectionViewFlowLayout> layout);
    std::shared_ptr<CollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource);
    std::shared_ptr<CollectionViewDelegate> delegate() const { return collectionDelegate_.lock(); }
    void setDelegate(std::weak_ptr<CollectionViewDelegate> delegate);
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool allows) { allowsSelection_ = allows; }
    bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
    void setAllowsMultipleSelection(bool allows) { allowsMultipleSelection_ = allows; }

    void registerClass(const core::Class* cellClass, const std::string& identifier);
    void registerNib(core::Ref<Nib> nib, const std::string& identifier);
    // A pooled cell (after prepareForReuse) or a new one of the registered
    // class or file; an identifier with nothing registered is a programming error.
    core::Ref<CollectionViewCell> dequeueReusableCellWithReuseIdentifier(const std::string& identifier,
                                                                         const IndexPath& indexPath);

    void reloadData();
    long numberOfSections();
    long numberOfItemsInSection(long section);
    core::Ref<CollectionViewCell> cellForItemAtIndexPath(const IndexPath& indexPath);
    std::vector<core::Ref<CollectionViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleItems();
    std::optional<IndexPath> indexPathForItemAtPoint(gfx::Point point);
    gfx::Rect frameForItemAtIndexPath(const IndexPath& indexPath);

    void selectItemAtIndexPath(const IndexPath& indexPath, bool animated, unsigned scrollPosition);
    void deselectItemAtIndexPath(const IndexPath& indexPath, bool animated);
    std::vector<IndexPath> indexPathsForSelectedItems() const { return {selected_.begin(), selected_.end()}; }
    void scrollToItemAtIndexPath(const IndexPath& indexPath, unsigned scrollPosition, bool animated);

    // ---- keys -------------------------------------------------------------------
    // The collection is one Tab stop: the item the keyboard is on (the
    // focused one, else the first selected one shown, else the first one
    // shown) and what takes the focus inside it. Left/Right move the focus
    // to the item before or after, Up/Down to the nearest item on the line
    // above or below, Home/End to the first and last, Page Up/Down a
    // screenful; Return and Space select the focused item as a tap does.
    bool tabsIntoSubviews() const override { return false; }
    std::vector<View*> focusStops() override;
    bool pressKey(const KeyPress& press) override;

    void layoutSubviews() override;
    void touchesBegan(const std::vector<TouchPtr>& touches, const Event& event) override;
    void touchesEnded(const std::vector<TouchPtr>& touches, const Event& event) override;
    void touchesCancelled(const std::vector<TouchPtr>& touches, const Event& event) override;

protected:
    void contentOffsetDidChange() override { layoutVisible(); }
    void boundsSizeDidChange(gfx::Size oldSize) override;

private:
    void ensureLoaded();
    void layoutVisible();
    void checkIndexPath(const IndexPath& indexPath, const char* what);
    void selectByUser(const IndexPath& path);
    std::optional<IndexPath> focusedItem();
    std::optional<IndexPath> keyboardItem();
    std::vector<IndexPath> allItems();
    bool focusItem(const IndexPath& path);

    core::Ref<CollectionViewFlowLayout> layout_;
    std::weak_ptr<CollectionViewDataSource> dataSource_;
    std::weak_ptr<CollectionViewDelegate> collectionDelegate_;
    std::vector<long> counts_;
    bool loaded_ = false;
    bool laying_ = false;
    std::map<IndexPath, core::Ref<CollectionViewCell>> visible_;
    std::map<std::string, std::vector<core::Ref<CollectionViewCell>>> pool_;
    std::map<std::string, const core::Class*> registeredClasses_;
    std::map<std::string, core::Ref<Nib>> registeredNibs_;
    std::set<IndexPath> selected_;
    std::optional<IndexPath> touched_;
    bool allowsSelection_ = true;
    bool allowsMultipleSelection_ = false;
};

}  // namespace ui
