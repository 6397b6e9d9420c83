#include "radio/screens/base/KREmail.h"

#include <regex>
#include <string>

bool kr_validateEmail(std::string_view text) {
    // The whole text must match (regex_match, not a search).
    static const std::regex pattern("[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}");
    return std::regex_match(std::string(text), pattern);
}
