#pragma once
// BCClient: the news web client, one shared object for the process. It reads
// the news web service through the data pipeline into the news store (GET
// requests with the application's User-Agent, answers decoded by the news
// decoders and merged into the store), posts forms to it (read marks,
// follows, comments and the account operations) and keeps the reader's
// session: the signed-in account (kept in the account store, its password in
// the keychain) and the session cookie (in the shared cookie store, which
// the reads and the posts both use).
//
//   auto client = BCClient::sharedClient();
//   client->listArticlesForThema(core::Value("12"), instance->hostURL(), {{"de", 0u}, {"a", 15u}},
//                                [](const core::Value& articles, core::ErrorPtr error) { ... });
//   client->loginWithOptions({{BCClientLoginKey, "lea"}, {BCClientPasswordKey, password}},
//                            [](bool success, core::ErrorPtr error) { ... });
//
// The client owns the signed-in session: the account, and the identifier of
// the account the last login built. The news account type (BCAccountType)
// performs the login for the account store over this client and reports
// the account it built back to it (setGrantedAccountIdentifier); the client
// never reads the account type. The sources are split by role: BCClient.cpp
// (the shared client and the reads), BCClientPosts.cpp, BCClientSession.cpp.
//
// Identifiers and texts are percent-escaped wherever they go into a path or a
// query. A host URL taken from the news data that is missing ends the
// operation with BCClientErrorMissingHost instead of a request. The posts that
// carry a password (login, sign-up, password change) go only to the
// configured base URL ("brivo.hostname"), never to a host named by the data.
//
// Main thread only (checked: a use from another thread stops the program);
// every completion runs on the main thread and may be empty.

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "libs/pipeline/RUDClient.h"
#include "platform/core/objects/Class.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/core/objects/Object.h"
#include "platform/core/formats/URL.h"
#include "platform/core/threads/ThreadChecker.h"
#include "platform/net/URLRequest.h"
#include "platform/store/ManagedObjectContext.h"

class HSAccount;

// The keys of the login options.
inline constexpr const char* BCClientLoginKey = "login";
inline constexpr const char* BCClientPasswordKey = "password";

inline constexpr const char* BCClientDidLoginNotification = "BCClientDidLoginNotification";
// Its user info holds, under "error", the error as a dictionary: "domain",
// "code" and "userInfo" (whose "NSLocalizedDescription" is the text to show).
inline constexpr const char* BCClientDidFailToLoginNotification = "BCClientDidFailToLoginNotification";
inline constexpr const char* BCClientDidLogoutNotification = "BCClientDidLogoutNotification";

// The errors of the service's answers to the posts: the code of the account
// operation (1 login check, 2 password change, 3 sign-up, 4 account
// deletion, 5 password reset), or, for the plain posts, the answer's own
// negative "errno"; the description is the answer's "msg".
inline constexpr const char* BCClientAPIErrorDomain = "diz.brivo.api";
inline constexpr long BCClientAPIErrorCheckLogin = 1;
inline constexpr long BCClientAPIErrorUpdatePassword = 2;
inline constexpr long BCClientAPIErrorCreateAccount = 3;
inline constexpr long BCClientAPIErrorRemoveAccount = 4;
inline constexpr long BCClientAPIErrorResetPassword = 5;

// The errors of the login: 2 the service refused the request (4xx), 3 the
// account is deactivated (409) or the service said no, 4 the service failed
// (5xx, or a login answer that opened no session).
inline constexpr const char* BCAccountErrorDomain = "diz.brivo.service.account";
inline constexpr long BCAccountErrorClient = 2;
inline constexpr long BCAccountErrorRefused = 3;
inline constexpr long BCAccountErrorServer = 4;

// The client's own errors, for input it cannot send.
inline constexpr const char* BCClientErrorDomain = "diz.tenvora.BCClientErrorDomain";
// The host URL that the news data should give is missing.
inline constexpr long BCClientErrorMissingHost = 1;
// A list was asked for without its subject (a user, a dossier, a thema, ...).
inline constexpr long BCClientErrorMissingSubject = 2;
// The answer to a post has no status entry for it, or one that is no number.
inline constexpr long BCClientErrorMissingStatus = 3;
// A form carrying the reader's password was redirected to another origin;
// it was not sent there.
inline constexpr long BCClientErrorInsecureRedirect = 4;

class BCClient : public core::Object {
    CORE_OBJECT(BCClient)

public:
    // (the objects, or for the single reads the one object; error)
    using Completion = std::function<void(const core::Value& result, core::ErrorPtr error)>;
    // (success, error)
    using PostCompletion = std::function<void(bool success, core::ErrorPtr error)>;
    using Options = core::Dictionary;

