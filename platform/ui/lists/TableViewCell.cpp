/*
 * Builds a cell's view tree and keeps it in step with the cell's state. The constructor puts a
 * content view in the cell, with an image view, a text label and, for every style but Default, a
 * detail label. The state setters attach or remove the selected background, the editing control
 * and the delete button, then mark layout or drawing as needed. layoutSubviews first carves the
 * content view out of the cell, between the editing control on the left and the delete button or
 * accessory on the right. It then places the image and labels inside that content view. draw adds
 * the separator and the checkmark or chevron, and the class registration exposes the cell to the
 * object system and the interface-file loader.
 */
#include "platform/ui/lists/TableViewCell.h"

#include "platform/ui/core/Accessibility.h"

#include <algorithm>

#include "platform/gfx/Path.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/core/EnumNames.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/nib/Nib.h"

namespace ui {

namespace {

// Gap at the left of the image and text, between image and text, at the right of the text, and
// between an accessory view and the cell's right edge.
constexpr double Margin = 15;
constexpr double AccessoryWidth = 33;
constexpr double EditingControlWidth = 38;
constexpr double DeleteButtonWidth = 82;

}  // namespace

// The default cell has the Default style and an empty reuse identifier.
TableViewCell::TableViewCell() : TableViewCell(TableViewCellStyle::Default, "") {}

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(gfx::Rect{0, 0, 320, 44}), style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {
    setBackgroundColor(gfx::Color::white());
    setClipsToBounds(true);
    // The content view starts as large as the cell and resizes with it; layoutSubviews later
    // narrows it for the editing control and the accessory.
    contentView_ = std::make_shared<View>(bounds());
    contentView_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    addSubview(contentView_);
    imageView_ = std::make_shared<ImageView>();
    contentView_->addSubview(imageView_);
    textLabel_ = std::make_shared<Label>();
    // The Subtitle style uses a bold title over a 12-point detail; the other styles use a regular
    // 17-point title.
    textLabel_->setFont(style == TableViewCellStyle::Subtitle ? gfx::Font::boldSystemFont(17)
                                                              : gfx::Font::systemFont(17));
    contentView_->addSubview(textLabel_);
    if (style != TableViewCellStyle::Default) {
        detailTextLabel_ = std::make_shared<Label>();
        detailTextLabel_->setFont(gfx::Font::systemFont(style == TableViewCellStyle::Subtitle ? 12 : 17));
        detailTextLabel_->setTextColor(gfx::Color::fromRGB255(128, 128, 128));
        // Value1 right-aligns its detail so it sits against the accessory; Value2 keeps the
        // default alignment.
        if (style == TableViewCellStyle::Value1) detailTextLabel_->setTextAlignment(gfx::TextAlignment::Right);
        contentView_->addSubview(detailTextLabel_);
    }
}

TableViewCell::~TableViewCell() = default;

void TableViewCell::setAccessoryType(TableViewCellAccessoryType type) {
    setProperty("accessoryType", accessoryType_, type);
    setNeedsLayout();
    setNeedsDisplay();
}

void TableViewCell::setAccessoryView(core::Ref<View> view) {
    // The old accessory view leaves the cell before the new one is added, so at most one is ever a
    // subview.
    if (accessoryView_) accessoryView_->removeFromSuperview();
    setProperty("accessoryView", accessoryView_, std::move(view));
    if (accessoryView_) addSubview(accessoryView_);
    setNeedsLayout();
}

void TableViewCell::setBackgroundView(core::Ref<View> view) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    setProperty("backgroundView", backgroundView_, std::move(view));
    if (backgroundView_) {
        backgroundView_->setFrame(bounds());
        // Index 0 puts the background beneath every other subview, including the selected
        // background and the content.
        insertSubview(backgroundView_, 0);
    }
}

void TableViewCell::setSelectedBackgroundView(core::Ref<View> view) {
    if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
    setProperty("selectedBackgroundView", selectedBackgroundView_, std::move(view));
    updateSelectedBackground();
}

