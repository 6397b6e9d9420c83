#pragma once
// keychain::FileKeychainStore: the items in one file, for machines without a
// Secret Service. The file has mode 0600 and lives in a directory of mode
// 0700 ("$XDG_DATA_HOME/<application folder>/keychain/items", see core::Paths), so only the user can
// read it. Every change rewrites the whole file through a temporary file and
// a rename, under an advisory lock, so a crash or a second process never
// leaves half an item behind.

#include <string>

#include "platform/keychain/KeychainStore.h"

namespace keychain {

class FileKeychainStore final : public KeychainStore {
public:
    // The directory that holds the file; read from the environment at each
    // call, so that a test that moves its home gets a new store.
    static std::string directoryPath();

    Status copyMatching(const Query& query, Data* data) override;
    Status add(const Query& query, const Data& data, Accessibility accessibility) override;
    Status update(const Query& query, const Data& data) override;
    Status remove(const Query& query) override;
};

}  // namespace keychain
