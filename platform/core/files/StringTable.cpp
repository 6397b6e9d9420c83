/*
 * Parses .strings text into a key-to-value map with a small cursor-based Reader. parse hands the
 * table's map to Reader::read, which reads entries made of a quoted key, '=', a quoted value and
 * ';', skipping white space and comments between tokens. Each entry is inserted as soon as its ';'
 * is read. The first fault stops reading with earlier entries kept, and the line counter, advanced
 * only through next(), places the error message.
 */
#include "platform/core/files/StringTable.h"

#include <cstdint>
#include <optional>

namespace core {

namespace {

// Uses one to four bytes depending on the range; U+00E0 becomes 0xC3 0xA0. Callers never pass more
// than U+10FFFF, the largest value a surrogate pair gives.
void appendUTF8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// A small hand-written reader: the format is tiny, and a fault must leave
// the entries read so far in place, which a generic parser would not.
class Reader {
public:
    // pos_ starts past the mark, while line_ stays 1.
    explicit Reader(std::string_view text) : text_(text) {
        if (text_.substr(0, 3) == "\xEF\xBB\xBF")  // a UTF-8 byte-order mark
            pos_ = 3;
    }

    // Reads entries into `entries` until the end or the first fault.
    template <class Map>
    bool read(Map& entries) {
        // skipBlanks comes first so white space or comments after the last ';' end the text
        // cleanly.
        for (;;) {
            if (!skipBlanks()) return false;
            if (pos_ == text_.size()) return true;
            std::string key, value;
            if (!expect('"', "expected a quoted key") || !readQuoted(key) || !skipBlanks() ||
                !expect('=', "expected '=' after the key") || !skipBlanks() ||
                !expect('"', "expected a quoted value") || !readQuoted(value) || !skipBlanks() ||
                !expect(';', "expected ';' after the value"))
                return false;
            // insert_or_assign, not insert, is what lets the later entry for a key win.
            entries.insert_or_assign(std::move(key), std::move(value));
        }
    }

    const std::string& error() const { return error_; }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    int line_ = 1;
    std::string error_;

    // Always returns false, so a fault can end a short-circuit chain of || or be returned
    // directly.
    bool fail(std::string_view message) {
        error_ = "line " + std::to_string(line_) + ": " + std::string(message);
        return false;
    }

    char next() {
        char c = text_[pos_++];
        if (c == '\n') ++line_;
        return c;
    }

    bool expect(char c, std::string_view message) {
        if (pos_ == text_.size() || text_[pos_] != c) return fail(message);
        next();
        return true;
    }

    // Skips white space and comments; false on an unterminated comment.
    bool skipBlanks() {
        while (pos_ < text_.size()) {
            char c = text_[pos_];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
                next();
            } else if (text_.substr(pos_, 2) == "/*") {
                int startLine = line_;
                std::size_t end = text_.find("*/", pos_ + 2);
                if (end == std::string_view::npos) {
                    line_ = startLine;
                    return fail("unterminated comment");
                }
                while (pos_ < end + 2) next();
            } else if (text_.substr(pos_, 2) == "//") {
                while (pos_ < text_.size() && text_[pos_] != '\n') next();
            } else {
                break;
            }
        }
        return true;
    }

    // Consumes the four digits only on success; "00e0" gives 0xE0. Too few characters, or a
    // non-hex one, leaves pos_ where it was.
    std::optional<std::uint32_t> readHex4() {
        if (text_.size() - pos_ < 4) return std::nullopt;
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            char c = text_[pos_ + i];
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= static_cast<std::uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= static_cast<std::uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v |= static_cast<std::uint32_t>(c - 'A' + 10);
            else
                return std::nullopt;
        }
        pos_ += 4;
        return v;
    }

    // Reads the rest of a quoted string (the opening quote is consumed).
    bool readQuoted(std::string& out) {
        // Kept so an unterminated string is reported at its opening line, not at the line next()
        // reached at the end of the text.
        int startLine = line_;
        while (pos_ < text_.size()) {
            char c = next();
            if (c == '"') return true;
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash as the very last character makes an unterminated string.
            if (pos_ == text_.size()) break;
            char e = next();
            switch (e) {
                case 'n':
                    out += '\n';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 'u':
                case 'U': {
                    std::optional<std::uint32_t> unit = readHex4();
                    if (!unit) return fail("invalid \\u escape");
                    std::uint32_t code = *unit;
                    if (code >= 0xDC00 && code <= 0xDFFF) return fail("invalid \\u escape: a lone low surrogate");
                    if (code >= 0xD800 && code <= 0xDBFF) {
                        std::optional<std::uint32_t> low;
                        if (text_.substr(pos_, 2) == "\\u" || text_.substr(pos_, 2) == "\\U") {
                            pos_ += 2;
                            low = readHex4();
                        }
                        if (!low || *low < 0xDC00 || *low > 0xDFFF)
                            return fail("invalid \\u escape: a high surrogate without its low half");
                        code = 0x10000 + ((code - 0xD800) << 10) + (*low - 0xDC00);
                    }
                    appendUTF8(out, code);
                    break;
                }
                default:
                    out += e;
                    break;  // \" \\ and any other character stand for themselves
            }
        }
        line_ = startLine;
        return fail("unterminated string");
    }
};

}  // namespace

// On success the string is cleared, so a reused one keeps no older message.
StringTable StringTable::parse(std::string_view text, std::string* error) {
    StringTable table;
    Reader reader(text);
    bool ok = reader.read(table.entries_);
    if (error) *error = ok ? std::string() : reader.error();
    return table;
}

// The transparent Hash with std::equal_to<> looks up the string_view without building a
// std::string. The returned pointer lives as long as the table is unchanged.
const std::string* StringTable::find(std::string_view key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second;
}

}  // namespace core