void TableViewCell::setSelected(bool selected, bool animated) {
    // Setting the current value again returns early, so no property change is sent and the
    // background is not touched.
    if (selected == selected_) return;
    setProperty("selected", selected_, selected);
    updateSelectedBackground();
}

void TableViewCell::setHighlighted(bool highlighted, bool animated) {
    if (highlighted == highlighted_) return;
    setProperty("highlighted", highlighted_, highlighted);
    imageView_->setHighlighted(highlighted);
    updateSelectedBackground();
}

void TableViewCell::updateSelectedBackground() {
    // The selected background shows while the cell is selected or highlighted, unless the
    // selection style is None; otherwise it is only taken out of the view tree and kept for later.
    bool show = (selected_ || highlighted_) && selectionStyle_ != TableViewCellSelectionStyle::None;
    if (!show) {
        if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
        return;
    }
    if (!selectedBackgroundView_) {
        // The grey view is made lazily, the first time it is needed and none was set.
        selectedBackgroundView_ = std::make_shared<View>();
        selectedBackgroundView_->setBackgroundColor(gfx::Color::fromRGB255(217, 217, 217));
    }
    selectedBackgroundView_->setFrame(bounds());
    if (selectedBackgroundView_->superview() != this) {
        // Above the background view, below the content.
        insertSubviewBelow(selectedBackgroundView_, contentView_.get());
    }
}

void TableViewCell::setEditing(bool editing, bool animated) {
    if (editing == editing_) return;
    setProperty("editing", editing_, editing);
    // Leaving editing also drops any delete confirmation, before the editing control itself goes.
    if (!editing) showDeleteConfirmation(false, nullptr);
    if (editing && !editingControl_) {
        // The round control that asks for the delete confirmation.
        editingControl_ = std::make_shared<Button>(gfx::Rect{0, 0, EditingControlWidth, bounds().size.height});
        editingControl_->setNormalTitle("\u2212");
        editingControl_->setNormalTitleColor(gfx::Color::white());
        editingControl_->setBackgroundColor(gfx::Color::fromRGB255(255, 59, 48));
        editingControl_->layer()->setCornerRadius(11);
        addSubview(editingControl_);
    } else if (!editing && editingControl_) {
        editingControl_->removeFromSuperview();
        editingControl_ = nullptr;
    }
    setNeedsLayout();
}

void TableViewCell::showDeleteConfirmation(bool show, const core::Ref<core::Object>& target) {
    // Asking for the state already shown does nothing; a button's presence is the only record of
    // that state.
    if (show == (deleteButton_ != nullptr)) return;
    if (show) {
        deleteButton_ = std::make_shared<Button>();
        deleteButton_->setNormalTitle("Delete");
        deleteButton_->setNormalTitleColor(gfx::Color::white());
        deleteButton_->setBackgroundColor(gfx::Color::fromRGB255(255, 59, 48));
        // The target receives commitDeleteFromButton: when the touch lifts inside the button; the
        // table uses this to commit the deletion.
        deleteButton_->addTarget(target, "commitDeleteFromButton:", ControlEventTouchUpInside);
        addSubview(deleteButton_);
    } else {
        deleteButton_->removeFromSuperview();
        deleteButton_ = nullptr;
    }
    setNeedsLayout();
}

void TableViewCell::prepareForReuse() {
    setSelected(false, false);
    setHighlighted(false, false);
    showDeleteConfirmation(false, nullptr);
    setAlpha(1);
}

void TableViewCell::setSeparator(TableViewCellSeparatorStyle style, gfx::Color color, gfx::EdgeInsets inset) {
    if (style == separatorStyle_ && color == separatorColor_ && inset == separatorInset_) return;
    separatorStyle_ = style;
    separatorColor_ = color;
    separatorInset_ = inset;
    setNeedsLayout();
    setNeedsDisplay();
}

