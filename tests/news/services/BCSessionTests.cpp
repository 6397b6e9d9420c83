// The news session: the login against the service (its form, the session
// cookie, the account kept in the account store with its password in the
// keychain only), the failures of the login, the one account kept, the
// logout and the sign-in at start.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "libs/accounts/HSAccount.h"
#include "libs/accounts/HSAccountCredential.h"
#include "libs/accounts/HSAccountStore.h"
#include "libs/accounts/HSAccountType.h"
#include "news/services/model/BCUser.h"
#include "platform/core/formats/JSON.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/net/HTTPCookieStorage.h"
#include "platform/net/HTTPFetcher.h"
#include "platform/net/URLError.h"
#include "tests/news/services/NewsServicesTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RunLoopDrivers.h"

using namespace newstest;

namespace {

// Records the client's notifications in the order they come.
class NotificationRecorder {
public:
    // Registers one observer per client notification, with a null object so that any sender is
    // recorded. The lambdas capture this, so the recorder must stay at its address for as long as
    // it is alive.
    NotificationRecorder() {
        for (const char* name :
             {BCClientDidLoginNotification, BCClientDidFailToLoginNotification, BCClientDidLogoutNotification}) {
            tokens_.push_back(core::NotificationCenter::defaultCenter().addObserver(
                name, nullptr, [this](const core::Notification& notification) {
                    names.push_back(notification.name);
                    userInfos.push_back(notification.userInfo);
                }));
        }
    }
    // Removes every observer token, so a recorder going out of scope stops recording and later
    // tests are not affected.
    ~NotificationRecorder() {
        for (auto token : tokens_) core::NotificationCenter::defaultCenter().removeObserver(token);
    }
    // Parallel vectors: entry i of userInfos belongs to the notification named at entry i of
    // names.
    std::vector<std::string> names;
    std::vector<core::Dictionary> userInfos;

private:
    std::vector<core::NotificationCenter::Token> tokens_;
};

// Counts the accounts of the news service's account type in the default account store. Tests use
// it to check that at most one account is kept.
std::size_t newsAccountCount() {
    auto store = HSAccountStore::defaultStore();
    return store->accountsWithAccountType(store->accountTypeWithAccountTypeIdentifier(BCServiceAccountTypeIdentifier))
        .size();
}

// Every file under the directory named by the environment variable, as one text.
std::string filesUnder(const char* variable) {
    // Returns an empty string when the variable is unset or its path does not exist. Otherwise it
    // concatenates the raw bytes of every regular file in directory-walk order, which is enough
    // for a substring search.
    std::string all;
    const char* root = std::getenv(variable);
    if (!root || !std::filesystem::exists(root)) return all;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        all += text.str();
    }
    return all;
}

// Tests use client, server, login(), post() and the other helpers from the NewsClientTest fixture.
class NewsSession : public NewsClientTest {};

TEST_F(NewsSession, ALoginPostsTheFormKeepsTheSessionAndStoresTheAccount) {
    NotificationRecorder notifications;
    testsupport::LogCapture log;
    PostResult result = login();
    ASSERT_TRUE(result.success) << (result.error ? result.error->description() : "");
    EXPECT_TRUE(client->isLoggedIn());
    EXPECT_EQ(notifications.names, std::vector<std::string>{BCClientDidLoginNotification});

    // Request 0 is the login form and request 1 is the session read, hence at least two requests.
    auto requests = server.requests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/login/api/connect/");
    EXPECT_EQ(requests[0].header("Host"), "www.brivo.test");
    EXPECT_EQ(core::Value(formFields(requests[0].body)),
              core::Value(core::Dictionary{{"login", ReaderLogin}, {"password", ReaderPassword}}));
    // The session read after the login carries the new session cookie.
    EXPECT_EQ(requests[1].path, "/sess");
    EXPECT_NE(requests[1].header("Cookie").value_or("").find(SessionCookie), std::string::npos);
    EXPECT_FALSE(net::HTTPCookieStorage::sharedHTTPCookieStorage().cookiesForURL(host()).empty());

    auto account = client->account();
    ASSERT_TRUE(account);
    EXPECT_EQ(account->identifier(), "42");
    EXPECT_EQ(account->username(), ReaderLogin);
    // The account credential keeps the login in its token slot and the password in its
    // token-secret slot.
    EXPECT_EQ(account->credential()->oauthToken(), std::optional<std::string>(ReaderLogin));
    EXPECT_EQ(account->credential()->oauthTokenSecret(), std::optional<std::string>(ReaderPassword));
    EXPECT_EQ(account->accountType()->identifier(), BCServiceAccountTypeIdentifier);
    ASSERT_TRUE(BCUser::currentUser());
    EXPECT_EQ(BCUser::currentUser()->identifier(), core::Value(42));

    // The password is in the keychain only: not in the user defaults, the
    // cookies or the log.
    EXPECT_EQ(filesUnder("XDG_CONFIG_HOME").find(ReaderPassword), std::string::npos);
    EXPECT_EQ(log.text().find(ReaderPassword), std::string::npos);
    EXPECT_EQ(BCClient::storedAccount()->credential()->oauthTokenSecret(), std::optional<std::string>(ReaderPassword));
}

