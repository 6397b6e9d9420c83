#pragma once
// keychain::SecretServiceKeychainStore: the items in the desktop's Secret
// Service (through libsecret), under the schema
// "org.kestrelradio.GenericPassword" with the attributes "service" and
// "account". The Secret Service's default collection is unlocked with the
// user's session, which is the "after first unlock" accessibility the items
// ask for.

#include "platform/keychain/KeychainStore.h"

namespace keychain {

class SecretServiceKeychainStore final : public KeychainStore {
public:
    // Whether a Secret Service answers (or can be started) on the session
    // bus. Asked once per process; the answer does not change while it runs.
    static bool isAvailable();

    Status copyMatching(const Query& query, Data* data) override;
    Status add(const Query& query, const Data& data, Accessibility accessibility) override;
    Status update(const Query& query, const Data& data) override;
    Status remove(const Query& query) override;
};

}  // namespace keychain
