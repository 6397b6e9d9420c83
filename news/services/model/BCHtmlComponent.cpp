/*
 * Escapes text for HTML by copying it one byte at a time and replacing & < > " ' with character
 * references. Every other byte, including each byte of a multi-byte UTF-8 character, passes
 * through unchanged.
 */
#include "news/services/model/BCHtmlComponent.h"

std::string BCEscapeHTML(std::string_view text) {
    std::string escaped;
    // Reserving the input size avoids repeated growth when the text needs few or no references.
    escaped.reserve(text.size());
    for (char ch : text) {
        switch (ch) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&#39;";
                break;
            default:
                escaped += ch;
        }
    }
    return escaped;
}
