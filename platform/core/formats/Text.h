#pragma once
// Texts: the one way to quote a text (value descriptions, predicate formats
// and JSON strings write it alike, each with the escapes its reader knows)
// and the one way to put a text in capitals.

#include <string>
#include <string_view>

#include "platform/core/objects/Value.h"

namespace core {

// What a quoted text escapes beside the quote and the backslash.
enum class QuoteEscapes {
    // Line feed, tab and carriage return by name ("\n", "\t", "\r"); every
    // other byte as it is. Value descriptions and predicate formats, whose
    // parser reads these three back.
    Named,
    // JSON's: "\b", "\f", "\n", "\r", "\t" by name, any other control
    // character as "\u00XX", and ill-formed UTF-8 replaced by U+FFFD, so that
    // the output is always valid JSON.
    JSON,
};

// Appends `text` between double quotes, escaped as `escapes` says.
void appendQuoted(std::string& out, std::string_view text, QuoteEscapes escapes);
std::string quoted(std::string_view text, QuoteEscapes escapes);

// Every letter in capitals, by Unicode's rules and no locale's ("émissions"
// gives "ÉMISSIONS", "straße" "STRASSE"). A text that is not valid UTF-8 is
// answered as it is.
std::string uppercasedText(std::string_view text);
// A text value in capitals (as above); any other value as it is. Fits a
// value transformer's block.
Value uppercasedValue(const Value& value);

}  // namespace core
