#include "libs/accounts/HSAccountStore.h"

#include <algorithm>
#include <mutex>

#include "libs/accounts/HSAccount.h"
#include "libs/accounts/HSAccountCredential.h"
#include "libs/accounts/HSAccountType.h"
#include "libs/accounts/HSAccountTypePlugin.h"
#include "libs/plugins/HSPluginLoader.h"
#include "platform/core/diagnostics/Assert.h"
#include "platform/core/diagnostics/Log.h"
#include "platform/core/files/Bundle.h"
#include "platform/core/objects/Class.h"
#include "platform/core/threads/DispatchQueue.h"
#include "platform/core/formats/JSON.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/core/files/UserDefaults.h"

CORE_DEFINE_CLASS(HSAccountStore, core::Object)

namespace {

constexpr const char* kStoreKey = "rez.azivizivuvuzav.AccountStore";
// The members of the keychain item's JSON text.
constexpr const char* kOAuthTokenKey = "oauth_token";
constexpr const char* kOAuthTokenSecretKey = "oauth_token_secret";

// The texts a person reads are French sentences of the main bundle's
// table; what went wrong, in technical words, goes to the log.
core::ErrorPtr invalidAccountError(const char* what) {
    CORE_LOG("the account cannot be stored: %@", core::Value(what));
    return core::Error::make(
        HSAccountStore::ErrorDomain, HSAccountStore::ErrorInvalidAccount,
        core::Bundle::mainBundle()->localizedString("Votre compte n'a pas pu être enregistré sur cet appareil."));
}

core::ErrorPtr keychainError(const char* action, keychain::Status status) {
    CORE_LOG("Failed to %@ keychain, error is %@ (%@).", core::Value(action), core::Value(status),
             core::Value(keychain::Keychain::statusDescription(status)));
    bool removing = std::string_view(action).starts_with("delete from");
    core::Dictionary info{
        {core::Error::LocalizedDescriptionKey,
         core::Bundle::mainBundle()->localizedString(
             removing ? "Votre compte n'a pas pu être retiré de cet appareil. Merci de réessayer."
                      : "Votre connexion n'a pas pu être enregistrée sur cet appareil. Merci de réessayer.")},
        {HSAccountStore::KeychainStatusKey, core::Value(status)},
    };
    return core::Error::make(HSAccountStore::ErrorDomain, HSAccountStore::ErrorKeychain, std::move(info));
}

std::optional<std::string> stringMember(const core::Value& object, const char* key) {
    const core::Value& member = object[key];
    if (member.isString()) return member.string();
    return std::nullopt;
}

void post(HSAccountStore& store) {
    core::NotificationCenter::defaultCenter().post(HSAccountStore::DidChangeNotification, &store);
}

}  // namespace

std::shared_ptr<HSAccountStore> HSAccountStore::defaultStore() {
    static std::once_flag once;
    static std::shared_ptr<HSAccountStore> store;
    std::call_once(once, [] { store = std::make_shared<HSAccountStore>(); });
    return store;
}

std::string HSAccountStore::storeKey() { return kStoreKey; }

core::Ref<HSAccountType> HSAccountStore::accountTypeWithAccountTypeIdentifier(std::string_view identifier) {
    auto plugins =
        HSPluginLoader::sharedLoader()->pluginsConformingTo<HSAccountTypePlugin>(HSAccountTypePlugin::ProtocolName);
    for (const auto& plugin : plugins) {
        if (plugin->accountTypeIdentifier() == identifier) return plugin->accountType();
    }
    // Called outright (not through a condition) so that every build sees it never returns.
    ::core::assertionFailed(CORE_FUNCTION_NAME, __LINE__, "false", "no account type found for identifier: %.*s",
                            static_cast<int>(identifier.size()), identifier.data());
}

std::vector<core::Ref<HSAccount>> HSAccountStore::accountsWithAccountType(const core::Ref<HSAccountType>& type) {
    std::vector<core::Ref<HSAccount>> accounts;
    if (!type) return accounts;
    for (const auto& [identifier, entry] : allAccounts()) {
        if (!entry.isDictionary() || entry[TypeIdentifierKey].stringOr("") != type->identifier()) continue;
        if (auto account = accountForData(entry.dictionary())) {
            account->setAccountType(type);
            accounts.push_back(std::move(account));
        }
    }
    std::sort(accounts.begin(), accounts.end(),
              [](const auto& a, const auto& b) { return a->identifier() < b->identifier(); });
    return accounts;
}

