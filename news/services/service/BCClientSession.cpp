// BCClient's session: the signed-in account (kept in the account store),
// the login through the news account type, the logout and the account check.
#include "libs/accounts/HSAccount.h"
#include "libs/accounts/HSAccountStore.h"
#include "libs/accounts/HSAccountType.h"
#include "news/services/model/BCUser.h"
#include "news/services/service/BCClient.h"
#include "news/services/service/BCClientSupport.h"
#include "platform/core/diagnostics/Log.h"
#include "platform/core/threads/DispatchQueue.h"
#include "platform/net/HTTPCookieStorage.h"

// ---- session -------------------------------------------------------------------------------

core::Ref<HSAccount> BCClient::storedAccount() {
    // This static member checks against the shared main-thread checker, since it has no instance
    // checker to use.
    CORE_CHECK_THREAD(bcclient::mainThreadChecker());
    auto store = HSAccountStore::defaultStore();
    auto accounts =
        store->accountsWithAccountType(store->accountTypeWithAccountTypeIdentifier(BCServiceAccountTypeIdentifier));
    // When several news accounts are stored, the last one in the store's list wins; nullptr when
    // there are none.
    return accounts.empty() ? nullptr : accounts.back();
}

namespace {

// Removes the accounts one after the other, then calls `then`.
void removeAccounts(std::vector<core::Ref<HSAccount>> accounts, std::function<void()> then) {
    // The recursion ends here, so `then` runs exactly once: right away for an empty list, or after
    // the last removal's callback.
    if (accounts.empty()) {
        then();
        return;
    }
    // Accounts are removed from the back of the vector, one at a time; each removal's callback
    // starts the next.
    auto account = accounts.back();
    accounts.pop_back();
    HSAccountStore::defaultStore()->removeAccount(
        account, [accounts = std::move(accounts), then = std::move(then)](bool success, core::ErrorPtr error) mutable {
            if (!success) CORE_LOG("cannot remove a news account: %@", error);
            // A failed removal is only logged: the chain goes on, so `then` still runs even when
            // some accounts remain stored.
            removeAccounts(std::move(accounts), std::move(then));
        });
}

// The same query as storedAccount, but without its thread check.
std::vector<core::Ref<HSAccount>> storedNewsAccounts() {
    auto store = HSAccountStore::defaultStore();
    return store->accountsWithAccountType(store->accountTypeWithAccountTypeIdentifier(BCServiceAccountTypeIdentifier));
}

}  // namespace

void BCClient::loginWithOptions(const core::Dictionary& options, PostCompletion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    auto store = HSAccountStore::defaultStore();
    auto type = store->accountTypeWithAccountTypeIdentifier(BCServiceAccountTypeIdentifier);
    auto self = std::static_pointer_cast<BCClient>(ref());
    // Cleared before the request. The filter below keeps only an account whose identifier equals a
    // value set through setGrantedAccountIdentifier after this point, so a value left over from an
    // earlier login keeps nothing.
    grantedAccountIdentifier_.clear();
    store->requestAccessToAccountsWithType(
        type, core::Value(options), [self, completion = std::move(completion)](bool granted, core::ErrorPtr error) {
            // Exactly one news account stays stored: the one this login
            // built. A failed login leaves none, so that the reader signed in
            // before is never signed back in in place of the one who tried.
            std::vector<core::Ref<HSAccount>> obsolete;
            for (const auto& account : storedNewsAccounts()) {
                // Example: with stored accounts A and B and a granted identifier of B, only A is
                // removed. When access is refused, both are removed.
                if (!granted || account->identifier() != self->grantedAccountIdentifier_) obsolete.push_back(account);
            }
            removeAccounts(std::move(obsolete), [self, granted, error, completion] {
                if (granted) {
                    // account_ is read back from the store after the removals, so it is the
                    // account that stayed stored, or nullptr when none did.
                    self->account_ = storedAccount();
                    self->didLogin();
                } else {
                    self->account_ = nullptr;
                    self->didFailToLoginWithError(error);
                }
                // The completion runs after didLogin or didFailToLoginWithError, so observers of
                // the notifications hear first.
                if (completion) completion(granted, error);
            });
        });
}

