#pragma once
// ui::TextView: several lines of text, editable unless told otherwise. It
// edits like a text field (Keyboard.h: the keyboard comes and goes with its
// editing; typed text, Backspace and Return, which inserts a line break, go
// through the delegate's shouldChangeTextInRange and a refused change leaves
// the text as it was; Ctrl+A selects the whole text as in a text field),
// and draws its text wrapped by words from the top.
// Not editable: a tap does not begin editing and typed text is refused.
// Accepted changes tell the delegate's didChange and post
// "UITextViewTextDidChangeNotification" with the view.

#include <memory>
#include <string>

#include "platform/gfx/Font.h"
#include "platform/ui/text/Keyboard.h"
#include "platform/ui/text/TextEditing.h"
#include "platform/ui/text/TextField.h"
#include "platform/ui/core/View.h"

namespace ui {

class TextView;

extern const char* const TextViewTextDidBeginEditingNotification;
extern const char* const TextViewTextDidEndEditingNotification;
extern const char* const TextViewTextDidChangeNotification;

// Every method is optional: the defaults allow everything.
class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;
    virtual bool shouldBeginEditing(TextView& textView) { return true; }
    virtual void didBeginEditing(TextView& textView) {}
    virtual bool shouldEndEditing(TextView& textView) { return true; }
    virtual void didEndEditing(TextView& textView) {}
    virtual bool shouldChangeTextInRange(TextView& textView, TextRange range, const std::string& replacement) {
        return true;
    }
    virtual void didChange(TextView& textView) {}
};

class TextView : public View {
    CORE_OBJECT(TextView)
public:
    TextView();
    explicit TextView(const gfx::Rect& frame);

    const std::string& text() const { return text_; }
    void setText(std::string text);
    const gfx::FontPtr& font() const { return font_; }
    void setFont(gfx::FontPtr font);
    gfx::Color textColor() const { return textColor_; }
    void setTextColor(gfx::Color color);
    gfx::TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(gfx::TextAlignment alignment);
    bool isEditable() const { return editable_; }
    void setEditable(bool editable);
    // Space between the bounds and the text.
    gfx::EdgeInsets textContainerInset() const { return inset_; }
    void setTextContainerInset(gfx::EdgeInsets inset);

    KeyboardType keyboardType() const { return keyboardType_; }
    void setKeyboardType(KeyboardType type) { setProperty("keyboardType", keyboardType_, type); }
    ReturnKeyType returnKeyType() const { return returnKeyType_; }
    void setReturnKeyType(ReturnKeyType type) { setProperty("returnKeyType", returnKeyType_, type); }
    KeyboardAppearance keyboardAppearance() const { return keyboardAppearance_; }
    void setKeyboardAppearance(KeyboardAppearance appearance) {
        setProperty("keyboardAppearance", keyboardAppearance_, appearance);
    }
    const core::Ref<View>& inputAccessoryView() const { return inputAccessoryView_; }
    void setInputAccessoryView(core::Ref<View> view) {
        setProperty("inputAccessoryView", inputAccessoryView_, std::move(view));
    }

    // Held weakly.
    void setDelegate(std::weak_ptr<TextViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<TextViewDelegate> delegate() const { return delegate_.lock(); }
    bool isEditing() const { return editing_.isEditing(); }
    // The whole text while it is selected (Ctrl+A), else the caret at its end.
    TextRange selectedRange() const { return editing_.selectedRange(text_); }

    // Replaces `range` as typing does (the delegate asked first); answers
    // whether the change was made.
    bool replaceCharactersInRange(TextRange range, const std::string& replacement);

    bool canBecomeFirstResponder() const override { return editable_; }
    bool isTextInput() const override { return true; }
    bool canBecomeFocused() const override { return editable_ && isShownInWindow(); }
    // Pressed: its editing begins (or its delegate does what it does instead).
    bool activateFromKeyboard() override {
        becomeFirstResponder();
        return true;
    }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void didLoseFirstResponder() override;
    bool insertText(std::string_view text) override;
    bool deleteBackward() override;
    bool pressEditingKey(EditingKey key) override;

    void touchesBegan(const std::vector<TouchPtr>& touches, const Event& event) override {}
    void touchesEnded(const std::vector<TouchPtr>& touches, const Event& event) override;
    void draw(gfx::Canvas& canvas, const gfx::Rect& rect) override;
    void describeForDump(core::Dictionary& out) const override { out.set("text", text_); }
    void describeAccessibility(AccessibilityNode& node) const override;

private:
    std::string text_;
    gfx::FontPtr font_;
    gfx::Color textColor_ = gfx::Color::black();
    gfx::TextAlignment alignment_ = gfx::TextAlignment::Left;
    gfx::EdgeInsets inset_{8, 5, 8, 5};
    bool editable_ = true;
    KeyboardType keyboardType_ = KeyboardType::Default;
    ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
    KeyboardAppearance keyboardAppearance_ = KeyboardAppearance::Default;
    core::Ref<View> inputAccessoryView_;
    std::weak_ptr<TextViewDelegate> delegate_;
    TextEditing editing_{*this};
};

}  // namespace ui
