// Service accounts kept by the account store: the index in the user defaults,
// the secrets in the keychain (its file form), the account type found through
// its plug-in, and the failures that must come back as errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "libs/accounts/HSAccount.h"
#include "libs/accounts/HSAccountCredential.h"
#include "libs/accounts/HSAccountStore.h"
#include "libs/accounts/HSAccountType.h"
#include "libs/accounts/HSAccountTypePlugin.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/core/files/UserDefaults.h"
#include "platform/keychain/FileKeychainStore.h"
#include "platform/keychain/Keychain.h"
#include "tests/libs/foundation/ScopedSettings.h"
#include "tests/support/LogCapture.h"

namespace {

// The identifier the plug-in answers to, and the one SetUp passes to the store to find the test
// account type.
constexpr const char* kTypeIdentifier = "kestrel.test.service";

// What the test account type answers; shared by every type object, since the
// plug-in makes a new one at each request.
struct TypeScript {
    // When false, the type's request builds no account and fails with code 7 in the type's own
    // test domain.
    bool grantRequest = true;
    // Decides the check: true grants it, and false fails it with code 1 in
    // HSAccountTypeAccountCheckErrorDomain.
    bool grantCheck = true;
    // Counts check calls, so a test can see that the store ran a check before saving.
    int checks = 0;
};
// One global answer sheet, put back to its defaults in each SetUp.
TypeScript script;

}  // namespace

// An account type that answers at once, on the calling thread, as scripted.
// Options: "identifier", "login", "password" (a missing one stays unset).
class KestrelTestAccountType : public HSAccountType {
    CORE_OBJECT(KestrelTestAccountType)
public:
    // Completes before returning. The login becomes both the user name and the credential's token,
    // and the password becomes its secret. A login or password that is missing or not a string
    // leaves that credential part unset, while identifier and user name fall back to an empty
    // string.
    void requestAccessToAccountsWithOptions(const core::Value& options, RequestCompletion completion) override {
        if (!script.grantRequest) {
            completion(nullptr, core::Error::make("kestrel.test.service", 7, "refused"));
            return;
        }
        // The account's type is this very object, taken from ref() and cast to the base type.
        auto account = std::make_shared<HSAccount>(std::static_pointer_cast<HSAccountType>(ref()));
        account->setIdentifier(options["identifier"].stringOr(""));
        account->setUsername(options["login"].stringOr(""));
        account->setAccountDescription("Test account");
        auto text = [](const core::Value& v) { return v.isString() ? std::optional(v.string()) : std::nullopt; };
        account->setCredential(
            std::make_shared<HSAccountCredential>(text(options["login"]), text(options["password"])));
        completion(account, nullptr);
    }
    // The account argument is ignored; only the script decides the answer, and checks is counted
    // before answering.
    void checkAccessToAccount(core::Ref<HSAccount>, CheckCompletion completion) override {
        ++script.checks;
        if (script.grantCheck)
            completion(true, nullptr);
        else
            completion(false, core::Error::make(HSAccountTypeAccountCheckErrorDomain, 1, "expired"));
    }
};
CORE_DEFINE_CLASS(KestrelTestAccountType, HSAccountType)

class KestrelTestAccountTypePlugin : public core::Object, public HSAccountTypePlugin {
    CORE_OBJECT(KestrelTestAccountTypePlugin)
public:
    std::string name() const override { return "kestrel.test.KestrelTestAccountTypePlugin"; }
    std::string accountTypeIdentifier() override { return kTypeIdentifier; }
    // Builds a new type object at each call, which is why the last lookup test sees a different
    // object with the same identifier.
    core::Ref<HSAccountType> accountType() override {
        auto type = std::make_shared<KestrelTestAccountType>();
        type->setIdentifier(kTypeIdentifier);
        type->setAccountTypeDescription("Test service");
        return type;
    }
};
// The class registration declares both protocol names for this class: the plug-in one and the
// entry-point one.
CORE_DEFINE_CLASS(KestrelTestAccountTypePlugin, core::Object, [](core::ClassBuilder<KestrelTestAccountTypePlugin>& c) {
    c.protocols({HSAccountTypePlugin::ProtocolName, HSPluginEntryPoint::ProtocolName});
});

