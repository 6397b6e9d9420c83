/*
 * Implements the news account type. requestAccessToAccountsWithOptions posts the options as a
 * login form. It judges the answer by its HTTP status, by the JSON errno table and by whether a
 * new session cookie was set. It then asks BCClient for the current session and builds an
 * HSAccount from the returned BCUser. Every news host's cookies are deleted before the post, so
 * only cookies set by this login can count. checkAccessToAccount only asks whether the current
 * session yields a user. Both methods check the calling thread with threadChecker_ and report
 * through completions called from the asynchronous callbacks.
 */
#include "news/services/service/BCAccountType.h"

#include <algorithm>
#include <vector>

#include "libs/accounts/HSAccount.h"
#include "libs/accounts/HSAccountCredential.h"
#include "libs/pipeline/form/RUDMutablePOSTURLRequest.h"
#include "news/services/service/BCClient.h"
#include "news/services/resources/BCResources.h"
#include "news/services/model/BCUser.h"
#include "platform/core/diagnostics/Assert.h"
#include "platform/core/formats/JSON.h"
#include "platform/net/HTTPCookieStorage.h"
#include "platform/net/HTTPFetcher.h"

CORE_DEFINE_CLASS(BCAccountType, HSAccountType)

namespace {

// The description is the localized text of the key, or the key itself when the bundle is missing.
core::ErrorPtr accountError(long code, const char* key) {
    std::string description = BCLocalizedString(key).value_or(key);
    return core::Error::make(BCAccountErrorDomain, code, description);
}

// The errors of an unsuccessful HTTP status; other failures pass unchanged.
core::ErrorPtr loginStatusError(const core::ErrorPtr& error) {
    // Only HTTP-status errors are mapped. For example, status 409 becomes BCAccountErrorRefused
    // with the deactivated-account text, 404 becomes BCAccountErrorClient and 503 becomes
    // BCAccountErrorServer.
    if (!error || error->domain() != net::HTTPFetcher::StatusDomain) return error;
    long status = error->code();
    if (status == 409) return accountError(BCAccountErrorRefused, "connection_failed.account_deactivated");
    if (status >= 400 && status <= 499) return accountError(BCAccountErrorClient, "connection_failed.client_error");
    if (status >= 500 && status <= 599) return accountError(BCAccountErrorServer, "connection_failed.server_error");
    // Any other status outside 400 to 599, such as a 3xx, keeps the raw status error.
    return error;
}

// Non-string values, such as numbers, are sent as their description.
std::string textOf(const core::Value& value) { return value.isString() ? value.string() : value.description(); }

// Whether the store holds a cookie for the login's host that was not there,
// with that value, before the login: one that the login's answers set (the
// redirects' included). A cookie left from earlier never counts.
bool setNewCookie(const std::vector<net::HTTPCookie>& before, const core::URL& loginURL) {
    for (const net::HTTPCookie& cookie :
         net::HTTPCookieStorage::sharedHTTPCookieStorage().cookiesForHost(loginURL.host())) {
        // A cookie counts as old only when its name, domain, path and value all match, so a
        // same-named cookie with a new value counts as new.
        bool old = std::any_of(before.begin(), before.end(), [&](const net::HTTPCookie& b) {
            return b.name == cookie.name && b.domain == cookie.domain && b.path == cookie.path &&
                   b.value == cookie.value;
        });
        if (!old) return true;
    }
    return false;
}

}  // namespace

BCAccountType::BCAccountType() {
    setIdentifier(BCServiceAccountTypeIdentifier);
    setAccountTypeDescription("Brivo news account");
    setAccessGranted(false);
}

