#pragma once
// The digest that names the disk cache's folders: the SHA-1 of a text's
// UTF-8 bytes as 40 lowercase hexadecimal digits, two per byte in digest
// order ("abc" gives "a9993e364706816aba3e25717850c26c9cd0d89d").

#include <string>
#include <string_view>

std::string ri_sha1(std::string_view text);
