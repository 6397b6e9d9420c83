#include "platform/keychain/Keychain.h"

#include <cstdlib>
#include <string_view>

#include "platform/keychain/FileKeychainStore.h"
#include "platform/keychain/SecretServiceKeychainStore.h"

namespace keychain {

namespace {

// The setting that chooses the store. Read at each call: it is a deployment
// setting, and tests set it before their first keychain call.
constexpr const char* kStoreSetting = "KESTREL_KEYCHAIN";
constexpr std::string_view kFileStoreName = "file";
constexpr std::string_view kSecretServiceStoreName = "secret-service";

bool usesFileStore() {
    const char* setting = std::getenv(kStoreSetting);
    if (setting && kFileStoreName == setting) return true;
    if (setting && kSecretServiceStoreName == setting) return false;
    return !SecretServiceKeychainStore::isAvailable();
}

KeychainStore& currentStore() {
    static FileKeychainStore fileStore;
    static SecretServiceKeychainStore secretServiceStore;
    if (usesFileStore()) return fileStore;
    return secretServiceStore;
}

}  // namespace

Status Keychain::copyMatching(const Query& query, Data* data) { return currentStore().copyMatching(query, data); }

Status Keychain::add(const Query& query, const Data& data, Accessibility accessibility) {
    return currentStore().add(query, data, accessibility);
}

Status Keychain::update(const Query& query, const Data& data) { return currentStore().update(query, data); }

Status Keychain::remove(const Query& query) { return currentStore().remove(query); }

std::string Keychain::storeName() { return std::string(usesFileStore() ? kFileStoreName : kSecretServiceStoreName); }

std::string Keychain::statusDescription(Status status) {
    switch (status) {
        case StatusSuccess:
            return "no error";
        case StatusItemNotFound:
            return "the item could not be found";
        case StatusDuplicateItem:
            return "the item already exists";
        case StatusNotAvailable:
            return "no keychain is available";
        case StatusIO:
            return "the keychain could not be read or written";
        case StatusParam:
            return "a parameter was not valid";
        case StatusDecode:
            return "the keychain's contents could not be read back";
        default:
            return "unknown keychain status " + std::to_string(status);
    }
}

}  // namespace keychain
