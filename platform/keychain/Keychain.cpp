#include "platform/keychain/Keychain.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string_view>

#include "platform/core/diagnostics/Log.h"
#include "platform/keychain/FileKeychainStore.h"
#include "platform/keychain/SecretServiceKeychainStore.h"

namespace keychain {

namespace {

// The setting that chooses the store. Read at each call: it is a deployment
// setting, and tests set it before their first keychain call.
constexpr const char* kStoreSetting = "KESTREL_KEYCHAIN";
constexpr std::string_view kFileStoreName = "file";
constexpr std::string_view kSecretServiceStoreName = "secret-service";

FileKeychainStore& fileStore() {
    static FileKeychainStore store;
    return store;
}

SecretServiceKeychainStore& serviceStore() {
    static SecretServiceKeychainStore store;
    return store;
}

// The automatic choice, made once per process at the first call: the
// Secret Service when one answers and can keep items, else the file. A
// service that refuses an item later turns the choice to the file as well.
// Either way the other store is still read for an item the chosen one
// lacks (items kept while the service could not take them, or kept by it
// in an earlier session), and a removal reaches both.
struct AutomaticChoice {
    std::mutex mutex;
    bool decided = false;
    bool serviceAnswers = false;  // a Secret Service is on the session bus
    bool serviceKeeps = false;    // ... and new items go to it
};

AutomaticChoice& automaticChoice() {
    static AutomaticChoice choice;
    return choice;
}

void logFallBack(const std::string& reason) {
    CORE_LOG("the Secret Service cannot keep the keychain's items (%@): they are kept in the file %@",
             core::Value(reason), core::Value(FileKeychainStore::directoryPath() + "/items"));
}

// The stores an automatic call uses, the one new items go to first.
struct Stores {
    KeychainStore* primary;
    KeychainStore* secondary;  // null when there is only one
};

Stores automaticStores() {
    AutomaticChoice& choice = automaticChoice();
    std::lock_guard guard(choice.mutex);
    if (!choice.decided) {
        choice.decided = true;
        choice.serviceAnswers = SecretServiceKeychainStore::isAvailable();
        if (choice.serviceAnswers) {
            auto reason = SecretServiceKeychainStore::reasonItCannotStore();
            choice.serviceKeeps = !reason;
            if (reason) logFallBack(*reason);
        }
    }
    if (!choice.serviceAnswers) return {&fileStore(), nullptr};
    if (choice.serviceKeeps) return {&serviceStore(), &fileStore()};
    return {&fileStore(), &serviceStore()};
}

// The service refused to keep an item: the items go to the file from now
// on. Logged once, with the service's words.
void serviceRefused() {
    AutomaticChoice& choice = automaticChoice();
    std::lock_guard guard(choice.mutex);
    if (!choice.serviceKeeps) return;
    choice.serviceKeeps = false;
    logFallBack("it refused an item: " + SecretServiceKeychainStore::lastFailure());
}

bool isServiceFailure(KeychainStore* store, Status status) {
    return store == &serviceStore() && status != StatusSuccess && status != StatusItemNotFound &&
           status != StatusDuplicateItem;
}

// The file is read as the other store only once it exists: a session that
// never needed it leaves no directory behind.
bool fileHoldsItems() {
    std::error_code error;
    return std::filesystem::exists(FileKeychainStore::directoryPath() + "/items", error);
}

bool worthAsking(KeychainStore* store) { return store && (store != &fileStore() || fileHoldsItems()); }

enum class Setting { Automatic, File, SecretService };

Setting setting() {
    const char* value = std::getenv(kStoreSetting);
    if (value && kFileStoreName == value) return Setting::File;
    if (value && kSecretServiceStoreName == value) return Setting::SecretService;
    return Setting::Automatic;
}

KeychainStore* forcedStore() {
    switch (setting()) {
        case Setting::File:
            return &fileStore();
        case Setting::SecretService:
            return &serviceStore();
        case Setting::Automatic:
            break;
    }
    return nullptr;
}

Status copyFrom(const Stores& stores, const Query& query, Data* data) {
    Status status = stores.primary->copyMatching(query, data);
    if (status == StatusSuccess || !worthAsking(stores.secondary)) return status;
    Status other = stores.secondary->copyMatching(query, data);
    return other == StatusSuccess ? other : status;
}

}  // namespace

Status Keychain::copyMatching(const Query& query, Data* data) {
    if (KeychainStore* store = forcedStore()) return store->copyMatching(query, data);
    return copyFrom(automaticStores(), query, data);
}

Status Keychain::add(const Query& query, const Data& data, Accessibility accessibility) {
    if (KeychainStore* store = forcedStore()) return store->add(query, data, accessibility);
    Stores stores = automaticStores();
    if (worthAsking(stores.secondary) && stores.secondary->copyMatching(query, nullptr) == StatusSuccess)
        return StatusDuplicateItem;
    Status status = stores.primary->add(query, data, accessibility);
    if (!isServiceFailure(stores.primary, status)) return status;
    serviceRefused();
    return fileStore().add(query, data, accessibility);
}

Status Keychain::update(const Query& query, const Data& data) {
    if (KeychainStore* store = forcedStore()) return store->update(query, data);
    Stores stores = automaticStores();
    KeychainStore* holder = stores.primary;
    Status status = holder->update(query, data);
    if (status == StatusItemNotFound && worthAsking(stores.secondary)) {
        holder = stores.secondary;
        status = holder->update(query, data);
    }
    if (!isServiceFailure(holder, status)) return status;
    // The service holds the item but refuses its new data: the file takes
    // it, and is read first from now on.
    serviceRefused();
    status = fileStore().update(query, data);
    if (status == StatusItemNotFound) status = fileStore().add(query, data, Accessibility::AfterFirstUnlock);
    return status;
}

Status Keychain::remove(const Query& query) {
    if (KeychainStore* store = forcedStore()) return store->remove(query);
    Stores stores = automaticStores();
    Status status = stores.primary->remove(query);
    Status other = worthAsking(stores.secondary) ? stores.secondary->remove(query) : StatusItemNotFound;
    // An item left behind in either store is a failure: it would still be read.
    for (Status each : {status, other})
        if (each != StatusSuccess && each != StatusItemNotFound) return each;
    return status == StatusSuccess || other == StatusSuccess ? StatusSuccess : StatusItemNotFound;
}

std::string Keychain::storeName() {
    if (KeychainStore* store = forcedStore())
        return std::string(store == &fileStore() ? kFileStoreName : kSecretServiceStoreName);
    return std::string(automaticStores().primary == &fileStore() ? kFileStoreName : kSecretServiceStoreName);
}

void Keychain::forgetStoreChoice() {
    AutomaticChoice& choice = automaticChoice();
    std::lock_guard guard(choice.mutex);
    choice.decided = false;
    choice.serviceAnswers = false;
    choice.serviceKeeps = false;
    SecretServiceKeychainStore::disconnect();
}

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
