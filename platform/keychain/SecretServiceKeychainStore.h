#pragma once
// keychain::SecretServiceKeychainStore: the items in the desktop's Secret
// Service (through libsecret), under the schema
// "org.kestrelradio.GenericPassword" with the attributes "service" and
// "account". The Secret Service's default collection is unlocked with the
// user's session, which is the "after first unlock" accessibility the items
// ask for. A service whose default collection is missing or locked (a
// session without a login keyring) answers lookups with nothing and refuses
// new items; Keychain then keeps them in the file store.

#include <optional>
#include <string>

#include "platform/keychain/KeychainStore.h"

namespace keychain {

class SecretServiceKeychainStore final : public KeychainStore {
public:
    // Whether a Secret Service answers (or can be started) on the session
    // bus. Asked of the bus at each call; Keychain keeps the answer.
    static bool isAvailable();
    // Why the service cannot keep new items ("its default collection is
    // locked", ...), or nothing when it can: its default collection exists
    // and is unlocked. Asked of the service at each call, without prompting.
    static std::optional<std::string> reasonItCannotStore();
    // The service's own words for the last call of this thread that it
    // refused or failed (for the log; never a secret).
    static std::string lastFailure();
    // Drops the process's connection to the service, so that the next call
    // reaches the service on the session bus as it is then.
    static void disconnect();

    Status copyMatching(const Query& query, Data* data) override;
    Status add(const Query& query, const Data& data, Accessibility accessibility) override;
    Status update(const Query& query, const Data& data) override;
    Status remove(const Query& query) override;
};

}  // namespace keychain
