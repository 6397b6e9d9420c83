#pragma once
// ui::TextEditing: the editing that the text inputs share (TextField,
// TextView). Each input holds one and calls it from its responder methods;
// what differs between them (their delegates, control actions and
// notifications) comes in as functions.
//
//   - begin: becoming the first responder. The input's delegate may refuse;
//     the keyboard passes from the input that had it in one transfer (no
//     hide and show between two inputs); on success the input is editing,
//     the keyboard comes up with the input's accessory view, and `didBegin`
//     tells the others.
//   - resign: giving the keyboard up, once the delegate allows it.
//   - end: the input lost the first responder (it resigned, or was made to):
//     the keyboard goes and `didEnd` tells the others.
//   - replace: a change of the text in a range, clamped to the text and
//     asked of the delegate first; a refused change leaves the text exactly
//     as it was.
//   - type and deleteBackward: a key at the end of the text, while editing.
//   - selectAll (Ctrl+A): the whole text selected while editing; the next
//     typed text replaces it, Backspace or Delete removes it, and a caret
//     key (an arrow, Home, End), a touch, any change of the text and the
//     end of editing drop the selection (the caret stays at the end).

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/core/objects/Object.h"
#include "platform/ui/core/Responder.h"

namespace ui {

class View;

// A range of a text, in characters (Unicode code points).
struct TextRange {
    std::size_t location = 0;
    std::size_t length = 0;
    bool operator==(const TextRange&) const = default;
};

// The part of `text` (UTF-8) from character `range.location`, `range.length`
// characters long, replaced by `replacement`; the range is clamped to the text.
std::string replaceCharacters(const std::string& text, TextRange range, std::string_view replacement);
// The number of characters (code points) of a UTF-8 text.
std::size_t characterCount(std::string_view text);

class TextEditing {
public:
    explicit TextEditing(View& input) : input_(input) {}
    TextEditing(const TextEditing&) = delete;
    TextEditing& operator=(const TextEditing&) = delete;

    bool isEditing() const { return editing_; }
    // Whether the whole text is selected (Ctrl+A).
    bool isAllSelected() const { return allSelected_; }
    // The selection in `text`: all of it, or the caret at its end (length 0).
    TextRange selectedRange(const std::string& text) const;
    // Drops the selection (the input is drawn again when it had one).
    void dropSelection();

    struct BeginSteps {
        std::function<bool()> shouldBegin;           // the delegate's answer (true without one)
        std::function<bool()> becomeFirstResponder;  // the responder's own (the base class's)
        std::function<void()> willShowKeyboard;      // optional: editing has begun, the keyboard is next
        std::function<void()> didBegin;              // the delegate, actions and notifications
    };
    bool begin(const core::Ref<View>& accessoryView, const BeginSteps& steps);
    bool resign(const std::function<bool()>& shouldEnd, const std::function<bool()>& resignFirstResponder);
    void end(const std::function<void()>& didEnd);

    // `range` clamped to `text` (counted in characters).
    static TextRange clampedRange(const std::string& text, TextRange range);
    // Asks `shouldChange` (the clamped range), then gives `apply` the new
    // text. Answers whether the change was made.
    static bool replace(const std::string& text, TextRange range, const std::string& replacement,
                        const std::function<bool(TextRange)>& shouldChange,
                        const std::function<void(std::string)>& apply);

    using Replace = std::function<void(TextRange range, std::string replacement)>;
    // `typed` appended to `text` (or replacing the selection) through
    // `replace`; false when not editing.
    bool type(const std::string& text, std::string_view typed, const Replace& replace);
    // The selection, else the last character of `text`, removed through
    // `replace`; false when not editing (true with nothing to delete: the
    // key was the input's).
    bool deleteBackward(const std::string& text, const Replace& replace);
    // Ctrl+A selects the whole text (when there is one), Delete removes the
    // selection, a caret key drops it; false when not editing (the key goes
    // on up the chain).
    bool pressKey(EditingKey key, const std::string& text, const Replace& replace);

private:
    View& input_;
    bool editing_ = false;
    bool allSelected_ = false;
};

}  // namespace ui
