#pragma once
// ui::TextField: one line of editable text. Tapping it (or
// becomeFirstResponder) begins editing: it becomes the first responder and
// the keyboard comes up (Keyboard.h); text typed by the host goes to it
// (Window::sendText), Backspace deletes the character before the end, Return
// asks the delegate's shouldReturn. Ctrl+A selects the whole text, drawn on a
// highlight: the next typed text replaces it, Backspace or Delete removes
// it, an arrow key, Home, End or a touch drops it (TextEditing.h).
//
// Every change goes through the delegate first: typed text, Backspace and
// pasted text as shouldChangeCharactersInRange (the range in characters,
// Unicode code points, of the text it replaces; typing appends at the end),
// the clear button as shouldClear. A refused change leaves the text exactly
// as it was; an accepted one sets `text` (observable), sends the
// editing-changed actions (ControlEventEditingChanged) and posts
// "UITextFieldTextDidChangeNotification" with the field. Setting `text` in
// code asks nobody and sends no actions, as on the phone.
//
// Editing begins after the delegate's shouldBeginEditing (a "no" keeps the
// field out of editing) and ends after its shouldEndEditing (a "no" keeps the
// keyboard, unless editing is ended by force); didBeginEditing and
// didEndEditing follow, with the editing-did-begin / did-end actions and the
// notifications "UITextFieldTextDidBeginEditingNotification" and
// "UITextFieldTextDidEndEditingNotification". Return sends the
// editing-did-end-on-exit actions when the delegate allows it; a field with
// such an action then ends editing.
//
// Secure entry draws a bullet per character (the text itself is kept, never
// drawn and never dumped). Keyboard and return-key kinds, autocorrection and
// capitalisation are recorded for the keyboard; the host's keys are typed as
// they come (a desktop keyboard neither corrects nor capitalises).

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "platform/gfx/Font.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/text/Keyboard.h"
#include "platform/ui/text/TextEditing.h"

namespace ui {

class TextField;

extern const char* const TextFieldTextDidBeginEditingNotification;
extern const char* const TextFieldTextDidEndEditingNotification;
extern const char* const TextFieldTextDidChangeNotification;

enum class TextBorderStyle : int { None = 0, Line = 1, Bezel = 2, RoundedRect = 3 };
enum class TextFieldViewMode : int { Never = 0, WhileEditing = 1, UnlessEditing = 2, Always = 3 };
// Names in interface files ("roundedRect", "whileEditing").
const EnumNames& textBorderStyleNames();
const EnumNames& textFieldViewModeNames();
// Teaches interface files the text inputs' enumerations (once; the text
// input classes call it when they register).
void registerTextInputNames();

// Every method is optional: the defaults allow everything.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool shouldBeginEditing(TextField& textField) { return true; }
    virtual void didBeginEditing(TextField& textField) {}
    virtual bool shouldEndEditing(TextField& textField) { return true; }
    virtual void didEndEditing(TextField& textField) {}
    virtual bool shouldChangeCharactersInRange(TextField& textField, TextRange range, const std::string& replacement) {
        return true;
    }
    virtual bool shouldClear(TextField& textField) { return true; }
    virtual bool shouldReturn(TextField& textField) { return true; }
};

class TextField : public Control {
    CORE_OBJECT(TextField)
public:
    TextField();
    explicit TextField(const gfx::Rect& frame);

