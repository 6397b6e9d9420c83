/*
 * A multi-line text view that draws its text word-wrapped inside its inset bounds and is edited
 * through the shared keyboard. Becoming first responder asks the delegate, sets editing_, starts
 * keyboard editing and posts the begin notification; losing first responder undoes each of these
 * and posts the end notification. Typing and backspace both go through replaceCharactersInRange,
 * which clamps the range, asks the delegate, sets the text and posts the change notification.
 */
#include "platform/ui/TextView.h"

#include "platform/core/objects/NotificationCenter.h"
#include "platform/ui/Nib.h"
#include "platform/ui/ValueConversions.h"
#include "platform/ui/Window.h"

namespace ui {

// The text view itself is posted as the notification's object.
const char* const TextViewTextDidBeginEditingNotification = "UITextViewTextDidBeginEditingNotification";
const char* const TextViewTextDidEndEditingNotification = "UITextViewTextDidEndEditingNotification";
const char* const TextViewTextDidChangeNotification = "UITextViewTextDidChangeNotification";

TextView::TextView() : TextView(gfx::Rect{}) {}

TextView::TextView(const gfx::Rect& frame) : View(frame), font_(gfx::Font::systemFont(12)) {
    setBackgroundColor(gfx::Color::white());
}

void TextView::setText(std::string text) {
    // Equal text returns early, so no property change is reported and no redraw is queued.
    if (text == text_) return;
    setProperty("text", text_, std::move(text));
    setNeedsDisplay();
}

void TextView::setFont(gfx::FontPtr font) {
    // A null font falls back to the 12-point system font, so font_ is never null and draw can
    // dereference it.
    if (!font) font = gfx::Font::systemFont(12);
    setProperty("font", font_, std::move(font));
    setNeedsDisplay();
}

void TextView::setTextColor(gfx::Color color) {
    setProperty("textColor", textColor_, color);
    setNeedsDisplay();
}

void TextView::setTextAlignment(gfx::TextAlignment alignment) {
    setProperty("textAlignment", alignment_, alignment);
    setNeedsDisplay();
}

void TextView::setEditable(bool editable) {
    setProperty("editable", editable_, editable);
    // A view that stops being editable gives the keyboard up.
    if (!editable && isFirstResponder()) resignFirstResponder();
}

void TextView::setTextContainerInset(gfx::EdgeInsets inset) {
    setProperty("textContainerInset", inset_, inset);
    setNeedsDisplay();
}

bool TextView::becomeFirstResponder() {
    // Being first responder already counts as success, without asking the delegate or posting a
    // second begin notification.
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder() || window() == nullptr) return false;
    // Holds a strong reference so the view outlives delegate callbacks or observers that drop
    // their last reference to it.
    auto keep = ref();
    // The delegate is asked before beginTransfer, so a refusal returns without touching the
    // keyboard.
    if (auto delegate = delegate_.lock(); delegate && !delegate->shouldBeginEditing(*this)) return false;
    Keyboard& keyboard = Keyboard::shared();
    keyboard.beginTransfer();
    bool became = View::becomeFirstResponder();
    if (became) {
        // editing_ is set before the delegate and observers run, so they see isEditing() true, and
        // insertText and deleteBackward accept input from here on.
        editing_ = true;
        keyboard.beginEditing(*this, inputAccessoryView_);
        setNeedsDisplay();
        if (auto delegate = delegate_.lock()) delegate->didBeginEditing(*this);
        core::NotificationCenter::defaultCenter().post(TextViewTextDidBeginEditingNotification, this);
    }
    keyboard.endTransfer();
    return became;
}

bool TextView::resignFirstResponder() {
    if (!isFirstResponder()) return View::resignFirstResponder();
    auto keep = ref();
    if (auto delegate = delegate_.lock(); delegate && !delegate->shouldEndEditing(*this)) return false;
    return View::resignFirstResponder();
}

void TextView::didLoseFirstResponder() {
    // Returns unless editing began here, so no end notification is posted for a view that never
    // edited.
    if (!editing_) return;
    auto keep = ref();
    editing_ = false;
    Keyboard::shared().endEditing(*this);
    setNeedsDisplay();
    if (auto delegate = delegate_.lock()) delegate->didEndEditing(*this);
    core::NotificationCenter::defaultCenter().post(TextViewTextDidEndEditingNotification, this);
}

