/*
 * Shared editing logic for the text inputs, counted in UTF-8 code points. The free functions count
 * characters and splice by character index. TextEditing keeps the editing and all-selected flags
 * for one input. begin, resign and end move the input through the first-responder states and the
 * keyboard, running the caller's steps in a fixed order. type, deleteBackward and pressKey turn
 * keys into a range and a replacement and hand them to the caller's Replace function, which asks
 * the delegate and applies the change.
 */
#include "platform/ui/text/TextEditing.h"

#include <algorithm>

#include "platform/ui/text/Keyboard.h"
#include "platform/ui/core/View.h"

namespace ui {

namespace {

// In UTF-8, a byte of the form 10xxxxxx continues a character, and every other byte starts one, so
// counting non-continuation bytes counts code points.
bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The byte offset of character `index` (the end for an index past it).
std::size_t byteOffset(std::string_view text, std::size_t index) {
    // The loop counts only lead bytes and returns the position of the lead byte of character
    // `index`. For "aéb" (bytes a, two for é, b), index 2 skips é's second byte and returns byte
    // 3.
    std::size_t i = 0;
    for (std::size_t characters = 0; i < text.size(); ++i) {
        if (isContinuation(static_cast<unsigned char>(text[i]))) continue;
        if (characters++ == index) return i;
    }
    return text.size();
}

}  // namespace

// The count covers every byte that is not a continuation byte. An empty text gives 0.
std::size_t characterCount(std::string_view text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return !isContinuation(static_cast<unsigned char>(c)); }));
}

// Both ends are turned from characters into bytes, so a multi-byte character is never split.
// Ranges past the text map to the end of the text, so they append.
std::string replaceCharacters(const std::string& text, TextRange range, std::string_view replacement) {
    std::size_t begin = byteOffset(text, range.location);
    std::size_t end = byteOffset(text, range.location + range.length);
    std::string out = text.substr(0, begin);
    out += replacement;
    // The kept tail starts after the larger of the two offsets, so the tail never overlaps the
    // kept head.
    out += text.substr(std::max(begin, end));
    return out;
}

// Already being first responder counts as success, and the delegate is not asked again. A disabled
// input, or one outside a window, fails before the delegate is asked.
bool TextEditing::begin(const core::Ref<View>& accessoryView, const BeginSteps& steps) {
    if (input_.isFirstResponder()) return true;
    if (!input_.canBecomeFirstResponder() || input_.window() == nullptr) return false;
    // Holds a reference to the input while delegate and responder code runs, since that code may
    // drop the input's last other owner.
    auto keep = input_.ref();
    if (!steps.shouldBegin()) return false;
    Keyboard& keyboard = Keyboard::shared();
    // The keyboard transfer brackets the whole hand-over. endTransfer runs whether or not becoming
    // first responder succeeded.
    keyboard.beginTransfer();
    bool became = steps.becomeFirstResponder();
    if (became) {
        // The input is marked editing before the keyboard and didBegin run, so those callbacks
        // already see isEditing() true.
        editing_ = true;
        if (steps.willShowKeyboard) steps.willShowKeyboard();
        keyboard.beginEditing(input_, accessoryView);
        input_.setNeedsDisplay();
        steps.didBegin();
    }
    keyboard.endTransfer();
    return became;
}

// Without the first responder there is nothing to confirm, so the delegate's shouldEnd is skipped
// and the base resign runs directly.
bool TextEditing::resign(const std::function<bool()>& shouldEnd, const std::function<bool()>& resignFirstResponder) {
    if (!input_.isFirstResponder()) return resignFirstResponder();
    auto keep = input_.ref();
    if (!shouldEnd()) return false;
    return resignFirstResponder();
}

// The editing_ guard lets this run only once per editing session, however often the responder loss
// is reported.
void TextEditing::end(const std::function<void()>& didEnd) {
    if (!editing_) return;
    auto keep = input_.ref();
    // The flags are cleared before the keyboard goes and before didEnd, so the end drops any
    // selection and the callbacks see the input as not editing.
    editing_ = false;
    allSelected_ = false;
    Keyboard::shared().endEditing(input_);
    input_.setNeedsDisplay();
    didEnd();
}

// For a 3-character text, {5, 2} becomes {3, 0} and {1, 10} becomes {1, 2}.
TextRange TextEditing::clampedRange(const std::string& text, TextRange range) {
    std::size_t count = characterCount(text);
    range.location = std::min(range.location, count);
    // count - location cannot underflow, because location was clamped to count on the line above.
    range.length = std::min(range.length, count - range.location);
    return range;
}

bool TextEditing::replace(const std::string& text, TextRange range, const std::string& replacement,
                          const std::function<bool(TextRange)>& shouldChange,
                          const std::function<void(std::string)>& apply) {
    range = clampedRange(text, range);
    if (!shouldChange(range)) return false;  // refused: the text stays as it was
    apply(replaceCharacters(text, range, replacement));
    return true;
}

TextRange TextEditing::selectedRange(const std::string& text) const {
    std::size_t count = characterCount(text);
    // With no selection, the range is the caret at the end. For "ab" that is {2, 0}, so typing "c"
    // gives "abc".
    return allSelected_ ? TextRange{0, count} : TextRange{count, 0};
}

void TextEditing::dropSelection() {
    if (!allSelected_) return;
    allSelected_ = false;
    input_.setNeedsDisplay();
}

bool TextEditing::type(const std::string& text, std::string_view typed, const Replace& replace) {
    if (!editing_) return false;
    // Taken even when the delegate refuses it: the key was this input's.
    // An accepted change drops the selection (the input's text changed).
    replace(selectedRange(text), std::string(typed));
    return true;
}

// For a 3-character text without a selection, this removes {2, 1}. An empty text changes nothing,
// but the key is still taken.
bool TextEditing::deleteBackward(const std::string& text, const Replace& replace) {
    if (!editing_) return false;
    std::size_t count = characterCount(text);
    if (allSelected_) {
        replace({0, count}, "");
    } else if (count > 0) {
        replace({count - 1, 1}, "");
    }
    return true;
}

bool TextEditing::pressKey(EditingKey key, const std::string& text, const Replace& replace) {
    if (!editing_) return false;
    switch (key) {
        case EditingKey::SelectAll:
            // Select-all on an empty text changes nothing, so it draws no highlight and needs no
            // redraw.
            if (!text.empty() && !allSelected_) {
                allSelected_ = true;
                input_.setNeedsDisplay();
            }
            break;
        case EditingKey::DeleteForward:
            // The caret is at the end: without a selection nothing follows it.
            if (allSelected_) replace({0, characterCount(text)}, "");
            break;
        case EditingKey::Left:
        case EditingKey::Right:
        case EditingKey::Up:
        case EditingKey::Down:
        case EditingKey::Home:
        case EditingKey::End:
            dropSelection();
            break;
    }
    return true;
}

}  // namespace ui