// Example: a 24-point-wide accessory view takes 24 + 15 = 39; a built-in accessory type takes 33;
// no accessory takes 0.
double TableViewCell::accessoryWidth() const {
    if (accessoryView_) return accessoryView_->frame().size.width + Margin;
    return accessoryType_ == TableViewCellAccessoryType::None ? 0 : AccessoryWidth;
}

void TableViewCell::layoutSubviews() {
    gfx::Rect b = bounds();
    // The separator takes the bottom half point, so the content and delete button stop above it.
    double separator = separatorStyle_ == TableViewCellSeparatorStyle::None ? 0 : 0.5;
    double left = editing_ ? EditingControlWidth : 0;
    // The delete button replaces the accessory on the right. Example: a cell 320 by 44 while
    // editing, with a disclosure indicator and a single-line separator, gets content {38, 0,
    // 320−38−33 = 249, 43.5}. With the delete button showing instead, the content width is
    // 320−38−82 = 200.
    double right = deleteButton_ ? DeleteButtonWidth : accessoryWidth();
    contentView_->setFrame({left, 0, std::max(0.0, b.size.width - left - right), b.size.height - separator});
    if (backgroundView_) backgroundView_->setFrame(b);
    if (selectedBackgroundView_) selectedBackgroundView_->setFrame(b);
    if (editingControl_) editingControl_->setFrame({8, (b.size.height - 22) / 2, 22, 22});
    if (deleteButton_)
        deleteButton_->setFrame({b.size.width - DeleteButtonWidth, 0, DeleteButtonWidth, b.size.height - separator});
    // An accessory view is left where it is while the delete button covers its place.
    if (accessoryView_ && !deleteButton_) {
        gfx::Size s = accessoryView_->frame().size;
        accessoryView_->setFrame({b.size.width - Margin - s.width, (b.size.height - s.height) / 2, s.width, s.height});
    }

    // The standard views of the content: image at the left, then the texts.
    gfx::Rect content = contentView_->bounds();
    double x = Margin;
    // The image keeps its aspect ratio and shrinks to the content height. Example: a 60×60 image
    // in a 43.5-high content view becomes 43.5×43.5, and the text then starts at x = 15 + 43.5 +
    // 15 = 73.5.
    if (gfx::ImagePtr image = imageView_->image()) {
        gfx::Size s = image->size();
        double h = std::min(s.height, content.size.height);
        double w = s.height > 0 ? s.width * h / s.height : s.width;
        imageView_->setFrame({Margin, (content.size.height - h) / 2, w, h});
        x += w + Margin;
    } else {
        imageView_->setFrame({});
    }
    double width = std::max(0.0, content.size.width - x - Margin);
    // An empty detail text counts as no detail, so the title takes the whole row.
    bool detail = detailTextLabel_ && !detailTextLabel_->text().empty();
    if (style_ == TableViewCellStyle::Subtitle && detail) {
        double th = textLabel_->sizeThatFits({width, 0}).height, dh = detailTextLabel_->sizeThatFits({width, 0}).height;
        // The title and the detail are stacked and the pair is centred vertically.
        double top = (content.size.height - th - dh) / 2;
        textLabel_->setFrame({x, top, width, th});
        detailTextLabel_->setFrame({x, top + th, width, dh});
    } else if ((style_ == TableViewCellStyle::Value1 || style_ == TableViewCellStyle::Value2) && detail) {
        // The Value styles split the text width into equal halves: the title on the left, the
        // detail on the right.
        textLabel_->setFrame({x, 0, width / 2, content.size.height});
        detailTextLabel_->setFrame({x + width / 2, 0, width / 2, content.size.height});
    } else {
        textLabel_->setFrame({x, 0, width, content.size.height});
        if (detailTextLabel_) detailTextLabel_->setFrame({});
    }
}