    // Sets `account` to the stored news account: a reader who logged in
    // before is signed in from the start, without any request.
    BCClient();

    static core::Ref<BCClient> sharedClient();
    // Replaces the shared client with a new one (a change of environment or
    // of home, in practice the tests).
    static void resetSharedClient();
    // "<display name> <build> (<device model>; <system name> <system version>; <locale>)", made once.
    static const std::string& userAgent();

    // A GET request for the URL with the "User-Agent" header.
    core::Ref<net::URLRequest> urlRequestForURL(const core::URL& url) const;
    // The largest answer to a read of one page of "a" items (the lists'
    // pages of 15): 64 KiB an item asked, at least 1 MiB; an answer past it
    // is refused as it arrives (net::URLErrorDataLengthExceedsMaximum), so
    // nothing of it is read or stored. 0 (the fetcher's own bound) for
    // options that ask for no count, or for more than that bound holds.
    static std::size_t maximumBodySizeForPage(const Options& options);
    // The largest answer to the listing of instances (listInstance): a few
    // instances with their themas are a few kilobytes; this holds some
    // 3,500 themas, whose listing still costs the program no more than the
    // pipeline's aim (4 times the answer plus 8 MB), where 100,000 (7 MB)
    // took its peak from 175 to 340 MB. An answer past it is refused as it
    // arrives, like a page's (net::URLErrorDataLengthExceedsMaximum), and
    // the instances stored stay as they are.
    static constexpr std::size_t InstanceListingMaximumBodySize = 256 * 1024;

    // ---- reads (through the pipeline) --------------------------------------------------
    void listInstance(Completion completion);
    void listLatestArticlesFromHostname(const std::optional<core::URL>& host, const Options& options,
                                        Completion completion);
    // Without a host (a thema of no instance) the client's own host is read.
    void listArticlesForThema(const core::Value& themaIdentifier, const std::optional<core::URL>& host,
                              const Options& options, Completion completion);
    void searchArticlesWithSearchPattern(const std::string& pattern, const std::optional<core::URL>& host,
                                         const Options& options, Completion completion);
    void searchDossiersWithSearchPattern(const std::string& pattern, const std::optional<core::URL>& host,
                                         const Options& options, Completion completion);
    void listArticlesFromDossiers(const core::Array& dossierIdentifiers, const std::optional<core::URL>& host,
                                  const Options& options, Completion completion);
    // Every returned article is marked unread.
    void listUnreadArticlesFromDossiers(const core::Array& dossierIdentifiers, const std::optional<core::URL>& host,
                                        const Options& options, Completion completion);
    void readArticle(const core::Value& articleIdentifier, const std::optional<core::URL>& host, Completion completion);
    void readDossier(const core::Value& dossierIdentifier, const std::optional<core::URL>& host, Completion completion);
    // The dossiers the user follows. When that user is the current user at
    // the answer, the returned dossiers are linked to them and the dossiers
    // they no longer follow are unlinked; otherwise nothing is linked.
    void listDossiersForUser(const core::Value& userIdentifier, const std::optional<core::URL>& host,
                             Completion completion);
    // The comments are linked to the stored article (none when it is not stored).
    void listCommentsForArticle(const core::Value& articleIdentifier, const std::optional<core::URL>& host,
                                const Options& options, Completion completion);
    // The session user ("/sess" on the shared client's host), or nothing.
    void currentSessionWithCompletion(Completion completion);

    // ---- posts ---------------------------------------------------------------------------
    // Success needs a 2xx answer in the envelope whose status entries are all
    // 0 or more; only then is the stored object changed.
    void setArticleAsRead(const core::Value& articleIdentifier, const std::optional<core::URL>& host,
                          PostCompletion completion);
    void setDossierAsRead(const std::string& dossierIdentifier, const std::optional<core::URL>& host,
                          PostCompletion completion);
    void addDossier(const std::string& dossierIdentifier, PostCompletion completion);
    void removeDossier(const std::string& dossierIdentifier, PostCompletion completion);
    void postComment(const std::string& comment, const core::Value& articleIdentifier,
                     const std::optional<core::URL>& host, PostCompletion completion);
    // Account operations: success needs the answer's own status entry with
    // an "errno" of 0 or more.
    void checkLoginAvailable(const std::string& login, PostCompletion completion);
    void updatePassword(const std::string& oldPassword, const std::string& newPassword, PostCompletion completion);
    void createAccount(const core::Dictionary& fields, PostCompletion completion);
    void removeAccountCompletion(PostCompletion completion);
    void resetPassword(const std::string& login, PostCompletion completion);

