#pragma once
// Digests and identifiers: the SHA-1 of a text or of bytes as lowercase hex
// (the image caches name their files with it) and fresh UUID strings (the
// identifiers of objects created on the device).

#include <string>
#include <string_view>

#include "platform/core/objects/Value.h"

namespace core {

// 40 lowercase hexadecimal digits.
std::string sha1Hex(std::string_view bytes);
std::string sha1Hex(const Data& bytes);

// A new random (version 4) UUID: 36 characters, upper case, such as
// "1B4E28BA-2FA1-41D2-883F-0016D3CCA427".
std::string uuidString();

}  // namespace core
