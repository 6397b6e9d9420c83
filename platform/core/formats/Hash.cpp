#include "platform/core/formats/Hash.h"

#include <glib.h>
#include <uuid/uuid.h>

#include <algorithm>

#include "platform/core/diagnostics/Assert.h"

namespace core {

std::string sha1Hex(std::string_view bytes) {
    // GLib's digest, not a cryptographic library's: the names it gives need
    // no more, and a program that only names cache files with it does not
    // load and start a whole provider of algorithms (about 3 MB resident).
    GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA1);
    CORE_ASSERT(checksum != nullptr, "SHA-1 digest failed");
    // GLib takes a signed length: a text past its range is fed in parts.
    const auto* data = reinterpret_cast<const guchar*>(bytes.data());
    for (std::size_t left = bytes.size(); left > 0;) {
        std::size_t part = std::min<std::size_t>(left, 1u << 30);
        g_checksum_update(checksum, data, static_cast<gssize>(part));
        data += part;
        left -= part;
    }
    std::string out = g_checksum_get_string(checksum);  // lowercase hex
    g_checksum_free(checksum);
    CORE_ASSERT(out.size() == 40, "SHA-1 digest failed");
    return out;
}

std::string sha1Hex(const Data& bytes) {
    return sha1Hex(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string uuidString() {
    uuid_t uuid;
    uuid_generate_random(uuid);
    char text[37];
    uuid_unparse_upper(uuid, text);
    return std::string(text, 36);
}

}  // namespace core
