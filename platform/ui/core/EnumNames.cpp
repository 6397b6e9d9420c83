/*
 * Keeps the name tables of several toolkit enumerations as function-local statics and turns text
 * into their values. parseEnum splits text on blanks and "|", reads each token as a decimal number
 * or a table name, and or-s the results together. enumValue applies parseEnum to a core::Value and
 * falls back to 0.
 */
#include "platform/ui/core/EnumNames.h"

#include <cctype>
#include <cstdlib>
#include <string>

#include "platform/gfx/Font.h"
#include "platform/ui/core/View.h"

namespace ui {

// Each short form maps to the same bit as its long name, so "width height" and
// "flexibleWidth|flexibleHeight" parse to the same mask.
const EnumNames& autoresizingNames() {
    // A function-local static is built once, on the first call, and the same object is handed out
    // from then on.
    static const EnumNames names = {
        {"none", AutoresizingNone},
        {"flexibleLeftMargin", AutoresizingFlexibleLeftMargin},
        {"flexibleWidth", AutoresizingFlexibleWidth},
        {"flexibleRightMargin", AutoresizingFlexibleRightMargin},
        {"flexibleTopMargin", AutoresizingFlexibleTopMargin},
        {"flexibleHeight", AutoresizingFlexibleHeight},
        {"flexibleBottomMargin", AutoresizingFlexibleBottomMargin},
        // Short forms for hand-written files.
        {"width", AutoresizingFlexibleWidth},
        {"height", AutoresizingFlexibleHeight},
        {"leftMargin", AutoresizingFlexibleLeftMargin},
        {"rightMargin", AutoresizingFlexibleRightMargin},
        {"topMargin", AutoresizingFlexibleTopMargin},
        {"bottomMargin", AutoresizingFlexibleBottomMargin},
    };
    return names;
}

const EnumNames& contentModeNames() {
    static const EnumNames names = {
        {"scaleToFill", static_cast<long>(ContentMode::ScaleToFill)},
        {"scaleAspectFit", static_cast<long>(ContentMode::ScaleAspectFit)},
        {"scaleAspectFill", static_cast<long>(ContentMode::ScaleAspectFill)},
        {"redraw", static_cast<long>(ContentMode::Redraw)},
        {"center", static_cast<long>(ContentMode::Center)},
        {"top", static_cast<long>(ContentMode::Top)},
        {"bottom", static_cast<long>(ContentMode::Bottom)},
        {"left", static_cast<long>(ContentMode::Left)},
        {"right", static_cast<long>(ContentMode::Right)},
        {"topLeft", static_cast<long>(ContentMode::TopLeft)},
        {"topRight", static_cast<long>(ContentMode::TopRight)},
        {"bottomLeft", static_cast<long>(ContentMode::BottomLeft)},
        {"bottomRight", static_cast<long>(ContentMode::BottomRight)},
    };
    return names;
}

const EnumNames& textAlignmentNames() {
    static const EnumNames names = {
        {"left", static_cast<long>(gfx::TextAlignment::Left)},
        {"center", static_cast<long>(gfx::TextAlignment::Center)},
        {"right", static_cast<long>(gfx::TextAlignment::Right)},
        {"justified", static_cast<long>(gfx::TextAlignment::Justified)},
    };
    return names;
}

const EnumNames& lineBreakModeNames() {
    static const EnumNames names = {
        {"wordWrap", static_cast<long>(gfx::LineBreakMode::WordWrap)},
        {"characterWrap", static_cast<long>(gfx::LineBreakMode::CharacterWrap)},
        {"clip", static_cast<long>(gfx::LineBreakMode::Clip)},
        {"truncateHead", static_cast<long>(gfx::LineBreakMode::TruncateHead)},
        {"truncateTail", static_cast<long>(gfx::LineBreakMode::TruncateTail)},
        {"truncateMiddle", static_cast<long>(gfx::LineBreakMode::TruncateMiddle)},
    };
    return names;
}

// Each loop turn first skips separators, then takes the next run of non-separator characters as
// one token. For "flexibleWidth | height", the tokens are "flexibleWidth" and "height", and their
// values are or-ed.
std::optional<long> parseEnum(std::string_view text, const EnumNames& names) {
    long value = 0;
    bool any = false;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (std::isspace(static_cast<unsigned char>(text[i])) || text[i] == '|')) ++i;
        std::size_t start = i;
        while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])) && text[i] != '|') ++i;
        // An empty token can only happen when the separators ran to the end of the text.
        if (start == i) break;
        std::string_view word = text.substr(start, i - start);
        any = true;
        // A token that starts with a digit or "-" is read as a base-10 number, and it is never
        // looked up as a name.
        if (std::isdigit(static_cast<unsigned char>(word[0])) || word[0] == '-') {
            // strtol needs a terminated string, and a string_view slice has no terminator, so the
            // token is copied first.
            std::string copy(word);
            char* end = nullptr;
            long number = std::strtol(copy.c_str(), &end, 10);
            // The whole token must be consumed. "12x" fails, and so does a lone "-", where strtol
            // reads nothing. A number outside long's range comes back clamped by strtol and is
            // still accepted.
            if (end == copy.c_str() || *end != '\0') return std::nullopt;
            value |= number;
            continue;
        }
        bool found = false;
        // A linear search that stops at the first entry with an equal name.
        for (const auto& [name, v] : names) {
            if (name == word) {
                value |= v;
                found = true;
                break;
            }
        }
        // One unknown name rejects the whole text, even when other tokens matched.
        if (!found) return std::nullopt;
    }
    // Empty text, or text of separators only such as " | ", yields nullopt rather than 0.
    if (!any) return std::nullopt;
    return value;
}

// When the text cannot be read, the result is 0, the same as a text that really means 0. Values
// that are neither numbers nor strings also give 0.
long enumValue(const core::Value& value, const EnumNames& names) {
    if (value.isNumber()) return static_cast<long>(value.integerValue());
    if (value.isString()) return parseEnum(value.string(), names).value_or(0);
    return 0;
}

}  // namespace ui
