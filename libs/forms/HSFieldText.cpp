/*
 * Trims white space at both ends of a text for the fields.
 */
#include "libs/forms/HSFieldText.h"

#include <cctype>

std::string hsTrimmed(std::string_view text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return std::string(text.substr(begin, end - begin));
}