namespace {

// called tells a completion that never ran apart from one that reported failure; error stays null
// on success.
struct Outcome {
    bool called = false;
    bool success = false;
    core::ErrorPtr error;
};

class AccountStoreTest : public testing::Test {
protected:
    // The script is reset first so that one test's refusals do not leak into the next. The type
    // comes from the plug-in through the store. The observer counts every change notification and
    // checks that the store posted it.
    void SetUp() override {
        script = TypeScript{};
        store_ = HSAccountStore::defaultStore();
        type_ = store_->accountTypeWithAccountTypeIdentifier(kTypeIdentifier);
        token_ = core::NotificationCenter::defaultCenter().addObserver(HSAccountStore::DidChangeNotification, nullptr,
                                                                       [this](const core::Notification& n) {
                                                                           EXPECT_EQ(n.object, store_.get());
                                                                           ++notifications_;
                                                                       });
    }
    // The observer's block holds this fixture, so it must be removed before the fixture goes away.
    void TearDown() override { core::NotificationCenter::defaultCenter().removeObserver(token_); }

    // The completion writes into a local captured by reference, so it must run before this
    // returns; the check below fails the test if it did not.
    Outcome request(const core::Dictionary& options) {
        Outcome outcome;
        store_->requestAccessToAccountsWithType(type_, core::Value(options), [&](bool success, core::ErrorPtr error) {
            outcome = Outcome{true, success, std::move(error)};
        });
        EXPECT_TRUE(outcome.called);
        return outcome;
    }
    Outcome request(const std::string& identifier, const std::string& login, const std::string& password) {
        return request(core::Dictionary{{"identifier", identifier}, {"login", login}, {"password", password}});
    }
    Outcome save(const core::Ref<HSAccount>& account) {
        Outcome outcome;
        store_->saveAccount(account, [&](bool success, core::ErrorPtr error) {
            outcome = Outcome{true, success, std::move(error)};
        });
        EXPECT_TRUE(outcome.called);
        return outcome;
    }
    // Removes and runs the main queue until the completion came.
    Outcome remove(const core::Ref<HSAccount>& account) {
        // The outcome lives in a shared pointer copied into the completion, because the completion
        // runs on a later main-queue turn, not inside removeAccount.
        auto outcome = std::make_shared<Outcome>();
        store_->removeAccount(account, [outcome](bool success, core::ErrorPtr error) {
            *outcome = Outcome{true, success, std::move(error)};
        });
        EXPECT_TRUE(core::RunLoop::main().runUntil([&] { return outcome->called; }));
        return *outcome;
    }

    // Reads the keychain item filed under the identifier and user name. Any status other than
    // success gives nullopt, and the bytes come back as a string so the stored JSON can be
    // compared as text.
    static std::optional<std::string> secret(const std::string& identifier, const std::string& username) {
        keychain::Data data;
        if (keychain::Keychain::copyMatching({identifier, username}, &data) != keychain::StatusSuccess)
            return std::nullopt;
        return std::string(data.begin(), data.end());
    }
    static std::vector<std::string> identifiers(const std::vector<core::Ref<HSAccount>>& accounts) {
        std::vector<std::string> out;
        for (const auto& account : accounts) out.push_back(account->identifier());
        return out;
    }
    // Overwrites the file keychain's items file with text it cannot decode, so every later
    // keychain read fails with a decode status.
    void damageKeychainFile() {
        std::string directory = keychain::FileKeychainStore::directoryPath();
        std::filesystem::create_directories(directory);
        std::ofstream(directory + "/items") << "garbage that is no keychain\n";
    }