core::Ref<HSAccount> HSAccountStore::accountWithIdentifier(std::string_view identifier) {
    core::Dictionary index = allAccounts();
    const core::Value& entry = index.get(identifier);
    if (!entry.isDictionary()) return nullptr;
    return accountForData(entry.dictionary());
}

void HSAccountStore::requestAccessToAccountsWithType(core::Ref<HSAccountType> type, const core::Value& options,
                                                     Completion completion) {
    if (!type) {
        if (completion) completion(false, invalidAccountError("no account type was given"));
        return;
    }
    auto self = std::static_pointer_cast<HSAccountStore>(ref());
    type->requestAccessToAccountsWithOptions(options,
                                             [self, completion](core::Ref<HSAccount> account, core::ErrorPtr error) {
                                                 if (account) {
                                                     self->saveAccount(std::move(account), completion);
                                                 } else if (completion) {
                                                     completion(false, std::move(error));
                                                 }
                                             });
}

void HSAccountStore::saveAccount(core::Ref<HSAccount> account, Completion completion) {
    // Without a type nobody could check the account, and the caller would
    // wait for a completion that never comes.
    if (!account || !account->accountType()) {
        if (completion) completion(false, invalidAccountError("it has no account type"));
        return;
    }
    auto self = std::static_pointer_cast<HSAccountStore>(ref());
    auto type = account->accountType();
    type->checkAccessToAccount(account, [self, account, completion](bool granted, core::ErrorPtr error) {
        if (!granted) {
            if (completion) completion(false, std::move(error));
            return;
        }
        // A granted account that could not be stored is reported as not
        // granted: the caller must not believe a login is kept when its
        // secret is not.
        if (core::ErrorPtr failure = self->storeAccount(*account)) {
            if (completion) completion(false, std::move(failure));
            return;
        }
        if (completion) completion(true, std::move(error));
        post(*self);
    });
}

core::ErrorPtr HSAccountStore::storeAccount(const HSAccount& account) {
    if (account.identifier().empty()) return invalidAccountError("it has no identifier");
    if (account.username().empty()) return invalidAccountError("it has no user name");
    if (account.accountType()->identifier().empty()) return invalidAccountError("its type has no identifier");
    const auto& credential = account.credential();
    if (!credential || !credential->oauthToken() || !credential->oauthTokenSecret())
        return invalidAccountError("its credential is missing a secret");

    // The JSON writer replaces bytes that are not UTF-8, so a secret must
    // read back exactly as given before it may be stored; otherwise the
    // user would keep a password that no longer matches.
    core::Dictionary secrets{{kOAuthTokenKey, *credential->oauthToken()},
                             {kOAuthTokenSecretKey, *credential->oauthTokenSecret()}};
    std::string text = core::JSON::write(core::Value(std::move(secrets)));
    core::Value written = core::JSON::parse(text);
    if (stringMember(written, kOAuthTokenKey) != credential->oauthToken() ||
        stringMember(written, kOAuthTokenSecretKey) != credential->oauthTokenSecret())
        return invalidAccountError("a secret of its credential is not UTF-8 text");
    keychain::Data data(text.begin(), text.end());

    // The keychain first: the index must never name an account whose secret
    // was not stored. What the item held before is kept to put it back when
    // the index cannot be written.
    keychain::Query query = keychainQueryForAccount(account);
    keychain::Data previousData;
    keychain::Status status = keychain::Keychain::copyMatching(query, &previousData);
    bool added = status == keychain::StatusItemNotFound;
    if (added) {
        status = keychain::Keychain::add(query, data, keychain::Accessibility::AfterFirstUnlock);
        if (status != keychain::StatusSuccess) return keychainError("add to", status);
    } else if (status == keychain::StatusSuccess) {
        status = keychain::Keychain::update(query, data);
        if (status != keychain::StatusSuccess) return keychainError("update", status);
    } else {
        return keychainError("read", status);
    }
    auto undoItem = [&] {
        if (added)
            keychain::Keychain::remove(query);
        else
            keychain::Keychain::update(query, previousData);
    };

    core::Dictionary index = allAccounts();
    const core::Dictionary indexBefore = index;
    std::string previousUsername = index.get(account.identifier())[UsernameKey].stringOr("");
    index.set(core::Value(account.identifier()), core::Value(dataForAccount(account)));
    if (!saveAccounts(index)) {
        // The user defaults refused the entry (text that is not UTF-8, say):
        // the stored account, and its secret, stay as they were.
        undoItem();
        return invalidAccountError("its attributes cannot be kept in the user defaults");
    }

    // An account whose user name changed leaves its old item behind, which
    // still holds the password. It goes only now that the index names the
    // new item; when it cannot go, the whole save is taken back.
    if (!previousUsername.empty() && previousUsername != account.username()) {
        status = keychain::Keychain::remove({account.identifier(), previousUsername});
        if (status != keychain::StatusSuccess && status != keychain::StatusItemNotFound) {
            saveAccounts(indexBefore);
            undoItem();
            return keychainError("delete the previous item from", status);
        }
    }
    return nullptr;
}

