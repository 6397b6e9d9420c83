#pragma once
// keychain::KeychainStore: one place where items are kept. Keychain picks a
// store for each call; the stores themselves never log secrets.

#include "platform/keychain/Keychain.h"

namespace keychain {

class KeychainStore {
public:
    virtual ~KeychainStore() = default;
    virtual Status copyMatching(const Query& query, Data* data) = 0;
    virtual Status add(const Query& query, const Data& data, Accessibility accessibility) = 0;
    virtual Status update(const Query& query, const Data& data) = 0;
    virtual Status remove(const Query& query) = 0;
};

}  // namespace keychain