    // ---- text and look ------------------------------------------------------
    const std::string& text() const { return text_; }
    void setText(std::string text);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string placeholder);
    // The placeholder's colour (a light grey unless set).
    gfx::Color placeholderColor() const { return placeholderColor_; }
    void setPlaceholderColor(gfx::Color color);
    // The placeholder as a text in a colour (the attributed placeholder of
    // the phone toolkit, with its foreground colour).
    void setAttributedPlaceholder(std::string placeholder, gfx::Color color);
    const gfx::FontPtr& font() const { return font_; }
    void setFont(gfx::FontPtr font);
    gfx::Color textColor() const { return textColor_; }
    void setTextColor(gfx::Color color);
    gfx::TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(gfx::TextAlignment alignment);
    TextBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(TextBorderStyle style);
    bool clearsOnBeginEditing() const { return clearsOnBeginEditing_; }
    void setClearsOnBeginEditing(bool clears) { clearsOnBeginEditing_ = clears; }

    // ---- keyboard -------------------------------------------------------------
    bool isSecureTextEntry() const { return secure_; }
    void setSecureTextEntry(bool secure);
    KeyboardType keyboardType() const { return keyboardType_; }
    void setKeyboardType(KeyboardType type) { setProperty("keyboardType", keyboardType_, type); }
    ReturnKeyType returnKeyType() const { return returnKeyType_; }
    void setReturnKeyType(ReturnKeyType type) { setProperty("returnKeyType", returnKeyType_, type); }
    KeyboardAppearance keyboardAppearance() const { return keyboardAppearance_; }
    void setKeyboardAppearance(KeyboardAppearance appearance) {
        setProperty("keyboardAppearance", keyboardAppearance_, appearance);
    }
    TextAutocorrectionType autocorrectionType() const { return autocorrection_; }
    void setAutocorrectionType(TextAutocorrectionType type) {
        setProperty("autocorrectionType", autocorrection_, type);
    }
    TextAutocapitalizationType autocapitalizationType() const { return autocapitalization_; }
    void setAutocapitalizationType(TextAutocapitalizationType type) {
        setProperty("autocapitalizationType", autocapitalization_, type);
    }
    bool enablesReturnKeyAutomatically() const { return enablesReturnKeyAutomatically_; }
    void setEnablesReturnKeyAutomatically(bool value) { enablesReturnKeyAutomatically_ = value; }
    // Shown on the keyboard's top edge while this field edits.
    const core::Ref<View>& inputAccessoryView() const { return inputAccessoryView_; }
    void setInputAccessoryView(core::Ref<View> view);

    // ---- side views -----------------------------------------------------------
    TextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
    void setClearButtonMode(TextFieldViewMode mode);
    // Whether the clear button shows now (mode, editing, non-empty text).
    bool isClearButtonVisible() const;
    // The clear button's rectangle in the bounds (empty when hidden).
    gfx::Rect clearButtonRect() const;
    const core::Ref<View>& leftView() const { return leftView_; }
    void setLeftView(core::Ref<View> view);
    TextFieldViewMode leftViewMode() const { return leftViewMode_; }
    void setLeftViewMode(TextFieldViewMode mode);
    // Where the text is drawn, in the bounds.
    gfx::Rect textRect() const;

    // ---- delegate and editing -------------------------------------------------
    // Held weakly.
    void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
    bool isEditing() const { return editing_.isEditing(); }
    // The whole text while it is selected (Ctrl+A), else the caret at its end.
    TextRange selectedRange() const { return editing_.selectedRange(text_); }

    // The clear button's press: asks shouldClear, then empties the text
    // (editing-changed sent). Answers whether the text was cleared.
    bool clear();
    // Replaces `range` with `replacement` as typing does (the delegate asked
    // first). Answers whether the change was made.
    bool replaceCharactersInRange(TextRange range, const std::string& replacement);

    // ---- responder ------------------------------------------------------------
    bool canBecomeFirstResponder() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void didLoseFirstResponder() override;
    bool insertText(std::string_view text) override;
    bool deleteBackward() override;
    bool pressEditingKey(EditingKey key) override;
    bool isTextInput() const override { return true; }
    bool canBecomeFocused() const override { return canBecomeFirstResponder() && isShownInWindow(); }
    // Pressed: its editing begins (or its delegate does what it does instead).
    bool activateFromKeyboard() override {
        becomeFirstResponder();
        return true;
    }

    void touchesEnded(const std::vector<TouchPtr>& touches, const Event& event) override;
    void layoutSubviews() override;
    void draw(gfx::Canvas& canvas, const gfx::Rect& rect) override;
    void describeForDump(core::Dictionary& out) const override;
    void describeAccessibility(AccessibilityNode& node) const override;

protected:
    // The text as drawn: bullets for secure entry.
    std::string displayedText() const;
    void pressReturn();

private:
    bool showsInMode(TextFieldViewMode mode) const;
    void endEditingState();

    std::string text_;
    std::string placeholder_;
    gfx::Color placeholderColor_{0.7, 0.7, 0.7, 1};
    gfx::FontPtr font_;
    gfx::Color textColor_ = gfx::Color::black();
    gfx::TextAlignment alignment_ = gfx::TextAlignment::Left;
    TextBorderStyle borderStyle_ = TextBorderStyle::None;
    bool clearsOnBeginEditing_ = false;
    bool secure_ = false;
    KeyboardType keyboardType_ = KeyboardType::Default;
    ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
    KeyboardAppearance keyboardAppearance_ = KeyboardAppearance::Default;
    TextAutocorrectionType autocorrection_ = TextAutocorrectionType::Default;
    TextAutocapitalizationType autocapitalization_ = TextAutocapitalizationType::Sentences;
    bool enablesReturnKeyAutomatically_ = false;
    core::Ref<View> inputAccessoryView_;
    TextFieldViewMode clearButtonMode_ = TextFieldViewMode::Never;
    core::Ref<View> leftView_;
    TextFieldViewMode leftViewMode_ = TextFieldViewMode::Never;
    std::weak_ptr<TextFieldDelegate> delegate_;
    TextEditing editing_{*this};
};

}  // namespace ui
