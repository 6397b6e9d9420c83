#pragma once

// One item of a collection view: a content view for the screen's own views,
// background and selected-background views, the selected and highlighted
// states, and prepareForReuse before the cell is handed out again.
#include <string>

#include "platform/ui/core/View.h"

namespace ui {

class CollectionViewCell : public View {
    CORE_OBJECT(CollectionViewCell)
public:
    void describeAccessibility(AccessibilityNode& node) const override;
    CollectionViewCell();
    explicit CollectionViewCell(const gfx::Rect& frame);

    // A cell shown in a collection takes the keyboard focus.
    bool canBecomeFocused() const override;

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    void setReuseIdentifier(std::string identifier) { reuseIdentifier_ = std::move(identifier); }
    const core::Ref<View>& contentView() const { return contentView_; }
    const core::Ref<View>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(core::Ref<View> view);
    const core::Ref<View>& selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(core::Ref<View> view);

    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);
    // Clears the selected and highlighted states; a subclass calls it and clears its own.
    virtual void prepareForReuse();
    void layoutSubviews() override;

private:
    void updateBackground();
    std::string reuseIdentifier_;
    core::Ref<View> contentView_;
    core::Ref<View> backgroundView_;
    core::Ref<View> selectedBackgroundView_;
    bool selected_ = false;
    bool highlighted_ = false;
};

}  // namespace ui
