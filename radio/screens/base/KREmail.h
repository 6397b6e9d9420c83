#pragma once
// The e-mail check of the account screens: the whole text must be a plain
// address, name "@" domain with a dot, the last label of 2 to 4 letters.
//
//   kr_validateEmail("ana@example.fr")   // true
//   kr_validateEmail(" ana@example.fr")  // false: text around the address

#include <string_view>

bool kr_validateEmail(std::string_view text);
