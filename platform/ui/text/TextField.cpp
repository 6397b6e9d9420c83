/*
 * A single-line text input control. It owns the text, placeholder, look and side views, and hands
 * responder changes and key handling to a TextEditing member. The lambdas it passes in carry its
 * delegate's questions, its control-event actions and its notifications. Every text change made by
 * editing goes through replaceCharactersInRange, which asks the delegate, applies the change with
 * setText and then reports it. Setting the text directly reports nothing. Layout and drawing share
 * textRect and clearButtonRect, which depend on the border style, the left view, the clear-button
 * mode and the editing state. The class registration exposes the properties by key, with the enum
 * properties read from names in nibs.
 */
#include "platform/ui/text/TextField.h"

#include "platform/ui/core/Accessibility.h"

#include <algorithm>
#include <cmath>

#include "platform/core/objects/NotificationCenter.h"
#include "platform/gfx/Path.h"
#include "platform/ui/nib/Nib.h"
#include "platform/ui/core/ValueConversions.h"
#include "platform/ui/core/Window.h"

namespace ui {

// Posted with the field as the object when editing begins, when it ends and after each reported
// text change.
const char* const TextFieldTextDidBeginEditingNotification = "UITextFieldTextDidBeginEditingNotification";
const char* const TextFieldTextDidEndEditingNotification = "UITextFieldTextDidEndEditingNotification";
const char* const TextFieldTextDidChangeNotification = "UITextFieldTextDidChangeNotification";

namespace {

// The padding inside bordered styles on both sides. It also sets the clear button's distance from
// the right edge.
constexpr double kHorizontalInset = 7;
constexpr double kClearButtonSize = 19;

}  // namespace

// Maps the nib names to the enums' raw values. The nib readers and the enum properties below both
// use these tables.
const EnumNames& textBorderStyleNames() {
    static const EnumNames names{{"none", 0}, {"line", 1}, {"bezel", 2}, {"roundedRect", 3}};
    return names;
}

const EnumNames& textFieldViewModeNames() {
    static const EnumNames names{{"never", 0}, {"whileEditing", 1}, {"unlessEditing", 2}, {"always", 3}};
    return names;
}

// The static local runs the registration block only once, however many times this is called. Each
// reader returns no value for a name missing from its table.
void registerTextInputNames() {
    static const bool registered = [] {
        auto reader = [](const EnumNames& (*names)()) {
            return [names](std::string_view text, const Nib&) -> std::optional<core::Value> {
                auto value = parseEnum(text, names());
                if (!value) return std::nullopt;
                return core::Value(*value);
            };
        };
        Nib::registerValueReader("UITextBorderStyle", reader(textBorderStyleNames));
        Nib::registerValueReader("UITextFieldViewMode", reader(textFieldViewModeNames));
        Nib::registerValueReader("UIKeyboardType", reader(keyboardTypeNames));
        Nib::registerValueReader("UIReturnKeyType", reader(returnKeyTypeNames));
        Nib::registerValueReader("UIKeyboardAppearance", reader(keyboardAppearanceNames));
        Nib::registerValueReader("UITextAutocorrectionType", reader(autocorrectionTypeNames));
        Nib::registerValueReader("UITextAutocapitalizationType", reader(autocapitalizationTypeNames));
        return true;
    }();
    (void)registered;
}

TextField::TextField() : TextField(gfx::Rect{}) {}

TextField::TextField(const gfx::Rect& frame) : Control(frame), font_(gfx::Font::systemFont(17)) {}

// An unchanged text returns early, which keeps the selection. Otherwise the selection is dropped
// before the new text is stored. No delegate, action or notification is involved here.
void TextField::setText(std::string text) {
    if (text == text_) return;
    editing_.dropSelection();
    setProperty("text", text_, std::move(text));
    setNeedsDisplay();
}

void TextField::setPlaceholder(std::string placeholder) {
    setProperty("placeholder", placeholder_, std::move(placeholder));
    setNeedsDisplay();
}

void TextField::setPlaceholderColor(gfx::Color color) {
    setProperty("placeholderColor", placeholderColor_, color);
    setNeedsDisplay();
}

void TextField::setAttributedPlaceholder(std::string placeholder, gfx::Color color) {
    setPlaceholder(std::move(placeholder));
    setPlaceholderColor(color);
}

// A null font falls back to the 17-point system font that the constructor uses, so drawing can
// always dereference font_.
void TextField::setFont(gfx::FontPtr font) {
    if (!font) font = gfx::Font::systemFont(17);
    setProperty("font", font_, std::move(font));
    setNeedsDisplay();
}

void TextField::setTextColor(gfx::Color color) {
    setProperty("textColor", textColor_, color);
    setNeedsDisplay();
}

void TextField::setTextAlignment(gfx::TextAlignment alignment) {
    setProperty("textAlignment", alignment_, alignment);
    setNeedsDisplay();
}

void TextField::setBorderStyle(TextBorderStyle style) {
    setProperty("borderStyle", borderStyle_, style);
    setNeedsDisplay();
}

void TextField::setSecureTextEntry(bool secure) {
    setProperty("secureTextEntry", secure_, secure);
    setNeedsDisplay();
}

void TextField::setInputAccessoryView(core::Ref<View> view) {
    setProperty("inputAccessoryView", inputAccessoryView_, std::move(view));
    // A change while editing shows at once (the keyboard's frames follow).
    if (editing_.isEditing()) Keyboard::shared().beginEditing(*this, inputAccessoryView_);
}

void TextField::setClearButtonMode(TextFieldViewMode mode) {
    setProperty("clearButtonMode", clearButtonMode_, mode);
    setNeedsDisplay();
}

// The old left view leaves the tree at once. The new one is added only by layoutSubviews, and only
// while its mode shows it.
void TextField::setLeftView(core::Ref<View> view) {
    if (leftView_) leftView_->removeFromSuperview();
    setProperty("leftView", leftView_, std::move(view));
    setNeedsLayout();
}

void TextField::setLeftViewMode(TextFieldViewMode mode) {
    setProperty("leftViewMode", leftViewMode_, mode);
    setNeedsLayout();
}

// The editing-dependent modes follow the editing state, which is why begin and end of editing
// request layout and display.
bool TextField::showsInMode(TextFieldViewMode mode) const {
    switch (mode) {
        case TextFieldViewMode::Never:
            return false;
        case TextFieldViewMode::WhileEditing:
            return editing_.isEditing();
        case TextFieldViewMode::UnlessEditing:
            return !editing_.isEditing();
        case TextFieldViewMode::Always:
            return true;
    }
    return false;
}

// Whatever the mode, the clear button never shows while the text is empty.
bool TextField::isClearButtonVisible() const { return !text_.empty() && showsInMode(clearButtonMode_); }

// For bounds 200 by 30: x = 200 - 7 - 19 = 174, y = 15 - 9.5 = 5.5, size 19 by 19. When the button
// is hidden, the result is an empty rect.
gfx::Rect TextField::clearButtonRect() const {
    if (!isClearButtonVisible()) return {};
    gfx::Rect b = bounds();
    return {b.maxX() - kHorizontalInset - kClearButtonSize, b.midY() - kClearButtonSize / 2, kClearButtonSize,
            kClearButtonSize};
}

// A shown left view replaces the left inset rather than adding to it. For bounds 200 by 30, a
// rounded border, a 24-wide left view and a visible clear button: left = 24, right = 174 - 4 =
// 170, width 146.
gfx::Rect TextField::textRect() const {
    gfx::Rect b = bounds();
    double left = b.minX() + (borderStyle_ == TextBorderStyle::None ? 0 : kHorizontalInset);
    double right = b.maxX() - (borderStyle_ == TextBorderStyle::None ? 0 : kHorizontalInset);
    if (leftView_ && showsInMode(leftViewMode_)) left = b.minX() + leftView_->frame().width();
    if (isClearButtonVisible()) right = clearButtonRect().minX() - 4;
    return {left, b.minY(), std::max(0.0, right - left), b.height()};
}

void TextField::layoutSubviews() {
    if (!leftView_) return;
    if (showsInMode(leftViewMode_)) {
        gfx::Rect f = leftView_->frame();
        // The left view keeps its own size, is pinned to x 0 and is centred vertically, floored to
        // a whole point.
        leftView_->setFrame({0, std::floor((bounds().height() - f.height()) / 2), f.width(), f.height()});
        if (leftView_->superview() != this) addSubview(leftView_);
    } else {
        leftView_->removeFromSuperview();
    }
}

// ---- editing -----------------------------------------------------------------

bool TextField::canBecomeFirstResponder() const { return isEnabled(); }

// The begin steps run in this order: the delegate's answer, the base responder, the clearing, then
// the keyboard and didBegin.
bool TextField::becomeFirstResponder() {
    TextEditing::BeginSteps steps;
    steps.shouldBegin = [this] {
        auto delegate = delegate_.lock();
        return !delegate || delegate->shouldBeginEditing(*this);
    };
    steps.becomeFirstResponder = [this] { return Control::becomeFirstResponder(); };
    steps.willShowKeyboard = [this] {
        // Clearing happens through setText, so neither the delegate's shouldChange nor the changed
        // action or notification runs for it.
        if (clearsOnBeginEditing_) setText("");
    };
    steps.didBegin = [this] {
        // A layout pass is needed because the side views and the clear button may depend on
        // editing.
        setNeedsLayout();  // the side views follow the editing
        if (auto delegate = delegate_.lock()) delegate->didBeginEditing(*this);
        sendActionsForControlEvents(ControlEventEditingDidBegin);
        core::NotificationCenter::defaultCenter().post(TextFieldTextDidBeginEditingNotification, this);
    };
    return editing_.begin(inputAccessoryView_, steps);
}

bool TextField::resignFirstResponder() {
    return editing_.resign(
        [this] {
            auto delegate = delegate_.lock();
            return !delegate || delegate->shouldEndEditing(*this);
        },
        [this] { return Control::resignFirstResponder(); });
}

// TextEditing::end ignores this when editing never began, so the delegate and the actions hear of
// an end only after a begin.
void TextField::didLoseFirstResponder() {
    editing_.end([this] {
        setNeedsLayout();
        if (auto delegate = delegate_.lock()) delegate->didEndEditing(*this);
        sendActionsForControlEvents(ControlEventEditingDidEnd);
        core::NotificationCenter::defaultCenter().post(TextFieldTextDidEndEditingNotification, this);
    });
}

// The delegate is asked about the range after clamping, so it never sees a range past the text.
// The held reference keeps the field alive while the delegate and the actions run.
bool TextField::replaceCharactersInRange(TextRange range, const std::string& replacement) {
    auto keep = ref();
    bool changed = TextEditing::replace(
        text_, range, replacement,
        [&](TextRange clamped) {
            auto delegate = delegate_.lock();
            return !delegate || delegate->shouldChangeCharactersInRange(*this, clamped, replacement);
        },
        [this](std::string text) { setText(std::move(text)); });
    // A refused change sends nothing and leaves both the text and the selection as they were.
    if (!changed) return false;
    sendActionsForControlEvents(ControlEventEditingChanged);
    core::NotificationCenter::defaultCenter().post(TextFieldTextDidChangeNotification, this);
    return true;
}

bool TextField::insertText(std::string_view text) {
    // A newline typed while editing is the Return key and never enters the text. Outside editing,
    // type returns false and the key is not taken.
    if (editing_.isEditing() && text == "\n") {
        pressReturn();
        return true;
    }
    return editing_.type(text_, text,
                         [this](TextRange range, std::string typed) { replaceCharactersInRange(range, typed); });
}

bool TextField::deleteBackward() {
    return editing_.deleteBackward(
        text_, [this](TextRange range, std::string none) { replaceCharactersInRange(range, none); });
}

bool TextField::pressEditingKey(EditingKey key) {
    return editing_.pressKey(key, text_,
                             [this](TextRange range, std::string none) { replaceCharactersInRange(range, none); });
}

void TextField::pressReturn() {
    auto keep = ref();
    if (auto delegate = delegate_.lock(); delegate && !delegate->shouldReturn(*this)) return;
    // An editing-did-end-on-exit action closes the keyboard after it ran.
    bool exits = hasActionsForControlEvent(ControlEventEditingDidEndOnExit);
    sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
    if (exits && isFirstResponder()) resignFirstResponder();
}

bool TextField::clear() {
    auto keep = ref();
    if (auto delegate = delegate_.lock(); delegate && !delegate->shouldClear(*this)) return false;
    // A permitted clear of an empty text counts as done but reports no change.
    if (text_.empty()) return true;
    setText("");
    sendActionsForControlEvents(ControlEventEditingChanged);
    core::NotificationCenter::defaultCenter().post(TextFieldTextDidChangeNotification, this);
    return true;
}

void TextField::touchesEnded(const std::vector<TouchPtr>& touches, const Event& event) {
    auto keep = ref();
    Control::touchesEnded(touches, event);
    // The base class handles the touch first. A touch that ends outside the bounds, or on a
    // disabled field, does nothing more.
    if (touches.empty() || !isEnabled()) return;
    gfx::Point p = touches.front()->locationInView(this);
    if (!bounds().contains(p)) return;
    // The clear button's area is a little larger than its picture.
    if (isClearButtonVisible() && clearButtonRect().inset(-6, -6).contains(p)) {
        clear();
        return;
    }
    // A touch in the field puts the caret back at the end.
    editing_.dropSelection();
    becomeFirstResponder();
}

// ---- drawing -----------------------------------------------------------------

std::string TextField::displayedText() const {
    if (!secure_) return text_;
    std::string bullets;
    // The loop adds one bullet per code point, not per byte, so a 2-byte character shows as one
    // bullet.
    for (std::size_t i = characterCount(text_); i > 0; --i) bullets += "\u2022";
    return bullets;
}

void TextField::draw(gfx::Canvas& canvas, const gfx::Rect& rect) {
    gfx::Rect b = bounds();
    switch (borderStyle_) {
        case TextBorderStyle::None:
            break;
        case TextBorderStyle::Line:
            // The half-point inset centres the 1-point stroke on the pixels inside the bounds.
            canvas.strokeRect(b.inset(0.5, 0.5), gfx::Color::black(), 1);
            break;
        case TextBorderStyle::Bezel:
            canvas.strokeRect(b.inset(0.5, 0.5), gfx::Color{0.5, 0.5, 0.5, 1}, 1);
            break;
        case TextBorderStyle::RoundedRect:
            // White unless the field has a background colour of its own,
            // which its layer has drawn already.
            if (!backgroundColor()) canvas.fillRoundedRect(b, 5, gfx::Color::white());
            canvas.strokeRoundedRect(b.inset(0.5, 0.5), 5, gfx::Color{0.8, 0.8, 0.8, 1}, 1);
            break;
    }
    gfx::Rect area = textRect();
    double lineHeight = font_->lineHeight();
    // The single line is centred vertically in the text area and floored. An area 30 high with a
    // 20-high line starts 5 below the top.
    gfx::Rect line{area.minX(), area.minY() + std::floor((area.height() - lineHeight) / 2), area.width(), lineHeight};
    std::string shown = displayedText();
    // The width places both the highlight and the caret. It is 0 for an empty text, so the caret
    // sits at the alignment's start.
    double width = shown.empty() ? 0 : font_->measure(shown, 0, gfx::LineBreakMode::Clip, 1).width;
    double textX = alignment_ == gfx::TextAlignment::Center  ? line.midX() - width / 2
                   : alignment_ == gfx::TextAlignment::Right ? line.maxX() - width
                                                             : line.minX();
    // Without a tint of its own, the field uses a fixed blue for the highlight and the caret.
    gfx::Color tint = tintColor().value_or(gfx::Color{0, 0.48, 1, 1});
    if (editing_.isAllSelected()) {
        // The selection's highlight behind the text, within the text's area.
        gfx::Rect highlight = gfx::Rect{textX, line.minY(), width, lineHeight}.intersection(line);
        canvas.fillRect(highlight, tint.withAlpha(0.3));
    }
    if (shown.empty()) {
        // The placeholder shows only when the displayed text is empty, and it truncates at the
        // tail, while the text itself is clipped.
        if (!placeholder_.empty())
            canvas.drawText(placeholder_, line, *font_, placeholderColor_, alignment_, gfx::LineBreakMode::TruncateTail,
                            1);
    } else {
        canvas.drawText(shown, line, *font_, textColor_, alignment_, gfx::LineBreakMode::Clip, 1);
    }
    if (editing_.isEditing() && !editing_.isAllSelected()) {
        // The caret after the last character.
        canvas.fillRect({std::min(textX + width, line.maxX() - 2), line.minY(), 2, lineHeight}, tint);
    }
    if (isClearButtonVisible()) {
        gfx::Rect button = clearButtonRect();
        canvas.fillRoundedRect(button, kClearButtonSize / 2, gfx::Color{0.7, 0.7, 0.7, 1});
        gfx::Path cross;
        // The inset of 6 on each side of the 19-point button leaves a 7-point square for the
        // cross.
        gfx::Rect x = button.inset(6, 6);
        cross.moveTo({x.minX(), x.minY()});
        cross.lineTo({x.maxX(), x.maxY()});
        cross.moveTo({x.maxX(), x.minY()});
        cross.lineTo({x.minX(), x.maxY()});
        canvas.strokePath(cross, gfx::Color::white(), 1.5);
    }
}

void TextField::describeForDump(core::Dictionary& out) const {
    // A secure field's text never leaves it.
    out.set("text", secure_ ? displayedText() : text_);
    if (!placeholder_.empty()) out.set("placeholder", placeholder_);
    if (editing_.isAllSelected()) out.set("selection", "all");
}

void TextField::describeAccessibility(AccessibilityNode& node) const {
    Control::describeAccessibility(node);
    // The field removes the Selected state from its node whatever the base set.
    node.states &= ~AccessibilityStateSelected;
    node.role = isSecureTextEntry() ? AccessibilityRole::PasswordField : AccessibilityRole::TextField;
    // The name is the placeholder when there is one, or otherwise the neighbouring label.
    node.name = !placeholder().empty() ? placeholder() : accessibilityNeighbourLabel(*this);
    // A password's characters are never told, only how many there are.
    node.value = isSecureTextEntry() ? std::string() : text();
    if (isSecureTextEntry()) {
        // This counts lead bytes the same way characterCount does, so the value has one bullet per
        // code point.
        for (std::size_t i = 0, n = text().size(); i < n; ++i)
            if ((static_cast<unsigned char>(text()[i]) & 0xC0) != 0x80) node.value += "\u2022";
    }
}

}  // namespace ui

