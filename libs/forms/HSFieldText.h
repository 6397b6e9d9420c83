#pragma once
// Text helpers shared by the fields.

#include <string>
#include <string_view>

// The text without white space at either end.
std::string hsTrimmed(std::string_view text);