    // (body, HTTP status or 0, error)
    using FetchCompletion = std::function<void(const core::Data& body, long statusCode, core::ErrorPtr error)>;
    // Fetches a form request with the shared cookie store. A form that
    // carries the reader's password (`secret`) is never posted again to
    // another origin than its own: such a redirect ends the fetch with
    // BCClientErrorInsecureRedirect.
    static void fetchForm(const core::Ref<net::URLRequest>& request, bool secret, FetchCompletion completion);

    // The answer rule of the account posts (a fetch's body, status and error).
    static void processBrivoPostResponse(const core::Data& body, long statusCode, const core::ErrorPtr& error,
                                         const std::string& requestCode, long requestErrorCode,
                                         const PostCompletion& completion);

    // ---- session ---------------------------------------------------------------------------
    // The last stored account of the news account type, or null.
    static core::Ref<HSAccount> storedAccount();
    bool isLoggedIn() const {
        CORE_CHECK_THREAD(threadChecker_);
        return account_ != nullptr;
    }
    const core::Ref<HSAccount>& account() const {
        CORE_CHECK_THREAD(threadChecker_);
        return account_;
    }
    void setAccount(core::Ref<HSAccount> account) {
        CORE_CHECK_THREAD(threadChecker_);
        account_ = std::move(account);
    }
    // Logs in with the options (BCClientLoginKey, BCClientPasswordKey, all
    // sent as form fields). On success the new account is the one stored
    // news account; on failure no news account stays stored.
    void loginWithOptions(const core::Dictionary& options, PostCompletion completion);
    // Removes the account, deletes the session cookies of every news host
    // the client knows and posts "BCClientDidLogoutNotification".
    void logoutCompletion(PostCompletion completion);
    void checkAccountCompletion(PostCompletion completion);

    // The identifier of the account that the last successful login built:
    // the news account type sets it on the shared client when it grants
    // access, a login clears it first and then keeps that one news account.
    const std::string& grantedAccountIdentifier() const;
    void setGrantedAccountIdentifier(std::string identifier);

    // The hosts whose cookies a logout deletes: the client's host, every host
    // the client was asked to use, and every stored instance's host.
    std::vector<core::URL> newsHosts();

    // ---- properties, made on first use -------------------------------------------------
    // From the setting "brivo.hostname".
    std::optional<core::URL> hostURL();
    void setHostURL(std::optional<core::URL> url) {
        CORE_CHECK_THREAD(threadChecker_);
        hostURL_ = std::move(url);
    }
    const core::Ref<store::ManagedObjectContext>& managedObjectContext();
    void setManagedObjectContext(core::Ref<store::ManagedObjectContext> context) {
        CORE_CHECK_THREAD(threadChecker_);
        context_ = std::move(context);
    }
    const core::Ref<RUDClient>& client();
    void setClient(core::Ref<RUDClient> client) {
        CORE_CHECK_THREAD(threadChecker_);
        client_ = std::move(client);
    }

private:
    using Fields = std::vector<std::pair<std::string, std::string>>;
    // GET `path` resolved against `host` through the pipeline; a missing host
    // ends in BCClientErrorMissingHost on the next turn of the main loop.
    // `maximumBodySize` bounds the answer (0: the fetcher's own bound).
    void process(const std::string& path, const std::optional<core::URL>& host, Completion completion,
                 std::size_t maximumBodySize = 0);
    // POST the fields to `path` resolved against `host`.
    void post(const std::string& path, const std::optional<core::URL>& host, const Fields& fields, bool secret,
              FetchCompletion completion);
    void plainPost(const std::string& path, const std::optional<core::URL>& host, const Fields& fields,
                   std::function<void()> onSuccess, PostCompletion completion);
    void accountPost(const std::string& path, const Fields& fields, const std::string& requestCode, long errorCode,
                     PostCompletion completion);
    void rememberHost(const core::URL& host);

    void didLogin();
    void didFailToLoginWithError(const core::ErrorPtr& error);
    void didLogout();
    void didFailToLogoutWithError(const core::ErrorPtr& error);
    void didCheckAccount() {}
    void didFailToCheckAccountWithError(const core::ErrorPtr& error);

    std::optional<core::URL> hostURL_;
    core::Ref<store::ManagedObjectContext> context_;
    core::Ref<RUDClient> client_;
    core::Ref<HSAccount> account_;
    std::set<std::string> usedHosts_;
    std::string grantedAccountIdentifier_;
    // Every member but the shared client's slot checks it.
    core::ThreadChecker threadChecker_{core::ThreadChecker::mainThread};
};

// Percent-escapes an identifier or a text for a path or a query.
std::string BCEscapedPathArgument(const core::Value& value);