namespace {

// Enum properties travel as their int raw values, the same numbers the name tables use.
template <class E>
core::Value enumToValue(E e) {
    return core::Value(static_cast<int>(e));
}

}  // namespace

// The getter turns the enum into an int value. The setter maps a name or number through the given
// table with enumValue and casts the result back to the enum.
#define TEXT_FIELD_ENUM_PROPERTY(key, typeName, Enum, getter, setter, names)                              \
    c.property(                                                                                           \
        key, typeName,                                                                                    \
        [](const core::Object& o) { return enumToValue(static_cast<const ui::TextField&>(o).getter()); }, \
        [](core::Object& o, const core::Value& v) {                                                       \
            static_cast<ui::TextField&>(o).setter(static_cast<Enum>(ui::enumValue(v, names)));            \
        })

// Properties are registered by key for nibs and key-value access. "editing" has only a getter and
// so is read-only.
CORE_DEFINE_CLASS(ui::TextField, ui::Control, [](core::ClassBuilder<ui::TextField>& c) {
    using ui::TextField;
    c.property("text", &TextField::text, &TextField::setText);
    c.property("placeholder", &TextField::placeholder, &TextField::setPlaceholder);
    c.property("placeholderColor", &TextField::placeholderColor, &TextField::setPlaceholderColor);
    c.property("font", &TextField::font, &TextField::setFont);
    c.property("textColor", &TextField::textColor, &TextField::setTextColor);
    c.property("secureTextEntry", &TextField::isSecureTextEntry, &TextField::setSecureTextEntry);
    c.property("clearsOnBeginEditing", &TextField::clearsOnBeginEditing, &TextField::setClearsOnBeginEditing);
    c.property("enablesReturnKeyAutomatically", &TextField::enablesReturnKeyAutomatically,
               &TextField::setEnablesReturnKeyAutomatically);
    c.property("editing", &TextField::isEditing);
    c.property("inputAccessoryView", &TextField::inputAccessoryView, &TextField::setInputAccessoryView);
    c.property("leftView", &TextField::leftView, &TextField::setLeftView);
    TEXT_FIELD_ENUM_PROPERTY("textAlignment", "NSTextAlignment", gfx::TextAlignment, textAlignment, setTextAlignment,
                             ui::textAlignmentNames());
    TEXT_FIELD_ENUM_PROPERTY("borderStyle", "UITextBorderStyle", ui::TextBorderStyle, borderStyle, setBorderStyle,
                             ui::textBorderStyleNames());
    TEXT_FIELD_ENUM_PROPERTY("clearButtonMode", "UITextFieldViewMode", ui::TextFieldViewMode, clearButtonMode,
                             setClearButtonMode, ui::textFieldViewModeNames());
    TEXT_FIELD_ENUM_PROPERTY("leftViewMode", "UITextFieldViewMode", ui::TextFieldViewMode, leftViewMode,
                             setLeftViewMode, ui::textFieldViewModeNames());
    TEXT_FIELD_ENUM_PROPERTY("keyboardType", "UIKeyboardType", ui::KeyboardType, keyboardType, setKeyboardType,
                             ui::keyboardTypeNames());
    TEXT_FIELD_ENUM_PROPERTY("returnKeyType", "UIReturnKeyType", ui::ReturnKeyType, returnKeyType, setReturnKeyType,
                             ui::returnKeyTypeNames());
    TEXT_FIELD_ENUM_PROPERTY("keyboardAppearance", "UIKeyboardAppearance", ui::KeyboardAppearance, keyboardAppearance,
                             setKeyboardAppearance, ui::keyboardAppearanceNames());
    TEXT_FIELD_ENUM_PROPERTY("autocorrectionType", "UITextAutocorrectionType", ui::TextAutocorrectionType,
                             autocorrectionType, setAutocorrectionType, ui::autocorrectionTypeNames());
    TEXT_FIELD_ENUM_PROPERTY("autocapitalizationType", "UITextAutocapitalizationType", ui::TextAutocapitalizationType,
                             autocapitalizationType, setAutocapitalizationType, ui::autocapitalizationTypeNames());
    c.property(
        "delegate", "id",
        [](const core::Object& o) {
            return core::Value(std::dynamic_pointer_cast<core::Object>(static_cast<const TextField&>(o).delegate()));
        },
        [](core::Object& o, const core::Value& v) {
            // The set value is cast to TextFieldDelegate. An object that is not one leaves the
            // field with an empty delegate.
            static_cast<TextField&>(o).setDelegate(
                std::dynamic_pointer_cast<ui::TextFieldDelegate>(v.objectAs<core::Object>()));
        });
    // The readers are registered with the class, so a nib naming a "textField" element can parse
    // these enum names.
    ui::registerTextInputNames();
    ui::Nib::registerElement("textField", "ui::TextField");
})