void HSAccountStore::removeAccount(core::Ref<HSAccount> account, Completion completion) {
    auto self = std::static_pointer_cast<HSAccountStore>(ref());
    if (!account) {
        core::DispatchQueue::main().async([completion] {
            if (completion) completion(false, invalidAccountError("no account was given"));
        });
        return;
    }
    // The item is found by the user name the index holds as well as the
    // account's own: an account whose user name was changed since it was
    // stored must not leave its stored password behind.
    std::vector<keychain::Query> queries{keychainQueryForAccount(*account)};
    std::string storedUsername = allAccounts().get(account->identifier())[UsernameKey].stringOr("");
    if (!storedUsername.empty() && storedUsername != account->username())
        queries.push_back({account->identifier(), storedUsername});
    keychain::Status status = keychain::StatusSuccess;
    for (const auto& query : queries) {
        status = keychain::Keychain::remove(query);
        if (status != keychain::StatusSuccess && status != keychain::StatusItemNotFound) break;
    }
    if (status != keychain::StatusSuccess && status != keychain::StatusItemNotFound) {
        // The secret is still there, so the account stays listed.
        core::ErrorPtr error = keychainError("delete from", status);
        core::DispatchQueue::main().async([completion, error] {
            if (completion) completion(false, error);
        });
        return;
    }
    std::string identifier = account->identifier();
    core::DispatchQueue::main().async([self, identifier, completion] {
        core::Dictionary index = self->allAccounts();
        index.remove(core::Value(identifier));
        self->saveAccounts(index);
        if (completion) completion(true, nullptr);
        post(*self);
    });
}

core::Dictionary HSAccountStore::allAccounts() const {
    return core::UserDefaults::standardUserDefaults()->dictionaryForKey(kStoreKey).value_or(core::Dictionary());
}

bool HSAccountStore::saveAccounts(const core::Dictionary& accounts) {
    auto defaults = core::UserDefaults::standardUserDefaults();
    if (!defaults->setObject(core::Value(accounts), kStoreKey)) return false;
    // Written at once, so that a crash cannot leave a keychain item that no
    // index entry names. A failed write stays pending and is retried later.
    defaults->synchronize();
    return true;
}

core::Dictionary HSAccountStore::dataForAccount(const HSAccount& account) {
    std::string typeIdentifier = account.accountType() ? account.accountType()->identifier() : std::string();
    return core::Dictionary{
        {IdentifierKey, account.identifier()},
        {AccountDescriptionKey, account.accountDescription()},
        {UsernameKey, account.username()},
        {TypeIdentifierKey, typeIdentifier},
    };
}

core::Ref<HSAccount> HSAccountStore::accountForData(const core::Dictionary& data) {
    auto account = std::make_shared<HSAccount>();
    account->setIdentifier(data[IdentifierKey].stringOr(""));
    account->setAccountDescription(data[AccountDescriptionKey].stringOr(""));
    account->setUsername(data[UsernameKey].stringOr(""));

    keychain::Data secret;
    if (keychain::Keychain::copyMatching(keychainQueryForAccount(*account), &secret) != keychain::StatusSuccess)
        return nullptr;
    // A damaged item still gives a credential, with the secrets it lacks
    // missing; saving such an account again is refused.
    core::Value object =
        core::JSON::parse(std::string_view(reinterpret_cast<const char*>(secret.data()), secret.size()));
    account->setCredential(std::make_shared<HSAccountCredential>(stringMember(object, kOAuthTokenKey),
                                                                 stringMember(object, kOAuthTokenSecretKey)));
    return account;
}

keychain::Query HSAccountStore::keychainQueryForAccount(const HSAccount& account) {
    return keychain::Query{account.identifier(), account.username()};
}