void BCClient::didLogin() {
    CORE_CHECK_THREAD(threadChecker_);
    // A granted login without a current user is undone through logoutCompletion, so only the
    // logout notification is posted.
    if (BCUser::currentUser()) {
        core::NotificationCenter::defaultCenter().post(BCClientDidLoginNotification, this);
    } else {
        logoutCompletion(nullptr);
    }
}

void BCClient::didFailToLoginWithError(const core::ErrorPtr& error) {
    CORE_CHECK_THREAD(threadChecker_);
    // With an error, the notification carries its domain, code and userInfo under "error"; without
    // one it carries no user info.
    if (error) {
        CORE_LOG("A login error occured : %@", error);
        core::NotificationCenter::defaultCenter().post(
            BCClientDidFailToLoginNotification, this,
            core::Dictionary{
                {"error", core::Dictionary{
                              {"domain", error->domain()}, {"code", error->code()}, {"userInfo", error->userInfo()}}}});
    } else {
        CORE_LOG("An obscure login error occured : there is no error description !");
        core::NotificationCenter::defaultCenter().post(BCClientDidFailToLoginNotification, this);
    }
}

void BCClient::logoutCompletion(PostCompletion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    auto self = std::static_pointer_cast<BCClient>(ref());
    // With an account, the result of removing it from the store decides between didLogout and
    // didFailToLogoutWithError, and the completion runs after either.
    if (account_) {
        HSAccountStore::defaultStore()->removeAccount(
            account_, [self, completion = std::move(completion)](bool success, core::ErrorPtr error) {
                if (success) {
                    self->didLogout();
                } else {
                    self->didFailToLogoutWithError(error);
                }
                if (completion) completion(success, error);
            });
        return;
    }
    // Without an account the logout still completes asynchronously on the main queue. In this
    // branch the completion runs before didLogout.
    core::DispatchQueue::main().async([self, completion = std::move(completion)] {
        if (completion) completion(true, nullptr);
        self->didLogout();
    });
}

void BCClient::didLogout() {
    CORE_CHECK_THREAD(threadChecker_);
    // The account is dropped first, then the cookies of every news host, then the logout
    // notification is posted.
    account_ = nullptr;
    auto& cookies = net::HTTPCookieStorage::sharedHTTPCookieStorage();
    // Every cookie of the news hosts, whatever its path.
    for (const core::URL& host : newsHosts()) cookies.deleteCookiesForHost(host.host());
    core::NotificationCenter::defaultCenter().post(BCClientDidLogoutNotification, this);
}

void BCClient::didFailToLogoutWithError(const core::ErrorPtr& error) {
    CORE_CHECK_THREAD(threadChecker_);
    // The keychain refused to delete the account's item: the reader stays
    // signed in, and the caller gets the error.
    CORE_LOG("cannot log out: %@", error);
}

void BCClient::checkAccountCompletion(PostCompletion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    auto self = std::static_pointer_cast<BCClient>(ref());
    // Without an account the check answers false with no error, asynchronously on the main queue.
    if (!account_) {
        core::DispatchQueue::main().async([completion = std::move(completion)] {
            if (completion) completion(false, nullptr);
        });
        return;
    }
    // Saving the account through the store is the check; its result decides between
    // didCheckAccount and didFailToCheckAccountWithError.
    HSAccountStore::defaultStore()->saveAccount(
        account_, [self, completion = std::move(completion)](bool success, core::ErrorPtr error) {
            if (success) {
                self->didCheckAccount();
            } else {
                self->didFailToCheckAccountWithError(error);
            }
            if (completion) completion(success, error);
        });
}

void BCClient::didFailToCheckAccountWithError(const core::ErrorPtr& error) {
    CORE_CHECK_THREAD(threadChecker_);
    // Only an error in the account-check domain logs the reader out. A null error or one from
    // another domain keeps the session.
    if (error && error->domain() == HSAccountTypeAccountCheckErrorDomain) logoutCompletion(nullptr);
}

const std::string& BCClient::grantedAccountIdentifier() const {
    CORE_CHECK_THREAD(threadChecker_);
    return grantedAccountIdentifier_;
}

void BCClient::setGrantedAccountIdentifier(std::string identifier) {
    CORE_CHECK_THREAD(threadChecker_);
    grantedAccountIdentifier_ = std::move(identifier);
}