    ScopedSettings settings_;
    std::shared_ptr<HSAccountStore> store_;
    core::Ref<HSAccountType> type_;
    core::NotificationCenter::Token token_;
    int notifications_ = 0;
};

TEST_F(AccountStoreTest, RequestedAccountIsCheckedThenStoredWithItsSecretOnlyInTheKeychain) {
    EXPECT_TRUE(store_->accountsWithAccountType(type_).empty());
    testsupport::LogCapture log;

    // One request goes through the type's request and the store's own check, then stores the
    // account and posts one change notification.
    Outcome outcome = request("acc-1", "alice", "pw-secret-1");
    EXPECT_TRUE(outcome.success);
    EXPECT_EQ(outcome.error, nullptr);
    EXPECT_EQ(script.checks, 1);  // the store checks again through the type before saving
    EXPECT_EQ(notifications_, 1);

    // The index entry keeps the identifier, description, user name and type identifier, and
    // nothing of the credential.
    EXPECT_EQ(store_->allAccounts().get("acc-1"), core::Value(core::Dictionary{{"identifier", "acc-1"},
                                                                               {"account_description", "Test account"},
                                                                               {"username", "alice"},
                                                                               {"type_identifier", kTypeIdentifier}}));
    // The keychain item holds the credential as JSON, with the login as oauth_token and the
    // password as oauth_token_secret.
    EXPECT_EQ(secret("acc-1", "alice"), R"({"oauth_token":"alice","oauth_token_secret":"pw-secret-1"})");

    // Listing by type rebuilds each account from its index entry plus its keychain item, so the
    // credential comes back with it.
    auto accounts = store_->accountsWithAccountType(type_);
    ASSERT_EQ(accounts.size(), 1u);
    EXPECT_EQ(accounts[0]->accountType(), type_);
    EXPECT_EQ(accounts[0]->username(), "alice");
    EXPECT_EQ(accounts[0]->accountDescription(), "Test account");
    ASSERT_NE(accounts[0]->credential(), nullptr);
    EXPECT_EQ(accounts[0]->credential()->oauthToken(), "alice");
    EXPECT_EQ(accounts[0]->credential()->oauthTokenSecret(), "pw-secret-1");

    auto byIdentifier = store_->accountWithIdentifier("acc-1");
    ASSERT_NE(byIdentifier, nullptr);
    // Looked up by identifier, the account comes back with no type attached, unlike the accounts
    // listed by type.
    EXPECT_EQ(byIdentifier->accountType(), nullptr);
    EXPECT_EQ(store_->accountWithIdentifier("nobody"), nullptr);

    // The secret is never in the user defaults' file, nor in the log.
    ASSERT_TRUE(core::UserDefaults::standardUserDefaults()->synchronize());
    // synchronize must succeed first, so the file read here holds what was just saved.
    std::ifstream file(core::UserDefaults::standardUserDefaults()->filePath());
    std::string defaults((std::istreambuf_iterator<char>(file)), {});
    EXPECT_NE(defaults.find("acc-1"), std::string::npos);
    EXPECT_EQ(defaults.find("pw-secret-1"), std::string::npos);
    EXPECT_EQ(log.text().find("pw-secret-1"), std::string::npos);
}

TEST_F(AccountStoreTest, RefusedRequestOrCheckStoresNothing) {
    // The type's own refusal error comes back unchanged, in both domain and code.
    script.grantRequest = false;
    Outcome refused = request("acc-1", "alice", "pw");
    EXPECT_FALSE(refused.success);
    ASSERT_NE(refused.error, nullptr);
    EXPECT_TRUE(refused.error->is("kestrel.test.service", 7));

    // Reset so that the request is granted again and only the check refuses.
    script = TypeScript{};
    script.grantCheck = false;
    Outcome unchecked = request("acc-1", "alice", "pw");
    EXPECT_FALSE(unchecked.success);
    ASSERT_NE(unchecked.error, nullptr);
    EXPECT_EQ(unchecked.error->domain(), HSAccountTypeAccountCheckErrorDomain);

    // Neither failure posts a notification, writes an index entry, or leaves a keychain item.
    EXPECT_EQ(notifications_, 0);
    EXPECT_TRUE(store_->allAccounts().empty());
    EXPECT_EQ(secret("acc-1", "alice"), std::nullopt);
}

TEST_F(AccountStoreTest, SavingAgainUpdatesInPlaceAndAChangedUserNameLeavesNoOldSecret) {
    ASSERT_TRUE(request("acc-1", "alice", "first").success);
    // With the same identifier, the index entry is replaced rather than duplicated, and the item
    // under the same user name is overwritten.
    ASSERT_TRUE(request("acc-1", "alice", "second").success);
    EXPECT_EQ(store_->allAccounts().size(), 1u);
    EXPECT_EQ(secret("acc-1", "alice"), R"({"oauth_token":"alice","oauth_token_secret":"second"})");

    // The old item holds the password: it must go with the old user name.
    ASSERT_TRUE(request("acc-1", "alicia", "third").success);
    // The item under the old user name is deleted and one under the new name is written; each of
    // the three successful saves posts once.
    EXPECT_EQ(secret("acc-1", "alice"), std::nullopt);
    EXPECT_EQ(secret("acc-1", "alicia"), R"({"oauth_token":"alicia","oauth_token_secret":"third"})");
    auto accounts = store_->accountsWithAccountType(type_);
    ASSERT_EQ(accounts.size(), 1u);
    EXPECT_EQ(accounts[0]->username(), "alicia");
    EXPECT_EQ(notifications_, 3);
}

TEST_F(AccountStoreTest, ARefusedIndexWriteLeavesTheStoredAccountAndItsPasswordAsTheyWere) {
    ASSERT_TRUE(request("acc-1", "alice", "first").success);
    core::Dictionary indexBefore = store_->allAccounts();
    const std::string stored = R"({"oauth_token":"alice","oauth_token_secret":"first"})";

    // A description the user defaults cannot hold makes the index write fail,
    // once under a new user name and once under the same one.
    for (const char* username : {"alicia", "alice"}) {
        SCOPED_TRACE(username);
        // The account is read from the store again on each pass. Because the failed save left the
        // index as it was, the store still holds the original user name.
        auto account = store_->accountsWithAccountType(type_).at(0);
        account->setUsername(username);
        account->setAccountDescription("\xff\xfe");
        account->setCredential(std::make_shared<HSAccountCredential>(std::string(username), std::string("second")));
        Outcome outcome = save(account);
        EXPECT_FALSE(outcome.success);
        ASSERT_NE(outcome.error, nullptr);
        EXPECT_TRUE(outcome.error->is(HSAccountStore::ErrorDomain, HSAccountStore::ErrorInvalidAccount));
        // In both cases the old secret stays as it was and no item appears under the new name, so
        // a refused index write leaves the keychain as it found it.
        EXPECT_EQ(secret("acc-1", "alice"), stored);
        EXPECT_EQ(secret("acc-1", "alicia"), std::nullopt);
        EXPECT_EQ(store_->allAccounts(), indexBefore);
    }
    EXPECT_EQ(store_->accountsWithAccountType(type_).size(), 1u);
    EXPECT_EQ(notifications_, 1);
}

TEST_F(AccountStoreTest, RemovingAnAccountWhoseUserNameChangedRemovesTheStoredSecret) {
    ASSERT_TRUE(request("acc-1", "alice", "pw").success);
    auto account = store_->accountsWithAccountType(type_).at(0);
    account->setUsername("alicia");  // changed in memory, never saved
    // Removal still finds and deletes the item under the user name that was saved, not the one now
    // in memory.
    Outcome outcome = remove(account);
    EXPECT_TRUE(outcome.success);
    EXPECT_EQ(secret("acc-1", "alice"), std::nullopt);
    EXPECT_FALSE(store_->allAccounts().contains("acc-1"));
}

TEST_F(AccountStoreTest, ASecretReadsBackByteForByteOrTheSaveFails) {
    // Accented letters, quotes, a check mark and a backslash in the secret survive the JSON round
    // trip byte for byte.
    ASSERT_TRUE(request("acc-1", "zoë", "pässwörd \"✓\"\\").success);
    auto account = store_->accountWithIdentifier("acc-1");
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(account->credential()->oauthToken(), "zoë");
    EXPECT_EQ(account->credential()->oauthTokenSecret(), "pässwörd \"✓\"\\");

    // Bytes that are not UTF-8 cannot be written as they are: the save says
    // so and stores nothing, rather than keeping a changed password.
    for (const char* password : {"pw\xff", "\xc3\x28", "\xed\xa0\x80"}) {
        // Each bad password fails the whole save with ErrorInvalidAccount and a French message for
        // the user, and leaves neither an item nor an entry. The one notification comes from the
        // first, valid request.
        Outcome outcome = request("acc-2", "bob", password);
        EXPECT_FALSE(outcome.success);
        ASSERT_NE(outcome.error, nullptr);
        EXPECT_TRUE(outcome.error->is(HSAccountStore::ErrorDomain, HSAccountStore::ErrorInvalidAccount));
        EXPECT_EQ(outcome.error->localizedDescription(), "Votre compte n'a pas pu être enregistré sur cet appareil.");
    }
    EXPECT_EQ(secret("acc-2", "bob"), std::nullopt);
    EXPECT_FALSE(store_->allAccounts().contains("acc-2"));
    EXPECT_EQ(notifications_, 1);
}

TEST_F(AccountStoreTest, ListsByIdentifierOnlyTheTypesAccountsThatHaveASecret) {
    // Saved as b then a, yet listed below as a then b: the list comes back in identifier order,
    // not save order.
    ASSERT_TRUE(request("b", "bob", "pw-b").success);
    ASSERT_TRUE(request("a", "ann", "pw-a").success);
    // Index entries without a keychain item, and of another type.
    core::Dictionary index = store_->allAccounts();
    index.set(core::Value("c"), core::Value(core::Dictionary{{"identifier", "c"},
                                                             {"account_description", ""},
                                                             {"username", "carl"},
                                                             {"type_identifier", kTypeIdentifier}}));
    index.set(core::Value("d"), core::Value(core::Dictionary{{"identifier", "d"},
                                                             {"account_description", ""},
                                                             {"username", "dora"},
                                                             {"type_identifier", "other.service"}}));
    // saveAccounts writes the whole index directly, with c of this type but without a keychain
    // item, and d of another type.
    store_->saveAccounts(index);
    // d gets an item, so its absence from the list below comes from its type, not from a missing
    // secret.
    keychain::Keychain::add({"d", "dora"}, keychain::Data{'{', '}'});

    // Only entries of this type that also have a keychain item are listed.
    EXPECT_EQ(identifiers(store_->accountsWithAccountType(type_)), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(store_->allAccounts().contains("c"));  // skipped, not dropped
}

TEST_F(AccountStoreTest, AnAccountThatCannotBeStoredIsAnErrorNotACrash) {
    // A request whose type yields no password, an account without a
    // credential at all, and a user name the user defaults cannot hold.
    Outcome withoutPassword = request(core::Dictionary{{"identifier", "acc-1"}, {"login", "alice"}});
    // No credential is ever set on this account.
    auto bare = std::make_shared<HSAccount>(type_);
    bare->setIdentifier("acc-2");
    bare->setUsername("bob");
    Outcome withoutCredential = save(bare);
    Outcome notText = request("acc-4", "\xff\xfe", "pw");
    EXPECT_EQ(secret("acc-4", "\xff\xfe"), std::nullopt);  // no item left that no entry names
    // All three fail the same way, as ErrorInvalidAccount, without a crash.
    for (const Outcome& outcome : {withoutPassword, withoutCredential, notText}) {
        EXPECT_FALSE(outcome.success);
        ASSERT_NE(outcome.error, nullptr);
        EXPECT_TRUE(outcome.error->is(HSAccountStore::ErrorDomain, HSAccountStore::ErrorInvalidAccount));
    }

    // A damaged keychain item reads as a credential without secrets, which
    // cannot be saved back.
    store_->saveAccounts(core::Dictionary{{"acc-3", core::Dictionary{{"identifier", "acc-3"},
                                                                     {"account_description", ""},
                                                                     {"username", "carl"},
                                                                     {"type_identifier", kTypeIdentifier}}}});
    // saveAccounts replaced the whole index with acc-3 alone, which is why one entry remains at
    // the end. The item written here is a single character that is not JSON.
    keychain::Keychain::add({"acc-3", "carl"}, keychain::Data{'x'});
    auto damaged = store_->accountsWithAccountType(type_);
    ASSERT_EQ(damaged.size(), 1u);
    // The damaged item still yields an account, but with a credential whose token is unset.
    EXPECT_EQ(damaged[0]->credential()->oauthToken(), std::nullopt);
    Outcome resaved = save(damaged[0]);
    EXPECT_FALSE(resaved.success);
    // The failed save leaves the damaged item as it was.
    EXPECT_EQ(secret("acc-3", "carl"), "x");

    // No save here succeeded, and the direct saveAccounts call posted nothing.
    EXPECT_EQ(notifications_, 0);
    EXPECT_EQ(store_->allAccounts().size(), 1u);
}

TEST_F(AccountStoreTest, KeychainFailuresAreReportedAndNeverPassForGranted) {
    ASSERT_TRUE(request("acc-1", "alice", "pw").success);
    core::Dictionary indexBefore = store_->allAccounts();
    // From here on, every keychain read fails to decode.
    damageKeychainFile();

    testsupport::LogCapture log;
    Outcome saved = request("acc-2", "bob", "pw-b");
    EXPECT_FALSE(saved.success);
    ASSERT_NE(saved.error, nullptr);
    EXPECT_TRUE(saved.error->is(HSAccountStore::ErrorDomain, HSAccountStore::ErrorKeychain));
    // The keychain status travels in the error's userInfo under KeychainStatusKey.
    EXPECT_EQ(saved.error->userInfo().get(HSAccountStore::KeychainStatusKey), core::Value(keychain::StatusDecode));
    // The person reads a French sentence; the technical words go to the log.
    EXPECT_EQ(saved.error->localizedDescription(),
              "Votre connexion n'a pas pu être enregistrée sur cet appareil. Merci de réessayer.");
    // The log line gives the raw status number; the password never appears there.
    EXPECT_TRUE(log.contains("Failed to read keychain, error is -26275")) << log.text();
    EXPECT_FALSE(log.contains("pw-b")) << log.text();

    // A new account naming the stored identifier and user name, so that removal has to reach the
    // damaged keychain.
    auto account = std::make_shared<HSAccount>(type_);
    account->setIdentifier("acc-1");
    account->setUsername("alice");
    Outcome removed = remove(account);
    // Removal fails with ErrorKeychain and its own French message, with the completion arriving
    // through the main queue as for any removal.
    EXPECT_FALSE(removed.success);
    ASSERT_NE(removed.error, nullptr);
    EXPECT_TRUE(removed.error->is(HSAccountStore::ErrorDomain, HSAccountStore::ErrorKeychain));
    EXPECT_EQ(removed.error->localizedDescription(),
              "Votre compte n'a pas pu être retiré de cet appareil. Merci de réessayer.");

    // Neither failure changed the index.
    EXPECT_EQ(store_->allAccounts(), indexBefore);
    EXPECT_EQ(notifications_, 1);  // the first, successful save only
}

TEST_F(AccountStoreTest, RemovalDeletesTheSecretAtOnceAndTheIndexEntryOnTheNextMainQueueTurn) {
    ASSERT_TRUE(request("acc-1", "alice", "pw").success);
    auto account = store_->accountsWithAccountType(type_).at(0);

    auto outcome = std::make_shared<Outcome>();
    store_->removeAccount(account, [outcome](bool success, core::ErrorPtr error) {
        *outcome = Outcome{true, success, std::move(error)};
    });
    // The secret is deleted inside removeAccount, before it returns. At this point the completion
    // has not run and the index entry is still there.
    EXPECT_EQ(secret("acc-1", "alice"), std::nullopt);
    EXPECT_FALSE(outcome->called);
    EXPECT_TRUE(store_->allAccounts().contains("acc-1"));
    EXPECT_TRUE(store_->accountsWithAccountType(type_).empty());  // no secret, so skipped

    // One main-queue turn later the entry is gone, the completion reports success, and a second
    // notification has been posted.
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return outcome->called; }));
    EXPECT_TRUE(outcome->success);
    EXPECT_EQ(outcome->error, nullptr);
    EXPECT_FALSE(store_->allAccounts().contains("acc-1"));
    EXPECT_EQ(notifications_, 2);

    // An account that was never stored is removed all the same.
    auto stranger = std::make_shared<HSAccount>(type_);
    stranger->setIdentifier("never");
    stranger->setUsername("nobody");
    Outcome again = remove(stranger);
    EXPECT_TRUE(again.success);
    EXPECT_EQ(again.error, nullptr);
    // Removing it still posts a change notification, the third one.
    EXPECT_EQ(notifications_, 3);
}

