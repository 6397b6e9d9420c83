/*
 * Runs the alert's life: show() sizes it to the key window, build() lays out the texts and buttons
 * in a centred box, and focus moves to the default button. Taps and key commands both end in
 * buttonPressed and then finish. finish tells the delegate, removes the alert and gives focus back
 * to the view focused before show. At static initialization the file also registers an alert as
 * the presenter for addresses the application cannot open.
 */
#include "platform/ui/sheets/AlertView.h"

#include "platform/ui/core/Accessibility.h"

#include <algorithm>
#include <cmath>

#include "platform/core/diagnostics/Assert.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/text/Label.h"
#include "platform/ui/core/Window.h"

namespace ui {

namespace {

constexpr gfx::Color kAlertBackdrop{0, 0, 0, 0.4};
constexpr gfx::Color kAlertBoxColor{0.97, 0.97, 0.97, 1};
constexpr gfx::Color kAlertSeparator{0, 0, 0, 0.2};
constexpr gfx::Color kAlertButtonTint{0, 122 / 255.0, 1, 1};

// An address no program of the desktop opened is told over the key window
// (Application::openURL); core hands the telling to this alert.
const bool kAlertTellsUnopenedURLs = [] {
    // Runs once, when this file's statics are initialized; the bool only carries the lambda's side
    // effect.
    Application::setCannotOpenURLPresenter([](const core::URL& url) {
        // Each such address gets its own alert with no delegate and one cancel button, Ok, at
        // index 0, so Return and Escape both press it.
        auto alert =
            std::make_shared<AlertView>(Application::CannotOpenURLTitle, Application::cannotOpenURLMessage(url),
                                        std::weak_ptr<AlertViewDelegate>(), "Ok");
        alert->show();
    });
    return true;
}();

}  // namespace

AlertView::AlertView() : View(gfx::Rect{}) {}

AlertView::AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
                     std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : View(gfx::Rect{}), title_(std::move(title)), message_(std::move(message)), delegate_(std::move(delegate)) {
    // An empty cancel title means no cancel button: cancelIndex_ stays -1 and the other titles
    // start at 0. Cancel "OK" with others {"Réessayer"} gives OK at 0 and Réessayer at 1.
    if (!cancelButtonTitle.empty()) {
        buttonTitles_.push_back(std::move(cancelButtonTitle));
        cancelIndex_ = 0;
    }
    for (auto& t : otherButtonTitles) buttonTitles_.push_back(std::move(t));
}

void AlertView::setTitle(std::string title) { setProperty("title", title_, std::move(title)); }

void AlertView::setMessage(std::string message) { setProperty("message", message_, std::move(message)); }

long AlertView::addButtonWithTitle(std::string title) {
    buttonTitles_.push_back(std::move(title));
    return static_cast<long>(buttonTitles_.size()) - 1;
}

std::string AlertView::buttonTitleAtIndex(long index) const {
    CORE_ASSERT(index >= 0 && index < numberOfButtons(), "AlertView: button %ld out of range (%ld buttons)", index,
                numberOfButtons());
    return buttonTitles_[static_cast<std::size_t>(index)];
}

// Null while hidden or out of range, -1 included, so callers may pass cancelIndex_ or
// defaultButtonIndex() unchecked.
Button* AlertView::buttonAtIndex(long index) const {
    if (!visible_ || index < 0 || index >= static_cast<long>(buttons_.size())) return nullptr;
    return buttons_[static_cast<std::size_t>(index)].get();
}

void AlertView::show() {
    Window* window = Application::sharedApplication()->keyWindow();
    CORE_ASSERT(window != nullptr, "AlertView: no key window to show the alert in");
    if (visible_) return;
    // The alert covers the whole window and follows its size, so the backdrop dims everything and
    // the box keeps centred through its margin mask.
    setFrame(window->bounds());
    setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    build();
    window->addSubview(std::static_pointer_cast<View>(ref()));
    // Must precede the focus call: buttonAtIndex returns null while visible_ is false.
    visible_ = true;
    View* before = window->focusedView();
    focusedBefore_ = before != nullptr ? before->weakRef() : core::WeakRef<core::Object>();
    window->setFocusedViewKeepingEditing(buttonAtIndex(defaultButtonIndex()));
}

void AlertView::build() {
    auto old = subviews();
    for (const auto& v : old) v->removeFromSuperview();
    buttons_.clear();
    setBackgroundColor(kAlertBackdrop);
    gfx::Rect b = bounds();
    auto box = std::make_shared<View>(gfx::Rect{0, 0, BoxWidth, 0});
    box->setBackgroundColor(kAlertBoxColor);
    box->layer()->setCornerRadius(12);
    box->setClipsToBounds(true);
    // y runs down the box: a top inset of 20, each non-empty text's height plus 4, then 16 before
    // the buttons.
    double y = 20;
    auto addText = [&](const std::string& text, const gfx::FontPtr& font) {
        if (text.empty()) return;
        auto label = std::make_shared<Label>(gfx::Rect{16, y, BoxWidth - 32, 0});
        label->setText(text);
        label->setFont(font);
        label->setNumberOfLines(0);
        label->setTextAlignment(gfx::TextAlignment::Center);
        gfx::Size s = label->sizeThatFits({BoxWidth - 32, 0});
        label->setFrame({16, y, BoxWidth - 32, s.height});
        box->addSubview(label);
        y += s.height + 4;
    };
    addText(title_, gfx::Font::boldSystemFont(17));
    addText(message_, gfx::Font::systemFont(13));
    y += 16;
    // Two buttons sit side by side (cancel on the left); more are stacked,
    // the cancel button last.
    std::vector<long> order;
    for (long i = 0; i < numberOfButtons(); ++i)
        if (i != cancelIndex_) order.push_back(i);
    // Exactly two buttons sit side by side, cancel or not. Three titles with cancel at 0 give the
    // stacked order 1, 2, 0.
    bool sideBySide = numberOfButtons() == 2;
    if (cancelIndex_ >= 0) {
        if (sideBySide)
            order.insert(order.begin(), cancelIndex_);
        else
            order.push_back(cancelIndex_);
    }
    // buttons_ is indexed by button index, not by display position, so the tag, buttonAtIndex and
    // Tab all use the same numbering.
    buttons_.resize(buttonTitles_.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        long index = order[k];
        auto button = std::make_shared<Button>();
        button->setTitle(buttonTitles_[static_cast<std::size_t>(index)], ControlStateNormal);
        button->setTitleColor(kAlertButtonTint, ControlStateNormal);
        button->setFont(index == cancelIndex_ ? gfx::Font::boldSystemFont(17) : gfx::Font::systemFont(17));
        button->setTag(index);
        // The handler holds the alert weakly, so a button inside the alert's own tree does not
        // keep it alive.
        button->addHandler(
            ControlEventTouchUpInside,
            [weak = std::weak_ptr<AlertView>(std::static_pointer_cast<AlertView>(ref()))](Control& sender) {
                if (auto alert = weak.lock()) alert->buttonPressed(&sender);
            });
        // Side by side, each button is half the box (135) wide at k*135; stacked, each is full
        // width and 44 below the one before.
        gfx::Rect frame = sideBySide ? gfx::Rect{BoxWidth / 2 * static_cast<double>(k), y, BoxWidth / 2, ButtonHeight}
                                     : gfx::Rect{0, y + ButtonHeight * static_cast<double>(k), BoxWidth, ButtonHeight};
        button->setFrame(frame);
        auto line = std::make_shared<View>(gfx::Rect{frame.minX(), frame.minY(), frame.width(), 0.5});
        line->setBackgroundColor(kAlertSeparator);
        box->addSubview(line);
        if (sideBySide && k == 1) {
            auto divider = std::make_shared<View>(gfx::Rect{frame.minX(), frame.minY(), 0.5, ButtonHeight});
            divider->setBackgroundColor(kAlertSeparator);
            box->addSubview(divider);
        }
        box->addSubview(button);
        buttons_[static_cast<std::size_t>(index)] = button;
    }
    // A title 22 high and a message 16 high give y = 82, so two side-by-side buttons make the box
    // 126 high and three stacked ones 214.
    double height = y + (sideBySide ? ButtonHeight : ButtonHeight * static_cast<double>(order.size()));
    box->setFrame({std::floor(b.midX() - BoxWidth / 2), std::floor(b.midY() - height / 2), BoxWidth, height});
    box->setAutoresizingMask(AutoresizingFlexibleLeftMargin | AutoresizingFlexibleRightMargin |
                             AutoresizingFlexibleTopMargin | AutoresizingFlexibleBottomMargin);
    addSubview(box);
    box_ = box;
}

void AlertView::buttonPressed(core::Object* sender) {
    auto* button = dynamic_cast<Button*>(sender);
    if (button == nullptr || !visible_) return;
    finish(button->tag(), true);
}

long AlertView::defaultButtonIndex() const {
    for (long i = 0; i < numberOfButtons(); ++i)
        if (i != cancelIndex_) return i;
    return cancelIndex_;
}

bool AlertView::pressKeyCommand(KeyCommand command) {
    // Tab order follows button index and wraps. Of 3 buttons, from index 2 Tab goes to 0 and
    // Shift+Tab to 1. With none focused, Tab starts at 0 and Shift+Tab at the last.
    if (command == KeyCommand::Tab || command == KeyCommand::BackTab) {
        Window* window = this->window();
        if (window == nullptr || buttons_.empty()) return false;
        auto count = static_cast<long>(buttons_.size());
        long at = -1;
        for (long i = 0; i < count; ++i)
            if (buttons_[static_cast<std::size_t>(i)].get() == window->focusedView()) at = i;
        long next = at < 0 ? (command == KeyCommand::Tab ? 0 : count - 1)
                           : (at + (command == KeyCommand::Tab ? 1 : count - 1)) % count;
        window->setFocusedViewKeepingEditing(buttons_[static_cast<std::size_t>(next)].get());
        return true;
    }
    // Other keys, and Escape without a cancel button, leave -1, so buttonAtIndex gives null and
    // the key is reported unhandled.
    long index = -1;
    if (command == KeyCommand::Return)
        index = defaultButtonIndex();
    else if (command == KeyCommand::Escape)
        index = cancelIndex_;
    Button* button = buttonAtIndex(index);
    if (button == nullptr) return false;
    // A key press goes through buttonPressed, so the delegate hears clickedButtonAtIndex as for a
    // tap.
    buttonPressed(button);
    return true;
}

void AlertView::dismissWithClickedButtonIndex(long index, bool) {
    if (visible_) finish(index, false);
}

void AlertView::finish(long index, bool clicked) {
    // keep holds the alert alive through removal and the delegate calls, which may drop every
    // other reference.
    auto keep = ref();
    auto delegate = delegate_.lock();
    if (clicked && delegate) delegate->clickedButtonAtIndex(*this, index);
    if (delegate) delegate->willDismissWithButtonIndex(*this, index);
    visible_ = false;
    Window* window = this->window();
    core::Ref<View> before = std::dynamic_pointer_cast<View>(focusedBefore_.lock());
    focusedBefore_.reset();
    removeFromSuperview();
    // Focus returns only to a view still in this window, and only when nothing else has the focus
    // and no other view takes the keys.
    if (window != nullptr && before != nullptr && before->window() == window && window->focusedView() == nullptr &&
        window->viewTakingKeys() == nullptr)
        window->setFocusedViewKeepingEditing(before.get());
    // Locked again: the delegate may have been released during the calls above.
    delegate = delegate_.lock();
    if (delegate) delegate->didDismissWithButtonIndex(*this, index);
}

void AlertView::describeForDump(core::Dictionary& out) const {
    out.set("title", title_);
    out.set("text", message_);
}

void AlertView::describeAccessibility(AccessibilityNode& node) const {
    node.role = AccessibilityRole::Alert;
    // Without a title the message becomes the name and the value stays empty, so it is not read
    // twice.
    node.name = title().empty() ? message() : title();
    node.value = title().empty() ? std::string() : message();
}

}  // namespace ui

CORE_DEFINE_CLASS(ui::AlertView, ui::View, [](core::ClassBuilder<ui::AlertView>& c) {
    using ui::AlertView;
    c.property("title", &AlertView::title, &AlertView::setTitle);
    c.property("message", &AlertView::message, &AlertView::setMessage);
})
