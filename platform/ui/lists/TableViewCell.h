#pragma once

// One row of a table view. A cell has a content view (where screens put
// their own views), a text label and an image view, a detail text label in
// the subtitle and value styles (none in the default style), an accessory,
// background and selected-background views, and the selected and
// highlighted states. A table hands a cell that left the screen out again
// for another row; prepareForReuse runs first and clears the row-specific
// state, and a subclass that shows more clears that too.
#include <string>

#include "platform/ui/controls/ImageView.h"
#include "platform/ui/text/Label.h"
#include "platform/ui/core/View.h"

namespace ui {

class Button;

enum class TableViewCellStyle : int { Default = 0, Value1 = 1, Value2 = 2, Subtitle = 3 };
enum class TableViewCellAccessoryType : int {
    None = 0,
    DisclosureIndicator = 1,
    DetailDisclosureButton = 2,
    Checkmark = 3
};
enum class TableViewCellSelectionStyle : int { None = 0, Blue = 1, Gray = 2, Default = 3 };
enum class TableViewCellSeparatorStyle : int { None = 0, SingleLine = 1, SingleLineEtched = 2 };

class TableViewCell : public View {
    CORE_OBJECT(TableViewCell)
public:
    void describeAccessibility(AccessibilityNode& node) const override;
    TableViewCell();
    TableViewCell(TableViewCellStyle style, std::string reuseIdentifier);
    ~TableViewCell() override;

    // A row shown in a table takes the keyboard focus.
    bool canBecomeFocused() const override;

    TableViewCellStyle style() const { return style_; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    void setReuseIdentifier(std::string identifier) {
        setProperty("reuseIdentifier", reuseIdentifier_, std::move(identifier));
    }

    const core::Ref<View>& contentView() const { return contentView_; }
    const core::Ref<Label>& textLabel() const { return textLabel_; }
    // Null in the default style.
    const core::Ref<Label>& detailTextLabel() const { return detailTextLabel_; }
    const core::Ref<ImageView>& imageView() const { return imageView_; }

    TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(TableViewCellAccessoryType type);
    const core::Ref<View>& accessoryView() const { return accessoryView_; }
    void setAccessoryView(core::Ref<View> view);
    TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(TableViewCellSelectionStyle style) { setProperty("selectionStyle", selectionStyle_, style); }
    const core::Ref<View>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(core::Ref<View> view);
    // A grey view unless one is set; shown while selected or highlighted
    // (unless the selection style is none).
    const core::Ref<View>& selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(core::Ref<View> view);

    bool isSelected() const { return selected_; }
    void setSelected(bool selected) { setSelected(selected, false); }
    virtual void setSelected(bool selected, bool animated);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted) { setHighlighted(highlighted, false); }
    virtual void setHighlighted(bool highlighted, bool animated);
    bool isEditing() const { return editing_; }
    virtual void setEditing(bool editing, bool animated);
    bool showingDeleteConfirmation() const { return deleteButton_ != nullptr; }
    // The delete confirmation button while it shows (a swipe or the editing
    // control asked for it), else null.
    const core::Ref<Button>& deleteConfirmationButton() const { return deleteButton_; }
    const core::Ref<Button>& editingControl() const { return editingControl_; }

    // Resets the selected, highlighted and editing states, the delete
    // confirmation and the alpha; a subclass calls it and clears its own.
    virtual void prepareForReuse();

    void layoutSubviews() override;
    void draw(gfx::Canvas& canvas, const gfx::Rect& rect) override;

    // Set by the table before the cell shows.
    void setSeparator(TableViewCellSeparatorStyle style, gfx::Color color, gfx::EdgeInsets inset);
    // Shows or hides the delete confirmation; the table is its target.
    void showDeleteConfirmation(bool show, const core::Ref<core::Object>& target);

private:
    void updateSelectedBackground();
    double accessoryWidth() const;

    TableViewCellStyle style_ = TableViewCellStyle::Default;
    std::string reuseIdentifier_;
    core::Ref<View> contentView_;
    core::Ref<Label> textLabel_;
    core::Ref<Label> detailTextLabel_;
    core::Ref<ImageView> imageView_;
    core::Ref<View> accessoryView_;
    core::Ref<View> backgroundView_;
    core::Ref<View> selectedBackgroundView_;
    core::Ref<Button> deleteButton_;
    core::Ref<Button> editingControl_;
    TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::None;
    TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Default;
    TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::None;
    gfx::Color separatorColor_ = gfx::Color::fromRGB255(200, 199, 204);
    gfx::EdgeInsets separatorInset_;
    bool selected_ = false;
    bool highlighted_ = false;
    bool editing_ = false;
};

}  // namespace ui