TEST_F(NewsSession, AReaderWhoLoggedInBeforeIsSignedInAtStartWithoutARequest) {
    ASSERT_TRUE(login().success);
    server.clearRequests();
    // Dropping and recreating the shared client simulates a restart. The new client signs in from
    // the stored account, and the request count stays at zero.
    BCClient::resetSharedClient();
    auto restarted = BCClient::sharedClient();
    EXPECT_TRUE(restarted->isLoggedIn());
    EXPECT_EQ(restarted->account()->identifier(), "42");
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(NewsSession, FailedLoginsEndWithTheirErrorAndNoAccount) {
    struct Case {
        const char* name;
        Answer answer;
        const char* domain;
        long code;
        std::string description;
    };
    // A status-0 login answer with no Set-Cookie header: accepted, but no session is opened.
    Answer noCookie = json(statusAnswer("login_connect", core::Value(0)));
    // Error codes follow the status: 409 gives 3, 401/403/404 give 2, 500/503 give 4, a negative
    // service status gives 3 with the service's own message, the missing cookie gives 4, a
    // non-JSON body fails in the JSON domain, and a dropped connection fails in the URL error
    // domain.
    std::vector<Case> cases{
        {"409", json("{}", 409), BCAccountErrorDomain, 3, "Ce compte est désactivé."},
        {"401", json("{}", 401), BCAccountErrorDomain, 2, "Identifiant ou mot de passe incorrect."},
        {"403", json("{}", 403), BCAccountErrorDomain, 2, ""},
        {"404", json("{}", 404), BCAccountErrorDomain, 2, ""},
        {"500", json("{}", 500), BCAccountErrorDomain, 4, "Le service est indisponible, réessayez plus tard."},
        {"503", json("{}", 503), BCAccountErrorDomain, 4, ""},
        {"refused", json(statusAnswer("login_connect", core::Value(-2), "Mot de passe incorrect")),
         BCAccountErrorDomain, 3, "Mot de passe incorrect"},
        {"refused in sess", json(statusAnswer("sess", core::Value("-1"), "Compte inconnu")), BCAccountErrorDomain, 3,
         "Compte inconnu"},
        {"no session cookie", noCookie, BCAccountErrorDomain, 4, ""},
        {"not JSON", Answer{.contentType = "text/html", .body = "<html>maintenance</html>"}, core::JSON::ErrorDomain,
         core::JSON::SyntaxError, ""},
        {"dropped", Answer{.drop = Answer::Drop::BeforeAnswer}, net::URLErrorDomain, 0, ""},
    };
    // Each case re-serves the session, replaces the login answer and clears the request log, so
    // cases do not see each other's requests. The recorder and log capture are fresh for each
    // case.
    for (const Case& c : cases) {
        serveSession();
        server.answer("/login/api/connect/", c.answer);
        server.clearRequests();
        NotificationRecorder notifications;
        testsupport::LogCapture log;
        PostResult result = post([&](auto done) {
            client->loginWithOptions({{BCClientLoginKey, ReaderLogin}, {BCClientPasswordKey, ReaderPassword}}, done);
        });
        EXPECT_FALSE(result.success) << c.name;
        ASSERT_TRUE(result.error) << c.name;
        EXPECT_EQ(result.error->domain(), c.domain) << c.name;
        // Codes are compared only outside the URL error domain, so the 0 in the dropped row is
        // never checked.
        if (std::string(c.domain) != net::URLErrorDomain) {
            EXPECT_EQ(result.error->code(), c.code) << c.name;
        }
        // An empty description in the table means the message is not checked.
        if (!c.description.empty()) {
            EXPECT_EQ(result.error->localizedDescription(), c.description) << c.name;
        }
        EXPECT_FALSE(client->isLoggedIn()) << c.name;
        EXPECT_EQ(newsAccountCount(), 0u) << c.name;
        ASSERT_EQ(notifications.names, std::vector<std::string>{BCClientDidFailToLoginNotification}) << c.name;
        // The failure notification must carry the error under the "error" key.
        EXPECT_TRUE(notifications.userInfos[0].contains("error")) << c.name;
        EXPECT_EQ(log.text().find(ReaderPassword), std::string::npos) << c.name;
        // A refusal is decided by the login answer: no session read follows.
        EXPECT_EQ(server.requestCount(), 1u) << c.name;
    }
}

TEST_F(NewsSession, AFailedLoginWhileSignedInLeavesNoReaderToSignBackIn) {
    ASSERT_TRUE(login().success);
    // A failed second login must also forget the reader who was signed in: no account, no current
    // user, and no sign-in after a restart.
    PostResult failed = login("wrong password");
    EXPECT_FALSE(failed.success);
    EXPECT_FALSE(client->isLoggedIn());
    EXPECT_EQ(newsAccountCount(), 0u);
    EXPECT_FALSE(BCUser::currentUser());
    BCClient::resetSharedClient();
    EXPECT_FALSE(BCClient::sharedClient()->isLoggedIn());
}

TEST_F(NewsSession, AStaleSessionCookieNeverSignsIn) {
    ASSERT_TRUE(login().success);
    // The service accepts the form but opens no session: the old reader's
    // cookie, still valid on the server, must not stand in for it.
    server.answer("/login/api/connect/", json(statusAnswer("login_connect", core::Value(0))));
    server.clearRequests();
    PostResult result = post([&](auto done) {
        client->loginWithOptions({{BCClientLoginKey, "marc"}, {BCClientPasswordKey, "other"}}, done);
    });
    EXPECT_FALSE(result.success);
    ASSERT_TRUE(result.error);
    // BCAccountErrorServer is the failure for an accepted form with no new session, the same as
    // the "no session cookie" row above.
    EXPECT_TRUE(result.error->is(BCAccountErrorDomain, BCAccountErrorServer));
    EXPECT_EQ(server.requestCount(), 1u);
    // The login request itself went without the old session.
    EXPECT_EQ(server.requests().at(0).header("Cookie").value_or("").find(SessionCookie), std::string::npos);
    EXPECT_EQ(newsAccountCount(), 0u);
}

// A session cookie left under a path of its own, by an earlier reader,
// is neither sent with the form nor taken for the session that this login
// failed to open.
class NewsStaleCookieUnderAPath : public NewsClientTest, public testing::WithParamInterface<const char*> {};

TEST_P(NewsStaleCookieUnderAPath, NeverSignsIn) {
    serveSession();
    // The stale session is the one that the session read still answers for.
    Answer planted = json("{}");
    // Plants the session cookie under the parameter path, so only requests under that path would
    // carry it.
    planted.headers.emplace_back("Set-Cookie", std::string(SessionCookie) + "; Path=" + GetParam());
    server.answer("/plant", planted);
    // The cookie is planted by a plain fetcher, outside the client, and the test waits until it is
    // stored so the login starts with exactly one cookie for the host.
    auto fetcher = net::HTTPFetcher::fetcherWithRequest(
        *net::URLRequest::requestWithURL(*core::URL::parse("http://www.brivo.test/plant")));
    bool fetched = false;
    fetcher->beginFetch([&](core::Data, core::ErrorPtr) { fetched = true; });
    ASSERT_TRUE(testsupport::runUntil([&] { return fetched; }));
    auto& cookies = net::HTTPCookieStorage::sharedHTTPCookieStorage();
    ASSERT_EQ(cookies.cookiesForHost("www.brivo.test").size(), 1u);
    ASSERT_EQ(cookies.cookiesForHost("www.brivo.test")[0].path, GetParam());

    // The service accepts the form but sets no cookie.
    server.answer("/login/api/connect/", json(statusAnswer("login_connect", core::Value(0))));
    server.clearRequests();
    NotificationRecorder notifications;
    PostResult result = post([&](auto done) {
        client->loginWithOptions({{BCClientLoginKey, ReaderLogin}, {BCClientPasswordKey, ReaderPassword}}, done);
    });
    EXPECT_FALSE(result.success);
    ASSERT_TRUE(result.error);
    EXPECT_TRUE(result.error->is(BCAccountErrorDomain, BCAccountErrorServer)) << result.error->description();
    ASSERT_EQ(server.requestCount(), 1u) << "no session read follows";
    EXPECT_EQ(server.requests().at(0).path, "/login/api/connect/");
    // No Cookie header at all was sent with the form, and the failed login leaves no cookie for
    // the host.
    EXPECT_FALSE(server.requests().at(0).header("Cookie")) << "the stale cookie went with the form";
    EXPECT_TRUE(cookies.cookiesForHost("www.brivo.test").empty());
    EXPECT_EQ(notifications.names, std::vector<std::string>{BCClientDidFailToLoginNotification});
    EXPECT_FALSE(client->isLoggedIn());
    EXPECT_EQ(newsAccountCount(), 0u);
    EXPECT_FALSE(BCUser::currentUser());
}

// Names the two instances "Sess" and "Login" after their path, since slashes cannot appear in test
// names.
INSTANTIATE_TEST_SUITE_P(Paths, NewsStaleCookieUnderAPath, testing::Values("/sess", "/login/"),
                         [](const testing::TestParamInfo<const char*>& p) {
                             return std::string(p.param).find("sess") != std::string::npos ? "Sess" : "Login";
                         });

TEST_F(NewsSession, ThePasswordIsNeverPostedToAnotherOrigin) {
    serveSession();
    // The service redirects the form, body and all (307), to another host.
    Answer redirect{.status = 307, .headers = {{"Location", "http://fr.brivo.test/login/api/connect/"}}};
    server.answer("/login/api/connect/", redirect);
    server.answer(
        "/profil/custom/update_password",
        Answer{.status = 308, .headers = {{"Location", "http://fr.brivo.test/profil/custom/update_password"}}});
    PostResult login = post([&](auto done) {
        client->loginWithOptions({{BCClientLoginKey, ReaderLogin}, {BCClientPasswordKey, ReaderPassword}}, done);
    });
    EXPECT_FALSE(login.success);
    EXPECT_TRUE(login.error && login.error->is(BCClientErrorDomain, BCClientErrorInsecureRedirect));
    PostResult update = post([&](auto done) { client->updatePassword("old", "new", done); });
    EXPECT_FALSE(update.success);
    EXPECT_TRUE(update.error && update.error->is(BCClientErrorDomain, BCClientErrorInsecureRedirect));
    // What reached the other host is a bare GET, without the form or the session.
    std::size_t posts = 0;
    for (const auto& request : server.requests()) {
        if (request.header("Host") == "www.brivo.test") {
            ++posts;
            continue;
        }
        EXPECT_EQ(request.method, "GET") << request.path;
        EXPECT_TRUE(request.body.empty()) << request.path;
        EXPECT_FALSE(request.header("Cookie")) << request.path;
    }
    EXPECT_EQ(posts, 2u);
    EXPECT_EQ(newsAccountCount(), 0u);
}

TEST_F(NewsSession, ANewReaderReplacesTheOneBefore) {
    ASSERT_TRUE(login().success);
    // A second reader, 43, whose identifier sorts after the first.
    server.answer("/login/api/connect/", [](const testsupport::FixtureServer::Request&) {
        Answer answer = json(statusAnswer("login_connect", core::Value(0)));
        answer.headers.emplace_back("Set-Cookie", "brivo_sess=other; Domain=brivo.test; Path=/");
        return answer;
    });
    server.answer("/sess", json(envelope(userItem(43), core::Value(1), "info")));
    PostResult result = post([&](auto done) {
        client->loginWithOptions({{BCClientLoginKey, "marc"}, {BCClientPasswordKey, "other"}}, done);
    });
    ASSERT_TRUE(result.success) << (result.error ? result.error->description() : "");
    // Only the new reader's account is kept: the count stays at one, and the client, the store and
    // the current user all name 43.
    EXPECT_EQ(newsAccountCount(), 1u);
    EXPECT_EQ(client->account()->identifier(), "43");
    EXPECT_EQ(BCClient::storedAccount()->identifier(), "43");
    EXPECT_EQ(BCUser::currentUser()->identifier(), core::Value(43));
}

TEST_F(NewsSession, LogoutForgetsTheAccountAndTheSessionCookiesOfEveryNewsHost) {
    ASSERT_TRUE(login().success);
    auto& cookies = net::HTTPCookieStorage::sharedHTTPCookieStorage();
    // A host-only cookie of an instance's host, set by a read there, and one
    // of a host that is not the news service's.
    Answer withCookie = json(dataAnswer({}));
    withCookie.headers.emplace_back("Set-Cookie", "pref=fr; Path=/");
    withCookie.headers.emplace_back("Set-Cookie", "deep=1; Path=/actu/mobile");
    server.answer("/actu/mobile/get_fil.json", withCookie);
    run([&](auto done) { client->listLatestArticlesFromHostname(instanceHost(), {}, done); });
    // Routes radio.test to the fixture server too, so a cookie of a host outside the news service
    // can be planted and shown to survive the logout.
    net::HTTPFetcher::setConnectToForTesting({server.connectToEntry("www.brivo.test"),
                                              server.connectToEntry("fr.brivo.test"),
                                              server.connectToEntry("radio.test")});
    Answer radioCookie = json("{}");
    radioCookie.headers.emplace_back("Set-Cookie", "radio=1; Path=/");
    server.answer("/radio", radioCookie);
    auto fetcher = net::HTTPFetcher::fetcherWithRequest(
        *net::URLRequest::requestWithURL(*core::URL::parse("http://radio.test/radio")));
    bool fetched = false;
    fetcher->beginFetch([&](core::Data, core::ErrorPtr) { fetched = true; });
    ASSERT_TRUE(testsupport::runUntil([&] { return fetched; }));
    ASSERT_EQ(cookies.cookiesForURL(instanceHost()).size(), 2u);
    ASSERT_EQ(cookies.cookiesForHost("fr.brivo.test").size(), 3u);

    NotificationRecorder notifications;
    PostResult result = post([&](auto done) { client->logoutCompletion(done); });
    EXPECT_TRUE(result.success);
    EXPECT_EQ(notifications.names, std::vector<std::string>{BCClientDidLogoutNotification});
    EXPECT_FALSE(client->isLoggedIn());
    EXPECT_EQ(newsAccountCount(), 0u);
    EXPECT_TRUE(cookies.cookiesForURL(host()).empty());
    EXPECT_TRUE(cookies.cookiesForURL(instanceHost()).empty());
    // Whatever their path.
    EXPECT_TRUE(cookies.cookiesForHost("www.brivo.test").empty());
    EXPECT_TRUE(cookies.cookiesForHost("fr.brivo.test").empty());
    // The radio.test cookie stays: logout clears only the hosts of the news service.
    EXPECT_EQ(cookies.cookiesForURL(*core::URL::parse("http://radio.test/")).size(), 1u);
}

TEST_F(NewsSession, LogoutWithoutAnAccountCompletesBeforeItsNotification) {
    std::vector<std::string> order;
    auto token = core::NotificationCenter::defaultCenter().addObserver(
        BCClientDidLogoutNotification, nullptr, [&](const core::Notification&) { order.push_back("notification"); });
    bool done = false;
    // Neither the completion nor the notification runs during the call itself, as the empty order
    // below shows. Both come later from the run loop, completion first.
    client->logoutCompletion([&](bool success, core::ErrorPtr error) {
        EXPECT_TRUE(success);
        EXPECT_FALSE(error);
        order.push_back("completion");
        done = true;
    });
    EXPECT_TRUE(order.empty());
    ASSERT_TRUE(testsupport::runUntil([&] { return order.size() == 2; }));
    core::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(order, (std::vector<std::string>{"completion", "notification"}));
    // Without an account, logout sends no request to the service.
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(NewsSession, TheAccountCheckReadsTheSession) {
    ASSERT_TRUE(login().success);
    server.clearRequests();
    // With a signed-in reader, the check makes exactly one request, the session read.
    PostResult checked = post([&](auto done) { client->checkAccountCompletion(done); });
    EXPECT_TRUE(checked.success);
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(server.requests().at(0).path, "/sess");
}

}  // namespace
