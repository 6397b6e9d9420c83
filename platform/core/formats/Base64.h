#pragma once
// Base64 (RFC 4648, standard alphabet, with padding): how data travels inside
// JSON texts.

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/objects/Value.h"

namespace core {

std::string base64Encode(const Data& bytes);
// nullopt when `text` is not padded base64 of the standard alphabet.
std::optional<Data> base64Decode(std::string_view text);

}  // namespace core
