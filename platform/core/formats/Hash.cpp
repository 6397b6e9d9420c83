#include "platform/core/formats/Hash.h"

#include <openssl/evp.h>
#include <uuid/uuid.h>

#include "platform/core/diagnostics/Assert.h"

namespace core {

std::string sha1Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // EVP_Digest only fails when the library cannot allocate its context; a
    // wrong digest would silently name cache files wrongly, so stop instead.
    int ok = EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha1(), nullptr);
    CORE_ASSERT(ok == 1 && length == 20, "SHA-1 digest failed");
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out(length * 2, '\0');
    for (unsigned int i = 0; i < length; ++i) {
        out[2 * i] = kHex[digest[i] >> 4];
        out[2 * i + 1] = kHex[digest[i] & 0x0f];
    }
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
