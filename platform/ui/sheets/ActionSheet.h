#pragma once
// ui::ActionSheet: a list of choices that rises from the bottom of the
// window, each button with its own block: plain buttons, destructive ones
// (drawn in red) and one cancel button set apart at the bottom. A tap on a
// button takes the sheet away and then runs the button's block (a button
// without a block only dismisses). The sheet keeps itself alive while
// shown. While shown it takes the keys (View::takesKeysInFront): Escape
// presses its cancel button as a tap would, or, with none, takes the sheet
// away choosing nothing (no block runs; the dismiss handler hears -1); the
// other keys do nothing and nothing typed reaches the views behind it.
//
//   auto sheet = std::make_shared<ui::ActionSheet>("Supprimer le compte ?");
//   sheet->addButtonWithTitle("Supprimer", [] { ... });
//   sheet->setDestructiveButtonWithTitle("Annuler la suppression", nullptr);
//   sheet->showInView(*controller->view());

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/core/View.h"

namespace ui {

class Button;

class ActionSheet : public View {
    CORE_OBJECT(ActionSheet)
public:
    using Block = std::function<void()>;
    static constexpr double ButtonHeight = 57;

    ActionSheet();
    explicit ActionSheet(std::string title);

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { setProperty("title", title_, std::move(title)); }

    // Each answers the button's index (in the order the buttons were added).
    long addButtonWithTitle(std::string title, Block block);
    long setDestructiveButtonWithTitle(std::string title, Block block);
    long setCancelButtonWithTitle(std::string title, Block block);
    long numberOfButtons() const { return static_cast<long>(entries_.size()); }
    std::string buttonTitleAtIndex(long index) const;
    long cancelButtonIndex() const { return cancelIndex_; }
    long destructiveButtonIndex() const { return destructiveIndex_; }
    // Runs when the sheet goes away, after the button's block (with the
    // button's index, or the index given to dismissWithClickedButtonIndex).
    void setDismissHandler(std::function<void(long)> handler) { dismissHandler_ = std::move(handler); }

    // Shows the sheet over the whole window of `view` (a programming error
    // when the view is in no window).
    void showInView(View& view);
    bool isVisible() const { return visible_; }
    void dismissWithClickedButtonIndex(long index, bool animated);

    Button* buttonAtIndex(long index) const;
    // The panel of buttons in the sheet's coordinates.
    gfx::Rect panelFrame() const;

    void buttonPressed(core::Object* sender);
    bool takesKeysInFront() const override { return visible_; }
    bool pressKeyCommand(KeyCommand command) override;
    void describeForDump(core::Dictionary& out) const override;
    void describeAccessibility(AccessibilityNode& node) const override;

private:
    struct Entry {
        std::string title;
        Block block;
    };
    void build();
    void finish(long index, bool runBlock);

    std::string title_;
    std::vector<Entry> entries_;
    long cancelIndex_ = -1;
    long destructiveIndex_ = -1;
    std::function<void(long)> dismissHandler_;
    bool visible_ = false;
    core::Ref<View> self_;  // alive while shown
    std::vector<core::Ref<Button>> buttons_;
    std::vector<core::Ref<View>> panels_;
};

}  // namespace ui
