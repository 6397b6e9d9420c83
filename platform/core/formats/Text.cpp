/*
 * Quotes texts for value descriptions, predicate formats and JSON, and puts texts in capitals with
 * ICU. One check, wellFormedSequence, measures a single UTF-8 sequence. appendQuoted uses it in
 * JSON mode to copy or replace each non-ASCII byte run, and isWellFormedUTF8 runs it over a whole
 * text so that uppercasedText hands ICU only valid UTF-8. quoted and uppercasedValue are thin
 * wrappers around those two.
 */
#include "platform/core/formats/Text.h"

#include <unicode/ucasemap.h>

#include <memory>

namespace core {

namespace {

// The length of the well-formed UTF-8 sequence at `i`, 0 when there is none.
std::size_t wellFormedSequence(const unsigned char* bytes, std::size_t i, std::size_t n) {
    unsigned char c = bytes[i];
    // The lead byte gives the length: 0xc2..0xdf two, 0xe0..0xef three, 0xf0 and up four;
    // 0x80..0xc1 are continuation bytes or overlong two-byte leads, so none.
    std::size_t length = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 ? 2 : 0;
    // Leads above 0xf4 would pass U+10FFFF, and a sequence cut off by the end of the text fails.
    bool ok = length > 0 && c <= 0xf4 && i + length <= n;
    for (std::size_t k = 1; ok && k < length; ++k) ok = (bytes[i + k] & 0xc0) == 0x80;
    if (ok && length == 3) {
        unsigned char c1 = bytes[i + 1];
        // Example: e0 80 80 spells U+0000 in three bytes, and ed a0 80 is the surrogate U+D800;
        // both are refused.
        ok = !(c == 0xe0 && c1 < 0xa0) && !(c == 0xed && c1 >= 0xa0);  // overlong, surrogates
    }
    if (ok && length == 4) {
        unsigned char c1 = bytes[i + 1];
        ok = !(c == 0xf0 && c1 < 0x90) && !(c == 0xf4 && c1 >= 0x90);  // overlong, beyond U+10FFFF
    }
    return ok ? length : 0;
}

bool isWellFormedUTF8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < text.size();) {
        if (bytes[i] < 0x80) {
            ++i;
        } else if (std::size_t length = wellFormedSequence(bytes, i, text.size())) {
            i += length;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

void appendQuoted(std::string& out, std::string_view text, QuoteEscapes escapes) {
    static constexpr char kHex[] = "0123456789abcdef";
    const bool json = escapes == QuoteEscapes::JSON;
    out += '"';
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        unsigned char c = bytes[i];
        // Only JSON mode checks UTF-8; Named mode copies high bytes one at a time through the
        // default case.
        if (c >= 0x80 && json) {
            // Copy a well-formed UTF-8 sequence; replace anything else.
            if (std::size_t length = wellFormedSequence(bytes, i, n)) {
                out.append(text.substr(i, length));
                i += length;
            } else {
                // One U+FFFD per bad byte, then reading resumes at the next byte: "c3 41" gives
                // U+FFFD then "A".
                out += "\xef\xbf\xbd";
                ++i;
            }
            continue;
        }
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\b':
                out += json ? "\\b" : "\b";
                break;
            case '\f':
                out += json ? "\\f" : "\f";
                break;
            default:
                if (c < 0x20 && json) {
                    out += "\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 0x0f];
                } else {
                    out += static_cast<char>(c);
                }
        }
        ++i;
    }
    out += '"';
}

std::string quoted(std::string_view text, QuoteEscapes escapes) {
    std::string out;
    // Room for the quotes and an unescaped text; escapes may still grow the string.
    out.reserve(text.size() + 2);
    appendQuoted(out, text, escapes);
    return out;
}

std::string uppercasedText(std::string_view text) {
    // Invalid UTF-8 is answered unchanged before ICU sees it.
    if (text.empty() || !isWellFormedUTF8(text)) return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    // The root locale: the same capitals whatever the machine's language.
    std::unique_ptr<UCaseMap, decltype(&ucasemap_close)> map(ucasemap_open("", U_FOLD_CASE_DEFAULT, &status),
                                                             &ucasemap_close);
    // If ICU cannot open the case map, the text comes back unchanged rather than failing.
    if (U_FAILURE(status)) return std::string(text);
    auto length = static_cast<int32_t>(text.size());
    // A first guess with room for capitals that take more bytes than their small letters.
    std::string upper(text.size() + text.size() / 2 + 4, '\0');
    int32_t needed = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        status = U_ZERO_ERROR;
        needed = ucasemap_utf8ToUpper(map.get(), upper.data(), static_cast<int32_t>(upper.size()), text.data(), length,
                                      &status);
        // On overflow ICU reports the length it needs, so the second pass gets a buffer of exactly
        // that size; the loop runs at most twice.
        if (status != U_BUFFER_OVERFLOW_ERROR) break;
        upper.assign(static_cast<std::size_t>(needed), '\0');
    }
    if (U_FAILURE(status)) return std::string(text);
    // Trims the buffer down to the bytes ICU wrote.
    upper.resize(static_cast<std::size_t>(needed));
    return upper;
}

Value uppercasedValue(const Value& value) {
    if (!value.isString()) return value;
    return Value(uppercasedText(value.string()));
}

}  // namespace core