bool TextView::replaceCharactersInRange(TextRange range, const std::string& replacement) {
    if (!editable_) return false;
    auto keep = ref();
    std::size_t count = characterCount(text_);
    // Clamps the range to the text, counted in characters: with 5 characters, {7, 3} becomes {5,
    // 0}, which appends, and {3, 10} becomes {3, 2}. The delegate sees the clamped range.
    range.location = std::min(range.location, count);
    range.length = std::min(range.length, count - range.location);
    if (auto delegate = delegate_.lock(); delegate && !delegate->shouldChangeTextInRange(*this, range, replacement))
        return false;  // refused: the text stays as it was
    setText(replaceCharacters(text_, range, replacement));
    if (auto delegate = delegate_.lock()) delegate->didChange(*this);
    core::NotificationCenter::defaultCenter().post(TextViewTextDidChangeNotification, this);
    return true;
}

bool TextView::insertText(std::string_view text) {
    if (!editing_) return false;
    // Typing always appends at the end of the text. The call reports true while editing even when
    // the edit is refused.
    replaceCharactersInRange({characterCount(text_), 0}, std::string(text));
    return true;
}

bool TextView::deleteBackward() {
    if (!editing_) return false;
    std::size_t count = characterCount(text_);
    // Removes the last character. On empty text nothing changes, but the call still reports true.
    if (count > 0) replaceCharactersInRange({count - 1, 1}, "");
    return true;
}

void TextView::touchesEnded(const std::vector<TouchPtr>& touches, const Event& event) {
    // Only the first touch counts, and only an editable view starts editing when a tap ends inside
    // its bounds.
    if (touches.empty() || !editable_) return;
    if (bounds().contains(touches.front()->locationInView(this))) becomeFirstResponder();
}

void TextView::draw(gfx::Canvas& canvas, const gfx::Rect& rect) {
    if (text_.empty()) return;
    gfx::Rect area = bounds().inset(inset_);
    // Measures the word-wrapped height at the inset width, so the text rect starts at the inset
    // corner and is exactly as tall as the text.
    gfx::Size size = font_->measure(text_, area.width(), gfx::LineBreakMode::WordWrap, 0);
    canvas.drawText(text_, {area.minX(), area.minY(), area.width(), size.height}, *font_, textColor_, alignment_,
                    gfx::LineBreakMode::WordWrap, 0);
}

}  // namespace ui

// Enum properties travel as ints and are read back through name tables. The delegate is cast, so
// an object that is not a TextViewDelegate sets a null delegate. Nib files name this class with
// the "textView" element.
CORE_DEFINE_CLASS(ui::TextView, ui::View, [](core::ClassBuilder<ui::TextView>& c) {
    using ui::TextView;
    c.property("text", &TextView::text, &TextView::setText);
    c.property("font", &TextView::font, &TextView::setFont);
    c.property("textColor", &TextView::textColor, &TextView::setTextColor);
    c.property("editable", &TextView::isEditable, &TextView::setEditable);
    c.property("textContainerInset", &TextView::textContainerInset, &TextView::setTextContainerInset);
    c.property("editing", &TextView::isEditing);
    c.property("inputAccessoryView", &TextView::inputAccessoryView, &TextView::setInputAccessoryView);
    c.property(
        "textAlignment", "NSTextAlignment",
        [](const core::Object& o) {
            return core::Value(static_cast<int>(static_cast<const TextView&>(o).textAlignment()));
        },
        [](core::Object& o, const core::Value& v) {
            static_cast<TextView&>(o).setTextAlignment(
                static_cast<gfx::TextAlignment>(ui::enumValue(v, ui::textAlignmentNames())));
        });
    c.property(
        "keyboardAppearance", "UIKeyboardAppearance",
        [](const core::Object& o) {
            return core::Value(static_cast<int>(static_cast<const TextView&>(o).keyboardAppearance()));
        },
        [](core::Object& o, const core::Value& v) {
            static_cast<TextView&>(o).setKeyboardAppearance(
                static_cast<ui::KeyboardAppearance>(ui::enumValue(v, ui::keyboardAppearanceNames())));
        });
    c.property(
        "returnKeyType", "UIReturnKeyType",
        [](const core::Object& o) {
            return core::Value(static_cast<int>(static_cast<const TextView&>(o).returnKeyType()));
        },
        [](core::Object& o, const core::Value& v) {
            static_cast<TextView&>(o).setReturnKeyType(
                static_cast<ui::ReturnKeyType>(ui::enumValue(v, ui::returnKeyTypeNames())));
        });
    c.property(
        "delegate", "id",
        [](const core::Object& o) {
            return core::Value(std::dynamic_pointer_cast<core::Object>(static_cast<const TextView&>(o).delegate()));
        },
        [](core::Object& o, const core::Value& v) {
            static_cast<TextView&>(o).setDelegate(
                std::dynamic_pointer_cast<ui::TextViewDelegate>(v.objectAs<core::Object>()));
        });
    ui::registerTextInputNames();
    ui::Nib::registerElement("textView", "ui::TextView");
})
