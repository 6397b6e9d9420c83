#pragma once
// keychain::Keychain: generic-password items found, added, updated and
// deleted by (service, account). Each call answers a status: 0 for success,
// -25300 when no item matches, -25299 when an added item already exists, and
// other negative values for failures of the store itself.
//
//   keychain::Query query{"account-42", "alice"};
//   keychain::Data secret(text.begin(), text.end());
//   if (keychain::Keychain::add(query, secret) == keychain::StatusDuplicateItem)
//       keychain::Keychain::update(query, secret);
//
// The items are kept by the Secret Service when one answers on the session
// bus and can keep them (its default collection exists and is unlocked),
// otherwise in one file with mode 0600 inside a 0700 directory under the
// user's data directory; one log line says why the service was not used.
// A service that refuses an item later sends it, and the items after it,
// to the file too. The other store is still read for an item the first one
// lacks, and a removal reaches both. The setting KESTREL_KEYCHAIN
// (environment variable) forces one store and no other: "file",
// "secret-service", or unset for the automatic choice, made once per
// process. Secrets are never logged.

#include <cstdint>
#include <string>
#include <vector>

namespace keychain {

using Status = long;
using Data = std::vector<std::uint8_t>;

inline constexpr Status StatusSuccess = 0;
inline constexpr Status StatusItemNotFound = -25300;
inline constexpr Status StatusDuplicateItem = -25299;
inline constexpr Status StatusNotAvailable = -25291;  // no store could be reached
inline constexpr Status StatusIO = -36;               // the store could not be read or written
inline constexpr Status StatusParam = -50;
inline constexpr Status StatusDecode = -26275;  // the stored items cannot be read back

// When an item may be read. Only the one kind the system uses exists.
enum class Accessibility {
    AfterFirstUnlock,
};

// The attributes that find one item.
struct Query {
    std::string service;
    std::string account;
};

class Keychain {
public:
    // The item's data into *data (when data is not null).
    static Status copyMatching(const Query& query, Data* data);
    // A new item; StatusDuplicateItem when one already matches the query.
    static Status add(const Query& query, const Data& data,
                      Accessibility accessibility = Accessibility::AfterFirstUnlock);
    // Replaces the data of the matching item; its accessibility stays.
    static Status update(const Query& query, const Data& data);
    // Deletes the matching item.
    static Status remove(const Query& query);

    // "file" or "secret-service": the store that the next new item goes to.
    static std::string storeName();
    // Makes the automatic choice again at the next call, and drops the
    // connection to the Secret Service (tests that start services of their
    // own).
    static void forgetStoreChoice();
    // A short text for a status, for error messages.
    static std::string statusDescription(Status status);
};

}  // namespace keychain