void TableViewCell::draw(gfx::Canvas& canvas, const gfx::Rect& rect) {
    gfx::Rect b = bounds();
    if (separatorStyle_ != TableViewCellSeparatorStyle::None) {
        // The separator runs from the left inset to the width minus the right inset, inside the
        // half-point strip at the bottom.
        canvas.fillRect({separatorInset_.left, b.size.height - 0.5,
                         b.size.width - separatorInset_.left - separatorInset_.right, 0.5},
                        separatorColor_);
    }
    // The built-in mark is drawn only when no accessory view or delete button occupies that place.
    // Every accessory type other than Checkmark gets the chevron.
    if (!accessoryView_ && !deleteButton_ && accessoryType_ != TableViewCellAccessoryType::None) {
        // The vertical centre leaves out the separator strip, so the mark lines up with the
        // content.
        double cx = b.size.width - Margin - 4, cy = (b.size.height - 0.5) / 2;
        gfx::Path mark;
        if (accessoryType_ == TableViewCellAccessoryType::Checkmark) {
            mark.moveTo({cx - 10, cy});
            mark.lineTo({cx - 5, cy + 5});
            mark.lineTo({cx + 4, cy - 6});
            canvas.strokePath(mark, gfx::Color::fromRGB255(0, 122, 255), 2);
        } else {
            // The chevron of the disclosure indicator.
            mark.moveTo({cx - 4, cy - 6});
            mark.lineTo({cx + 2, cy});
            mark.lineTo({cx - 4, cy + 6});
            canvas.strokePath(mark, gfx::Color::fromRGB255(199, 199, 204), 2);
        }
    }
}

void TableViewCell::describeAccessibility(AccessibilityNode& node) const {
    node.role = AccessibilityRole::ListItem;
    node.name = accessibilityTexts(*this);
    node.states |= AccessibilityStateFocusable;
    if (isSelected()) node.states |= AccessibilityStateSelected;
}

bool TableViewCell::canBecomeFocused() const {
    // A cell takes the focus only while its direct superview is a table view and it is shown in a
    // window.
    return dynamic_cast<const TableView*>(superview()) != nullptr && isShownInWindow();
}

}  // namespace ui

CORE_DEFINE_CLASS(ui::TableViewCell, ui::View, [](core::ClassBuilder<ui::TableViewCell>& c) {
    using ui::TableViewCell;
    // Lets interface files create this class through the tableViewCell element.
    ui::Nib::registerElement("tableViewCell", "ui::TableViewCell");
    c.property("reuseIdentifier", &TableViewCell::reuseIdentifier, &TableViewCell::setReuseIdentifier);
    c.property("textLabel", &TableViewCell::textLabel);
    c.property("detailTextLabel", &TableViewCell::detailTextLabel);
    c.property("imageView", &TableViewCell::imageView);
    c.property("contentView", &TableViewCell::contentView);
    // Enum properties go through their integer values, so stored values must match the enum
    // numbering.
    c.property(
        "accessoryType", "UITableViewCellAccessoryType",
        [](const core::Object& o) {
            return core::Value(static_cast<int>(static_cast<const TableViewCell&>(o).accessoryType()));
        },
        [](core::Object& o, const core::Value& v) {
            static_cast<TableViewCell&>(o).setAccessoryType(
                static_cast<ui::TableViewCellAccessoryType>(v.integerValue()));
        });
    c.property(
        "selectionStyle", "UITableViewCellSelectionStyle",
        [](const core::Object& o) {
            return core::Value(static_cast<int>(static_cast<const TableViewCell&>(o).selectionStyle()));
        },
        [](core::Object& o, const core::Value& v) {
            static_cast<TableViewCell&>(o).setSelectionStyle(
                static_cast<ui::TableViewCellSelectionStyle>(v.integerValue()));
        });
    // The casts pick the one-argument, non-animated overloads of setSelected and setHighlighted.
    c.property("selected", &TableViewCell::isSelected,
               static_cast<void (TableViewCell::*)(bool)>(&TableViewCell::setSelected));
    c.property("highlighted", &TableViewCell::isHighlighted,
               static_cast<void (TableViewCell::*)(bool)>(&TableViewCell::setHighlighted));
})