TEST_F(AccountStoreTest, EachLookupOfTheTypeMakesANewTypeObject) {
    // A second lookup gives another object with the same identifier, since the plug-in builds one
    // per request.
    auto again = store_->accountTypeWithAccountTypeIdentifier(kTypeIdentifier);
    EXPECT_NE(again, type_);
    EXPECT_EQ(again->identifier(), kTypeIdentifier);
    // The key the store names itself by is a fixed string.
    EXPECT_EQ(HSAccountStore::storeKey(), "rez.azivizivuvuzav.AccountStore");
}

// Programming errors stop the program with their fixed messages.
struct MisuseCase {
    // label names the test instance, misuse is the call that must stop the program, and message is
    // the pattern its output must match.
    const char* label;
    void (*misuse)();
    const char* message;
};

class AccountMisuseDeathTest : public testing::TestWithParam<MisuseCase> {};

// EXPECT_DEATH runs the misuse in a child process and passes only if that process dies with output
// matching the message.
TEST_P(AccountMisuseDeathTest, StopsOnTheAssertion) { EXPECT_DEATH(GetParam().misuse(), GetParam().message); }

// The cases are an unknown type identifier, an account built without a type, and the base account
// type's request and check, which have no implementation. The last argument names each instance by
// its label.
INSTANTIATE_TEST_SUITE_P(
    Accounts, AccountMisuseDeathTest,
    testing::Values(
        MisuseCase{"unknownType", [] { HSAccountStore::defaultStore()->accountTypeWithAccountTypeIdentifier("nope"); },
                   "no account type found for identifier: nope"},
        MisuseCase{"accountWithoutType", [] { HSAccount account(nullptr); },
                   "Invalid parameter not satisfying: type != nil"},
        MisuseCase{"baseTypeRequest",
                   [] { HSAccountType().requestAccessToAccountsWithOptions(core::Value(), nullptr); },
                   "not implemented"},
        MisuseCase{"baseTypeCheck", [] { HSAccountType().checkAccessToAccount(nullptr, nullptr); }, "not implemented"}),
    [](const testing::TestParamInfo<MisuseCase>& param) { return std::string(param.param.label); });

}  // namespace
