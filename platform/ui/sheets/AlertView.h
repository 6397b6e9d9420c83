#pragma once
// ui::AlertView: a box with a title, a message and buttons, shown over the
// key window on a dimmed backdrop. The cancel button (when given) has index
// 0, the other buttons follow in the order they were added. A tap on a
// button tells the delegate (held weakly) clickedButtonAtIndex, then
// willDismiss / didDismiss with the index, and takes the alert away.
//
// While shown it takes the keys (View::takesKeysInFront): Return presses
// its default button (the first one that is not the cancel button, or the
// cancel button when it is the only one), Escape its cancel button (an
// alert without one ignores Escape), each as a tap would; nothing typed
// reaches the views behind it. Shown, its default button has the focus (so
// a reader hears the alert as it comes, its text and the button), Tab and
// Shift+Tab go round its buttons and Return or Space press the focused one;
// gone, the focus goes back where it was (a text being edited behind it
// keeps its editing throughout).
//
//   auto alert = std::make_shared<ui::AlertView>("Erreur", "Réseau absent", delegate, "OK",
//                                                std::vector<std::string>{"Réessayer"});
//   alert->show();

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/core/View.h"

namespace ui {

class AlertView;
class Button;

class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void clickedButtonAtIndex(AlertView& alertView, long buttonIndex) {}
    virtual void willDismissWithButtonIndex(AlertView& alertView, long buttonIndex) {}
    virtual void didDismissWithButtonIndex(AlertView& alertView, long buttonIndex) {}
};

class AlertView : public View {
    CORE_OBJECT(AlertView)
public:
    static constexpr double BoxWidth = 270;
    static constexpr double ButtonHeight = 44;

    AlertView();
    AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
              std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles = {});

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const std::string& message() const { return message_; }
    void setMessage(std::string message);
    void setDelegate(std::weak_ptr<AlertViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<AlertViewDelegate> delegate() const { return delegate_.lock(); }

    // Answers the new button's index.
    long addButtonWithTitle(std::string title);
    long numberOfButtons() const { return static_cast<long>(buttonTitles_.size()); }
    std::string buttonTitleAtIndex(long index) const;
    // -1 when there is none.
    long cancelButtonIndex() const { return cancelIndex_; }
    // The button Return presses: the first that is not the cancel button,
    // else the cancel button; -1 without buttons.
    long defaultButtonIndex() const;

    // Shows the alert over the key window (a programming error without one).
    void show();
    bool isVisible() const { return visible_; }
    // Takes the alert away as if the button had been tapped (the delegate
    // hears willDismiss and didDismiss, not clicked).
    void dismissWithClickedButtonIndex(long index, bool animated);

    // The button view for `index` while shown (null otherwise).
    Button* buttonAtIndex(long index) const;
    // The box in the alert's coordinates.
    gfx::Rect boxFrame() const { return box_ ? box_->frame() : gfx::Rect{}; }

    void buttonPressed(core::Object* sender);
    bool takesKeysInFront() const override { return visible_; }
    bool pressKeyCommand(KeyCommand command) override;
    void describeForDump(core::Dictionary& out) const override;
    void describeAccessibility(AccessibilityNode& node) const override;

private:
    void build();
    void finish(long index, bool clicked);

    std::string title_;
    std::string message_;
    std::weak_ptr<AlertViewDelegate> delegate_;
    std::vector<std::string> buttonTitles_;
    long cancelIndex_ = -1;
    bool visible_ = false;
    core::Ref<View> box_;
    std::vector<core::Ref<Button>> buttons_;
    core::WeakRef<core::Object> focusedBefore_;
};

}  // namespace ui
