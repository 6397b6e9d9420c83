/*
 * Fills a template in one pass. It scans for each '#', writes the value of the longest placeholder
 * that starts there, and copies all other text unchanged. It also reads a whole template file from
 * the kit's bundle, and percent-escapes text one byte at a time.
 */
#include "news/screens/article/BCHTMLTemplate.h"

#include <fstream>
#include <sstream>

#include "news/screens/base/BCBrivoKitBundle.h"

std::string BCFillTemplate(std::string_view text, const BCTemplateValues& values) {
    std::string out;
    out.reserve(text.size() + 256);
    std::size_t i = 0;
    while (i < text.size()) {
        // Text between placeholders is copied in one append. Only a '#' can start a placeholder,
        // so each turn jumps straight to the next one.
        std::size_t hash = text.find('#', i);
        if (hash == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        out.append(text.substr(i, hash - i));
        // The longest placeholder written at this place, if any.
        const std::pair<std::string_view, std::string>* match = nullptr;
        // Every entry is tried at this '#'. When "#LINK_TITLE" and "#LINK_TITLE_ARTICLE" both
        // match, the longer one wins. When lengths are equal, the first entry listed is kept,
        // because only a strictly longer entry replaces a match.
        for (const auto& entry : values) {
            if (text.substr(hash, entry.first.size()) == entry.first &&
                (!match || entry.first.size() > match->first.size()))
                match = &entry;
        }
        if (match) {
            out.append(match->second);
            // The scan resumes after the placeholder, so the value just written is not searched
            // again.
            i = hash + match->first.size();
        } else {
            // A '#' that starts no placeholder is kept, and the scan moves one byte on. For
            // example, "#1 #TITLE" keeps "#1 " and still fills "#TITLE".
            out.push_back('#');
            i = hash + 1;
        }
    }
    return out;
}

std::optional<std::string> BCReadKitTemplate(std::string_view name) {
    auto bundle = brivoKitBundle();
    if (!bundle) return std::nullopt;
    auto path = bundle->pathForResource(name, "");
    if (!path) return std::nullopt;
    std::ifstream file(*path, std::ios::binary);
    if (!file) return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    // Only a read failure (bad) rejects the file. An empty file gives an empty string.
    if (file.bad()) return std::nullopt;
    return text.str();
}

std::string BCPercentEscape(std::string_view text) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '_' || c == '.' || c == '~';
        if (plain) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            // The high nibble is written, then the low one, in upper-case hex. A space (0x20)
            // becomes "%20", and each byte of a multi-byte UTF-8 character is escaped on its own.
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 15]);
        }
    }
    return out;
}
