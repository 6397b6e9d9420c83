/*
 * Carries out the text view whose declaration sits in TextView.h: its setters, its editing
 * transitions, its change path and its registration for interface files. Beginning, resigning and
 * ending editing each hand closures to the shared `editing_` helper: one asks the weakly held
 * delegate, one calls the base View responder method, and one tells the delegate and posts a
 * notification. A missing delegate counts as a yes. Typing, Backspace and editing keys each pass
 * their edit to replaceCharactersInRange through a callback, so every edit gets the same editable
 * check and delegate veto. An accepted edit then sends the same didChange and change notification.
 */
#include "platform/ui/text/TextView.h"

#include "platform/ui/core/Accessibility.h"

#include "platform/core/objects/NotificationCenter.h"
#include "platform/ui/nib/Nib.h"
#include "platform/ui/core/ValueConversions.h"
#include "platform/ui/core/Window.h"

namespace ui {

// Observers match these exact strings, and each post passes the view as the object.
const char* const TextViewTextDidBeginEditingNotification = "UITextViewTextDidBeginEditingNotification";
const char* const TextViewTextDidEndEditingNotification = "UITextViewTextDidEndEditingNotification";
const char* const TextViewTextDidChangeNotification = "UITextViewTextDidChangeNotification";

TextView::TextView() : TextView(gfx::Rect{}) {}

// The 12-point system font is the default, and setFont falls back to it when given null.
TextView::TextView(const gfx::Rect& frame) : View(frame), font_(gfx::Font::systemFont(12)) {
    setBackgroundColor(gfx::Color::white());
}

void TextView::setText(std::string text) {
    // Equal text is a no-op, so no property change is reported and an existing selection survives.
    if (text == text_) return;
    editing_.dropSelection();
    setProperty("text", text_, std::move(text));
    setNeedsDisplay();
}

void TextView::setFont(gfx::FontPtr font) {
    // A null font is replaced because draw dereferences `font_` unconditionally.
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
    TextEditing::BeginSteps steps;
    steps.shouldBegin = [this] {
        auto delegate = delegate_.lock();
        return !delegate || delegate->shouldBeginEditing(*this);
    };
    // This calls the base View method by name, because an unqualified call would re-enter this
    // override.
    steps.becomeFirstResponder = [this] { return View::becomeFirstResponder(); };
    steps.didBegin = [this] {
        if (auto delegate = delegate_.lock()) delegate->didBeginEditing(*this);
        core::NotificationCenter::defaultCenter().post(TextViewTextDidBeginEditingNotification, this);
    };
    return editing_.begin(inputAccessoryView_, steps);
}

bool TextView::resignFirstResponder() {
    return editing_.resign(
        [this] {
            auto delegate = delegate_.lock();
            return !delegate || delegate->shouldEndEditing(*this);
        },
        [this] { return View::resignFirstResponder(); });
}

void TextView::didLoseFirstResponder() {
    // Runs once the responder is lost, however that happened, so the didEnd call and the end
    // notification follow a forced end as well.
    editing_.end([this] {
        if (auto delegate = delegate_.lock()) delegate->didEndEditing(*this);
        core::NotificationCenter::defaultCenter().post(TextViewTextDidEndEditingNotification, this);
    });
}

bool TextView::replaceCharactersInRange(TextRange range, const std::string& replacement) {
    // Refuses even direct calls from code while the view is not editable.
    if (!editable_) return false;
    // Holds a strong reference so the view outlives this call while the delegate and notification
    // observers run.
    auto keep = ref();
    bool changed = TextEditing::replace(
        text_, range, replacement,
        [&](TextRange clamped) {
            // The delegate sees the range after TextEditing clamps it, together with the
            // replacement. A refusal leaves `text_` untouched.
            auto delegate = delegate_.lock();
            return !delegate || delegate->shouldChangeTextInRange(*this, clamped, replacement);
        },
        [this](std::string text) { setText(std::move(text)); });
    if (!changed) return false;
    if (auto delegate = delegate_.lock()) delegate->didChange(*this);
    core::NotificationCenter::defaultCenter().post(TextViewTextDidChangeNotification, this);
    return true;
}

bool TextView::insertText(std::string_view text) {
    // Typed text takes the full replaceCharactersInRange path, so a non-editable view or a
    // delegate "no" stops it.
    return editing_.type(text_, text,
                         [this](TextRange range, std::string typed) { replaceCharactersInRange(range, typed); });
}

bool TextView::deleteBackward() {
    // A deletion also goes through replaceCharactersInRange, so the delegate can veto it.
    return editing_.deleteBackward(
        text_, [this](TextRange range, std::string none) { replaceCharactersInRange(range, none); });
}

bool TextView::pressEditingKey(EditingKey key) {
    // Keys that edit, such as Delete over a selection, go through the same vetoed path.
    return editing_.pressKey(key, text_,
                             [this](TextRange range, std::string none) { replaceCharactersInRange(range, none); });
}

void TextView::touchesEnded(const std::vector<TouchPtr>& touches, const Event& event) {
    // Only the first touch counts, and a touch released outside the bounds does not begin editing.
    if (touches.empty() || !editable_) return;
    if (!bounds().contains(touches.front()->locationInView(this))) return;
    // A tap clears a Ctrl+A selection even when the view is already editing.
    editing_.dropSelection();
    becomeFirstResponder();
}

void TextView::draw(gfx::Canvas& canvas, const gfx::Rect& rect) {
    // Empty text draws nothing, not even a selection highlight.
    if (text_.empty()) return;
    gfx::Rect area = bounds().inset(inset_);
    // Text wraps at the inset area's width, so its measured height grows with the line count.
    gfx::Size size = font_->measure(text_, area.width(), gfx::LineBreakMode::WordWrap, 0);
    // The selection's highlight behind the whole text.
    if (editing_.isAllSelected())
        canvas.fillRect(gfx::Rect{area.minX(), area.minY(), area.width(), size.height}.intersection(area),
                        tintColor().value_or(gfx::Color{0, 0.48, 1, 1}).withAlpha(0.3));
    // Text is laid out from the area's top edge, not centred vertically. For example, if the text
    // measures 120 high in an area 84 high, the highlight above is clipped to 84.
    canvas.drawText(text_, {area.minX(), area.minY(), area.width(), size.height}, *font_, textColor_, alignment_,
                    gfx::LineBreakMode::WordWrap, 0);
}

void TextView::describeAccessibility(AccessibilityNode& node) const {
    // An editable view reads as a focusable text field named by its neighbouring label. A
    // read-only one reads as a label named by its own text.
    node.role = isEditable() ? AccessibilityRole::TextField : AccessibilityRole::Label;
    node.name = isEditable() ? accessibilityNeighbourLabel(*this) : text();
    node.value = text();
    if (isEditable()) node.states |= AccessibilityStateFocusable;
}

}  // namespace ui

