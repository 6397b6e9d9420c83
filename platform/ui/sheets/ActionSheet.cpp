/*
 * Builds the sheet's views only when shown. showInView sizes the sheet to the window, lays out a
 * rounded main panel (optional title, then every non-cancel button) above a separate cancel panel,
 * adds itself to the window and holds itself. Each button's tag is its entry index, which
 * buttonPressed hands to finish. finish takes the sheet down, runs that entry's block and then the
 * dismiss handler.
 */
#include "platform/ui/sheets/ActionSheet.h"

#include "platform/ui/core/Accessibility.h"

#include "platform/core/diagnostics/Assert.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/text/Label.h"
#include "platform/ui/core/Window.h"

namespace ui {

namespace {

constexpr gfx::Color kBackdrop{0, 0, 0, 0.4};
constexpr gfx::Color kPanelColor{0.97, 0.97, 0.97, 1};
constexpr gfx::Color kSeparator{0, 0, 0, 0.2};
constexpr gfx::Color kButtonTint{0, 122 / 255.0, 1, 1};
constexpr gfx::Color kDestructive{1, 59 / 255.0, 48 / 255.0, 1};
constexpr double kMargin = 8;

}  // namespace

ActionSheet::ActionSheet() : View(gfx::Rect{}) {}

ActionSheet::ActionSheet(std::string title) : View(gfx::Rect{}), title_(std::move(title)) {}

long ActionSheet::addButtonWithTitle(std::string title, Block block) {
    entries_.push_back({std::move(title), std::move(block)});
    // The index is the entry's position: the third button added answers 2.
    return static_cast<long>(entries_.size()) - 1;
}

long ActionSheet::setDestructiveButtonWithTitle(std::string title, Block block) {
    // Calling this again moves the destructive mark to the new button; the earlier one stays as a
    // plain button.
    destructiveIndex_ = addButtonWithTitle(std::move(title), std::move(block));
    return destructiveIndex_;
}

long ActionSheet::setCancelButtonWithTitle(std::string title, Block block) {
    cancelIndex_ = addButtonWithTitle(std::move(title), std::move(block));
    return cancelIndex_;
}

std::string ActionSheet::buttonTitleAtIndex(long index) const {
    CORE_ASSERT(index >= 0 && index < numberOfButtons(), "ActionSheet: button %ld out of range (%ld buttons)", index,
                numberOfButtons());
    return entries_[static_cast<std::size_t>(index)].title;
}

Button* ActionSheet::buttonAtIndex(long index) const {
    // Buttons exist only after build. A cancelIndex_ of -1 falls out of range here, which is how
    // pressKeyCommand finds there is no cancel button.
    if (!visible_ || index < 0 || index >= static_cast<long>(buttons_.size())) return nullptr;
    return buttons_[static_cast<std::size_t>(index)].get();
}

gfx::Rect ActionSheet::panelFrame() const { return panels_.empty() ? gfx::Rect{} : panels_.front()->frame(); }

void ActionSheet::showInView(View& view) {
    Window* window = view.window();
    CORE_ASSERT(window != nullptr, "ActionSheet: the view to show the sheet in is in no window");
    if (visible_) return;
    setFrame(window->bounds());
    setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    build();
    // The sheet owns itself through self_ while shown, so callers may drop their reference; finish
    // releases it.
    self_ = std::static_pointer_cast<View>(ref());
    window->addSubview(self_);
    visible_ = true;
}

void ActionSheet::build() {
    auto old = subviews();
    for (const auto& v : old) v->removeFromSuperview();
    // Sized to every entry, so buttons_ is indexed like entries_, the cancel button included.
    buttons_.assign(entries_.size(), nullptr);
    panels_.clear();
    setBackgroundColor(kBackdrop);
    gfx::Rect b = bounds();
    double width = b.width() - 2 * kMargin;
    auto makeButton = [&](long index, double y, View& panel) {
        const Entry& e = entries_[static_cast<std::size_t>(index)];
        auto button = std::make_shared<Button>(gfx::Rect{0, y, width, ButtonHeight});
        button->setTitle(e.title, ControlStateNormal);
        button->setTitleColor(index == destructiveIndex_ ? kDestructive : kButtonTint, ControlStateNormal);
        button->setFont(index == cancelIndex_ ? gfx::Font::boldSystemFont(20) : gfx::Font::systemFont(20));
        button->setTag(index);
        button->addHandler(
            ControlEventTouchUpInside,
            [weak = std::weak_ptr<ActionSheet>(std::static_pointer_cast<ActionSheet>(ref()))](Control& sender) {
                if (auto sheet = weak.lock()) sheet->buttonPressed(&sender);
            });
        // A hairline separates each button from what is above it; a button at the top of its panel
        // gets none.
        if (y > 0) {
            auto line = std::make_shared<View>(gfx::Rect{0, y, width, 0.5});
            line->setBackgroundColor(kSeparator);
            panel.addSubview(line);
        }
        panel.addSubview(button);
        buttons_[static_cast<std::size_t>(index)] = button;
    };
    // The main panel: the title, then the buttons in order (the cancel
    // button goes to a panel of its own below).
    auto panel = std::make_shared<View>(gfx::Rect{kMargin, 0, width, 0});
    panel->setBackgroundColor(kPanelColor);
    panel->layer()->setCornerRadius(13);
    panel->setClipsToBounds(true);
    double y = 0;
    if (!title_.empty()) {
        auto label = std::make_shared<Label>(gfx::Rect{16, 14, width - 32, 0});
        label->setText(title_);
        label->setFont(gfx::Font::systemFont(13));
        label->setTextColor(gfx::Color::colorWithWhite(0.55));
        label->setNumberOfLines(0);
        label->setTextAlignment(gfx::TextAlignment::Center);
        double h = label->sizeThatFits({width - 32, 0}).height;
        label->setFrame({16, 14, width - 32, h});
        panel->addSubview(label);
        // Leaves 14 points above and below the label: for a label 32 high, the first button starts
        // at 60.
        y = h + 28;
    }
    for (long i = 0; i < numberOfButtons(); ++i) {
        if (i == cancelIndex_) continue;
        makeButton(i, y, *panel);
        y += ButtonHeight;
    }
    // Panels stack upward from the bottom margin. Example: a 480-high window, buttons 0 and 1
    // plain, 2 cancel, no title: the main height is 114, the cancel panel sits at y 415, bottom
    // becomes 407 and the main panel goes at y 293.
    double bottom = b.maxY() - kMargin;
    if (cancelIndex_ >= 0) {
        auto cancelPanel = std::make_shared<View>(gfx::Rect{kMargin, bottom - ButtonHeight, width, ButtonHeight});
        cancelPanel->setBackgroundColor(gfx::Color::white());
        cancelPanel->layer()->setCornerRadius(13);
        cancelPanel->setClipsToBounds(true);
        makeButton(cancelIndex_, 0, *cancelPanel);
        bottom -= ButtonHeight + kMargin;
        addSubview(cancelPanel);
        panels_.push_back(cancelPanel);
    }
    panel->setFrame({kMargin, bottom - y, width, y});
    addSubview(panel);
    // Kept first so panelFrame answers the main panel even though the cancel panel was added
    // before it.
    panels_.insert(panels_.begin(), panel);
}

void ActionSheet::buttonPressed(core::Object* sender) {
    auto* button = dynamic_cast<Button*>(sender);
    // The visibility check stops a second tap from running a block after the sheet is gone.
    if (button == nullptr || !visible_) return;
    finish(button->tag(), true);
}

bool ActionSheet::pressKeyCommand(KeyCommand command) {
    if (command != KeyCommand::Escape || !visible_) return false;
    if (Button* cancel = buttonAtIndex(cancelIndex_))
        buttonPressed(cancel);
    else
        finish(-1, false);
    return true;
}

void ActionSheet::dismissWithClickedButtonIndex(long index, bool) {
    if (visible_) finish(index, false);
}

void ActionSheet::finish(long index, bool runBlock) {
    // Holds the sheet alive through this call, since resetting self_ can drop the last reference
    // while members are still read below.
    auto keep = ref();
    visible_ = false;
    removeFromSuperview();
    self_.reset();
    // The sheet is gone before the block runs, so that a block may show
    // another sheet or alert.
    if (runBlock && index >= 0 && index < numberOfButtons()) {
        // The block is copied so it stays valid if running it changes entries_.
        Block block = entries_[static_cast<std::size_t>(index)].block;
        if (block) block();
    }
    // The handler runs even for -1 or an out-of-range index; no block runs then.
    if (dismissHandler_) dismissHandler_(index);
}

void ActionSheet::describeForDump(core::Dictionary& out) const { out.set("title", title_); }

void ActionSheet::describeAccessibility(AccessibilityNode& node) const {
    node.role = AccessibilityRole::Dialog;
    node.name = title().empty() ? "Actions" : title();
}

}  // namespace ui

CORE_DEFINE_CLASS(ui::ActionSheet, ui::View, [](core::ClassBuilder<ui::ActionSheet>& c) {
    using ui::ActionSheet;
    c.property("title", &ActionSheet::title, &ActionSheet::setTitle);
})
