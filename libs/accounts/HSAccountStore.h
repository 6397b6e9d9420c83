#pragma once
// HSAccountStore: keeps the user's service accounts between runs. An index in
// the user defaults (key "rez.azivizivuvuzav.AccountStore") holds each
// account's public attributes; one keychain item per account, found by
// (account identifier, user name), holds its credential as a small JSON
// text. The store keeps nothing in memory: every call reads both again.
//
//   auto store = HSAccountStore::defaultStore();
//   auto type = store->accountTypeWithAccountTypeIdentifier("diz.brivo.service");
//   store->requestAccessToAccountsWithType(type, options, [](bool granted, core::ErrorPtr error) { ... });
//   auto accounts = store->accountsWithAccountType(type);
//
// Saves and removals post "HSAccountStoreDidChangeNotification" (object: the
// store). They are to be made from one thread at a time, in practice the
// main thread.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/objects/Error.h"
#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"
#include "platform/keychain/Keychain.h"

class HSAccount;
class HSAccountType;

class HSAccountStore : public core::Object {
    CORE_OBJECT(HSAccountStore)

public:
    using Completion = std::function<void(bool success, core::ErrorPtr error)>;

    static constexpr const char* DidChangeNotification = "HSAccountStoreDidChangeNotification";

    // Errors of the store itself, reported through the completions.
    static constexpr const char* ErrorDomain = "HSAccountStoreErrorDomain";
    enum ErrorCode : long {
        // The account lacks what a stored account needs: a type, an
        // identifier, a user name or both secrets of its credential.
        ErrorInvalidAccount = 1,
        // The keychain refused a read, write or delete; the user info holds
        // its status under KeychainStatusKey.
        ErrorKeychain = 2,
    };
    static constexpr const char* KeychainStatusKey = "KeychainStatus";

    // The keys of an index entry.
    static constexpr const char* IdentifierKey = "identifier";
    static constexpr const char* AccountDescriptionKey = "account_description";
    static constexpr const char* UsernameKey = "username";
    static constexpr const char* TypeIdentifierKey = "type_identifier";

    static std::shared_ptr<HSAccountStore> defaultStore();
    static std::string storeKey();

    // The account type of the first HSAccountTypePlugin (in loader order)
    // whose identifier is `identifier`. An identifier no plug-in answers is a
    // programming error.
    core::Ref<HSAccountType> accountTypeWithAccountTypeIdentifier(std::string_view identifier);

    // The stored accounts of `type` that have a credential in the keychain,
    // each with its type set to `type`, sorted by identifier.
    std::vector<core::Ref<HSAccount>> accountsWithAccountType(const core::Ref<HSAccountType>& type);
    // The stored account with that identifier when it has a credential, with
    // no type set; null otherwise.
    core::Ref<HSAccount> accountWithIdentifier(std::string_view identifier);

    // Asks `type` for an account with `options` (passed on unchanged) and
    // saves what it yields; the completion gets the save's outcome, or the
    // type's error when it yields no account.
    void requestAccessToAccountsWithType(core::Ref<HSAccountType> type, const core::Value& options,
                                         Completion completion = nullptr);
    // Checks the account through its type and, when granted, stores it:
    // keychain item first, then the index entry, and last the item of a
    // user name the account had before. A save that fails leaves the stored
    // account and its secret as they were; a secret that would not read back
    // byte for byte (text that is not UTF-8) is refused. The completion gets
    // (granted, the check's error), or (false, the store's error) when the
    // account cannot be stored; the notification follows a stored account.
    void saveAccount(core::Ref<HSAccount> account, Completion completion = nullptr);
    // Deletes the account's keychain item at once, and the one under the
    // user name the index holds when the account's user name has changed
    // since it was stored; deletes its index entry on the next turn of the
    // main queue, then completes (true, null) and posts the notification. When the keychain refuses the delete, the account stays
    // and the completion gets (false, the error) on the main queue.
    void removeAccount(core::Ref<HSAccount> account, Completion completion = nullptr);

    // The steps the operations are made of.
    core::Dictionary allAccounts() const;
    // False when the user defaults refuse the index (a text that is not UTF-8).
    bool saveAccounts(const core::Dictionary& accounts);
    static core::Dictionary dataForAccount(const HSAccount& account);
    static core::Ref<HSAccount> accountForData(const core::Dictionary& data);
    static keychain::Query keychainQueryForAccount(const HSAccount& account);

private:
    // Writes the keychain item and the index entry of a granted account;
    // null on success.
    core::ErrorPtr storeAccount(const HSAccount& account);
};
