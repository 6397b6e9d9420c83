/*
 * Hands the text to core::sha1Hex for the hexadecimal SHA-1 digest that names each cache folder.
 */
#include "libs/remoteimage/RIDigest.h"

#include "platform/core/formats/Hash.h"

std::string ri_sha1(std::string_view text) { return core::sha1Hex(text); }