CORE_DEFINE_CLASS(ui::TextView, ui::View, [](core::ClassBuilder<ui::TextView>& c) {
    using ui::TextView;
    c.property("text", &TextView::text, &TextView::setText);
    c.property("font", &TextView::font, &TextView::setFont);
    c.property("textColor", &TextView::textColor, &TextView::setTextColor);
    c.property("editable", &TextView::isEditable, &TextView::setEditable);
    c.property("textContainerInset", &TextView::textContainerInset, &TextView::setTextContainerInset);
    c.property("editing", &TextView::isEditing);
    c.property("inputAccessoryView", &TextView::inputAccessoryView, &TextView::setInputAccessoryView);
    // Enumerations are stored as ints. Setters take the values through name tables such as
    // "roundedRect" for interface files.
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
            // A delegate object that is not a TextViewDelegate becomes null, which clears the
            // delegate. Because the delegate is held weakly, something else must keep it alive.
            return core::Value(std::dynamic_pointer_cast<core::Object>(static_cast<const TextView&>(o).delegate()));
        },
        [](core::Object& o, const core::Value& v) {
            static_cast<TextView&>(o).setDelegate(
                std::dynamic_pointer_cast<ui::TextViewDelegate>(v.objectAs<core::Object>()));
        });
    // Registers the shared enumeration names before "textView" elements can be read from interface
    // files.
    ui::registerTextInputNames();
    ui::Nib::registerElement("textView", "ui::TextView");
})