void BCAccountType::requestAccessToAccountsWithOptions(const core::Value& options, RequestCompletion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    auto client = BCClient::sharedClient();
    auto host = client->hostURL();
    // Both assertions need the client's host, because the login path is resolved against it.
    CORE_ASSERT(host.has_value(), "No hostURL, can't go further");
    auto url = core::URL::parse("/login/api/connect/", *host);
    CORE_ASSERT(url.has_value(), "No hostURL, can't go further");

    // Whatever session the store still holds, under any path, belongs to
    // whoever logged in before: it is not sent with the form, and only a
    // cookie that this login's answers set may open the session.
    auto& cookies = net::HTTPCookieStorage::sharedHTTPCookieStorage();
    // The cookies are deleted before the snapshot is taken. The snapshot therefore holds only the
    // login host's cookies that survived, and setNewCookie compares against it.
    for (const core::URL& newsHost : client->newsHosts()) cookies.deleteCookiesForHost(newsHost.host());
    std::vector<net::HTTPCookie> cookiesBefore = cookies.cookiesForHost(url->host());

    auto request = RUDMutablePOSTURLRequest::requestWithURL(*url);
    if (options.isDictionary()) {
        // Every option entry becomes a form field, with its key as the field name and its value as
        // text. The login and password are therefore sent under their option keys.
        for (const auto& [field, value] : options.dictionary())
            request->setValueForHTTPFormField(textOf(value), textOf(field));
    }
    std::string login = options.isDictionary() ? textOf(options[BCClientLoginKey]) : std::string();
    std::string password = options.isDictionary() ? textOf(options[BCClientPasswordKey]) : std::string();
    // The callbacks hold this strong reference so that the account type outlives the asynchronous
    // calls.
    auto self = std::static_pointer_cast<BCAccountType>(ref());
    BCClient::fetchForm(
        request, true,
        [self, client, loginURL = *url, cookiesBefore = std::move(cookiesBefore), login, password,
         completion = std::move(completion)](const core::Data& body, long status, core::ErrorPtr error) {
            // A transport error or any status outside 2xx ends the login here. A bare status is
            // first wrapped into a status error so that loginStatusError can map it.
            if (error || status < 200 || status > 299) {
                completion(nullptr,
                           loginStatusError(error ? error : core::Error::make(net::HTTPFetcher::StatusDomain, status)));
                return;
            }
            core::ErrorPtr parseError;
            core::Value content = core::JSON::parse(
                std::string_view(reinterpret_cast<const char*>(body.data()), body.size()), &parseError);
            // An unparsable body fails with the parser's own error.
            if (parseError) {
                completion(nullptr, parseError);
                return;
            }
            const core::Value& tab = content.isDictionary() ? content["errno_tab"] : core::Value();
            core::Value entry;
            if (tab.isDictionary()) {
                // "login_connect" is used in preference to "sess" when both are present.
                if (tab.dictionary().contains("login_connect")) {
                    entry = tab["login_connect"];
                } else if (tab.dictionary().contains("sess")) {
                    entry = tab["sess"];
                }
            }
            const core::Value& errnoValue = entry.isDictionary() ? entry["errno"] : core::Value();
            // The errno may be a number or text. Only an integer value below zero means refusal,
            // and the entry's "msg" then becomes the error's text.
            if ((errnoValue.isNumber() || errnoValue.isString()) && errnoValue.integerValue() < 0) {
                const core::Value& message = entry["msg"];
                completion(nullptr, message.isString() ? core::Error::make(BCAccountErrorDomain, BCAccountErrorRefused,
                                                                           message.string())
                                                       : nullptr);
                return;
            }
            // An answer that accepts the reader but opens no session cannot be
            // told apart from a broken service: the login fails.
            if (!setNewCookie(cookiesBefore, loginURL)) {
                completion(nullptr, accountError(BCAccountErrorServer, "connection_failed.server_error"));
                return;
            }
            client->currentSessionWithCompletion(
                [self, client, login, password, completion](const core::Value& result, core::ErrorPtr sessionError) {
                    // The session must yield a BCUser; otherwise the session's error, if any, is
                    // passed on.
                    auto user = result.objectAs<BCUser>();
                    if (!user || sessionError) {
                        completion(nullptr, sessionError);
                        return;
                    }
                    auto account = std::make_shared<HSAccount>(self);
                    account->setCredential(std::make_shared<HSAccountCredential>(login, password));
                    account->setUsername(login);
                    account->setAccountDescription(self->accountTypeDescription());
                    // The account's identifier is the text of the user's identifier, and the
                    // client records it as the granted account.
                    account->setIdentifier(user->identifier().description());
                    client->setGrantedAccountIdentifier(account->identifier());
                    completion(account, nullptr);
                });
        });
}

void BCAccountType::checkAccessToAccount(core::Ref<HSAccount>, CheckCompletion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    BCClient::sharedClient()->currentSessionWithCompletion(
        [completion = std::move(completion)](const core::Value& result, core::ErrorPtr error) {
            // The given account is not consulted: access holds whenever the current session yields
            // a user.
            completion(result.objectAs<BCUser>() != nullptr, error);
        });
}
