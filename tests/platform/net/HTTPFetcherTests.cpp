// The HTTP fetcher against a real server on 127.0.0.1.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <thread>

#include "platform/core/threads/RunLoop.h"
#include "platform/net/FetcherAuthorizer.h"
#include "platform/net/HTTPFetcher.h"
#include "platform/net/URLError.h"
#include "tests/platform/net/FetchResult.h"
#include "tests/support/FixtureServer.h"

using testsupport::FixtureServer;
using namespace nettest;

namespace {

// Fixture shared by every fetcher test in this file except the death test. Each test gets a fresh
// FixtureServer, so counts from server.requests() cover only that test's traffic. TearDown clears
// the connect-to mapping because setConnectToForTesting is called on the class, not on one
// fetcher: a mapping left by one test would still route host names in the next.
class HTTPFetcherTest : public testing::Test {
protected:
    void TearDown() override { net::HTTPFetcher::setConnectToForTesting({}); }

    FixtureServer server;
};

// Checks both directions of one GET. The headers set on the request reach the server, the query
// string arrives apart from the path, and the answer's headers can be looked up in any case:
// "content-type" and "CONTENT-TYPE" give the same value.
TEST_F(HTTPFetcherTest, GetSendsHeadersAndGivesBodyStatusAndHeadersLookedUpWithoutCase) {
    // Asserting the server is listening first makes a failed bind show up here, not as a puzzling
    // connection error from the fetch.
    ASSERT_TRUE(server.isListening());
    auto request = requestFor(server.url("/net/hello.json?a=30&de=0"));
    request->setValueForHTTPHeaderField("Kestrel/1.0 (test)", "User-Agent");
    request->setValueForHTTPHeaderField("fr", "Accept-Language");

    // Unlike startFetch further down, fetch returns with the result already filled in, which is
    // why done can be asserted at once.
    auto result = fetch(*request);

    ASSERT_TRUE(result->done);
    EXPECT_EQ(result->error, nullptr);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->body, "{\"station\": \"Kestrel\", \"ok\": true}\n");
    EXPECT_EQ(result->headers.value("content-type"), "application/json");
    EXPECT_EQ(result->headers.value("CONTENT-TYPE"), "application/json");
    // The Date header comes from the server with a value that changes each run, so only its
    // presence is checked.
    EXPECT_TRUE(result->headers.value("date").has_value());

    auto received = server.requests();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "GET");
    EXPECT_EQ(received[0].path, "/net/hello.json");
    EXPECT_EQ(received[0].query, "a=30&de=0");
    // The server matches header names without regard to case, so "user-agent" finds the field the
    // request set as "User-Agent".
    EXPECT_EQ(received[0].header("user-agent"), "Kestrel/1.0 (test)");
    EXPECT_EQ(received[0].header("Accept-Language"), "fr");
    // A GET carries no body, so the server must record an empty one.
    EXPECT_TRUE(received[0].body.empty());
}

TEST_F(HTTPFetcherTest, PostSendsItsBinaryBodyWhole) {
    server.answer("/form", {.status = 201, .contentType = "text/plain", .body = "made"});
    auto request = requestFor(server.url("/form"));
    request->setHTTPMethod("POST");
    request->setValueForHTTPHeaderField("application/octet-stream", "Content-Type");
    // The NUL at index 1 would cut a copy made as a C string down to one byte, and 0xff checks
    // that bytes above 127 pass through unchanged. All five bytes must arrive.
    core::Data body = {'a', 0, 'b', '\n', 0xff};
    request->setHTTPBody(body);

    auto result = fetch(*request);

    EXPECT_EQ(result->error, nullptr);
    EXPECT_EQ(result->status, 201);
    EXPECT_EQ(result->body, "made");
    auto received = server.requests();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "POST");
    EXPECT_EQ(received[0].header("Content-Type"), "application/octet-stream");
    // The length argument is needed because the literal holds a NUL. Without it the expected
    // string would stop after "a" and the check would pass on a truncated body.
    EXPECT_EQ(received[0].body, std::string("a\0b\n\xff", 5));
}

// A POST with no body set must still declare a zero length. The server sees Content-Length "0",
// not a missing header.
TEST_F(HTTPFetcherTest, PostWithoutBodySendsAnEmptyOne) {
    server.answer("/empty", {.status = 204});
    auto request = requestFor(server.url("/empty"));
    request->setHTTPMethod("POST");

    auto result = fetch(*request);

    EXPECT_EQ(result->error, nullptr);
    EXPECT_EQ(result->status, 204);
    EXPECT_TRUE(result->body.empty());
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(server.requests()[0].header("Content-Length"), "0");
}

// ---- statuses ---------------------------------------------------------------

struct StatusCase {
    // The HTTP status the fixture server answers with for this case.
    int status;
    // Whether the fetcher must report this status as an error. The table below sets it true from
    // 300 upward.
    bool isError;
    // A failing status's description, the sentence a screen shows.
    const char* description = "";
};

// Parameterized form of the fixture: one test body runs once for each StatusCase in the Statuses
// table.
class HTTPFetcherStatusTest : public HTTPFetcherTest, public testing::WithParamInterface<StatusCase> {};

// From 300 upward the completion gets an error in HTTPFetcher::StatusDomain whose code is the
// status itself and whose description is the fixed French sentence. The answer's body is still
// handed over. Below 300 there is no error.
TEST_P(HTTPFetcherStatusTest, StatusOf300OrMoreIsAnErrorOfTheStatusDomainWithTheBody) {
    const StatusCase& c = GetParam();
    server.answer("/status", {.status = c.status, .contentType = "text/plain", .body = "the answer"});

    auto result = fetch(*requestFor(server.url("/status")));

    ASSERT_TRUE(result->done);
    // calls counts completion runs. It must be exactly one, even when the answer is an error.
    EXPECT_EQ(result->calls, 1);
    EXPECT_EQ(result->status, c.status);
    if (c.isError) {
        ASSERT_NE(result->error, nullptr);
        EXPECT_EQ(result->error->domain(), net::HTTPFetcher::StatusDomain);
        EXPECT_EQ(result->error->code(), c.status);
        EXPECT_EQ(result->error->localizedDescription(), c.description);
    } else {
        EXPECT_EQ(result->error, nullptr);
    }
    // 204 and 304 answers carry no body in HTTP, so the registered "the answer" is not expected
    // for them. Every other status delivers it.
    EXPECT_EQ(result->body, c.status == 204 || c.status == 304 ? "" : "the answer");
}

// Each instance is named after its status, for example "Status404", so a failure names the case.
// The 300, 302 and 304 cases share one sentence, as every redirect the fetcher does not follow
// does.
INSTANTIATE_TEST_SUITE_P(
    Statuses, HTTPFetcherStatusTest,
    testing::Values(StatusCase{200, false}, StatusCase{204, false}, StatusCase{299, false},
                    StatusCase{300, true, "Le serveur a répondu par une redirection inattendue."},
                    // a redirect without Location
                    StatusCase{302, true, "Le serveur a répondu par une redirection inattendue."},
                    StatusCase{304, true, "Le serveur a répondu par une redirection inattendue."},
                    StatusCase{403, true, "L'accès à ce contenu est refusé."},
                    StatusCase{404, true, "Ce contenu est introuvable."},
                    StatusCase{422, true, "Le serveur a refusé la demande."},
                    StatusCase{500, true, "Le service est indisponible pour le moment, réessayez plus tard."}),
    [](const auto& testInfo) { return "Status" + std::to_string(testInfo.param.status); });

// ---- failures without an answer ---------------------------------------------

// A port on 127.0.0.1 where nothing listens: bound, never listened on.
int closedPort() {
    // The socket and its port are static. The first call binds once and later calls return the
    // same port. The socket is never closed, so the port stays taken for the rest of the run and
    // no other listener can appear on it.
    static int fd = -1;
    static int port = 0;
    if (fd < 0) {
        // A TCP socket that is bound but never put into listen makes a connection attempt to its
        // port get refused.
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // Value-initialized, so sin_port is 0 and bind lets the system choose a free port, which
        // getsockname then reads back.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t size = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
        // sin_port is in network byte order. ntohs turns it into the number used in the URL.
        port = ntohs(address.sin_port);
    }
    return port;
}

// Each value selects one setup in the switch of the failure test.
enum class Failure { Refused, DroppedBeforeAnswer, DroppedMidBody, TimedOut, UnsupportedScheme };

// One way for a fetch to end without a usable answer, with what the completion must then report.
struct FailureCase {
    const char* name;
    Failure failure;
    // The expected code in net::URLErrorDomain.
    long code;
    // The status the fetcher had seen before failing. It is 200 only when the status line arrived
    // and the body was then cut.
    long status;
    // What a screen shows of it: a French sentence, never libcurl's words.
    const char* description;
};

class HTTPFetcherFailureTest : public HTTPFetcherTest, public testing::WithParamInterface<FailureCase> {};

// Every failure without a usable answer becomes a URLErrorDomain error with a fixed French
// description. The body is always empty, even when part of it had arrived.
TEST_P(HTTPFetcherFailureTest, FailureWithoutUsableAnswerIsAURLErrorWithNoBody) {
    const FailureCase& c = GetParam();
    std::string url = server.url("/failing");
    // The default request goes to the server's /failing path. Refused and UnsupportedScheme
    // replace it with a URL elsewhere.
    auto request = requestFor(url);
    switch (c.failure) {
        case Failure::Refused:
            // Aims at the bound but non-listening port from closedPort, so the connection is
            // refused.
            request = requestFor("http://127.0.0.1:" + std::to_string(closedPort()) + "/");
            break;
        case Failure::DroppedBeforeAnswer:
            server.answer("/failing", {.drop = FixtureServer::Answer::Drop::BeforeAnswer});
            break;
        case Failure::DroppedMidBody:
            server.answer("/failing", {.contentType = "application/json",
                                       .body = "[1, 2, 3, 4, 5, 6, 7, 8, 9, 10]",
                                       .drop = FixtureServer::Answer::Drop::MidBody});
            break;
        case Failure::TimedOut:
            // The 20-second delay is far longer than the 0.3-second timeout set next, so the
            // timeout always fires before the answer.
            server.answer("/failing", {.body = "late", .delay = std::chrono::seconds(20)});
            request->setTimeoutInterval(0.3);
            break;
        case Failure::UnsupportedScheme:
            // The ftp scheme is refused as an unsupported URL before any connection is made.
            request = requestFor("ftp://127.0.0.1/file.txt");
            break;
    }

    // startFetch is used instead of fetch so the test can look at the result right after
    // beginFetch. Even a failure known at once, such as the ftp scheme, must reach the completion
    // on a later turn of the loop.
    auto result = startFetch(*request);
    EXPECT_FALSE(result->done) << "the completion never runs inside beginFetch";
    // Turns the main run loop until the completion has set done. The second argument bounds the
    // wait.
    core::RunLoop::main().runUntil([&] { return result->done; }, 60);

    ASSERT_TRUE(result->done);
    EXPECT_EQ(result->calls, 1);
    ASSERT_NE(result->error, nullptr);
    EXPECT_EQ(result->error->domain(), net::URLErrorDomain);
    // On a mismatch, the error's own description is printed to show what the underlying failure
    // was.
    EXPECT_EQ(result->error->code(), c.code) << result->error->description();
    EXPECT_EQ(result->error->localizedDescription(), c.description);
    // For DroppedMidBody this is 200: the status line arrived, yet the result is an error with no
    // body.
    EXPECT_EQ(result->status, c.status);
    EXPECT_TRUE(result->body.empty());
}

// Instances are named by the name field, for example "TimedOut".
INSTANTIATE_TEST_SUITE_P(
    Failures, HTTPFetcherFailureTest,
    testing::Values(FailureCase{"Refused", Failure::Refused, net::URLErrorCannotConnectToHost, 0,
                                "Impossible de se connecter au serveur."},
                    FailureCase{"DroppedBeforeAnswer", Failure::DroppedBeforeAnswer, net::URLErrorNetworkConnectionLost,
                                0, "La connexion au réseau a été perdue."},
                    // The status line came, the body did not: still a failure, never half a body.
                    FailureCase{"DroppedMidBody", Failure::DroppedMidBody, net::URLErrorNetworkConnectionLost, 200,
                                "La connexion au réseau a été perdue."},
                    FailureCase{"TimedOut", Failure::TimedOut, net::URLErrorTimedOut, 0,
                                "Le serveur met trop de temps à répondre."},
                    FailureCase{"UnsupportedScheme", Failure::UnsupportedScheme, net::URLErrorUnsupportedURL, 0,
                                "Cette adresse n'est pas prise en charge."}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// ---- stopping ---------------------------------------------------------------

TEST_F(HTTPFetcherTest, StoppedFetchNeverCompletesAndReleasesItself) {
    // The 300 ms delay keeps the answer pending while the fetch is stopped.
    server.answer("/slow", {.body = "late", .delay = std::chrono::milliseconds(300)});
    auto fetcher = net::HTTPFetcher::fetcherWithRequest(*requestFor(server.url("/slow")));
    bool called = false;
    ASSERT_TRUE(fetcher->beginFetch([&](core::Data, core::ErrorPtr) { called = true; }));
    // Waiting until the server has received the request makes the stop happen with the request
    // already sent, not before the connection.
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return server.requestCount() == 1; }));
    fetcher->stopFetching();
    EXPECT_FALSE(fetcher->isFetching());
    // The weak pointer checks the release. After stopFetching, the test's pointer is the only
    // owner, so resetting it destroys the fetcher.
    std::weak_ptr<net::HTTPFetcher> weak = fetcher;
    fetcher.reset();
    EXPECT_TRUE(weak.expired()) << "a stopped fetch no longer holds its fetcher";

    // A later fetch of an answer sent after the slow one shows that the loop
    // went well past the moment the stopped one would have completed.
    server.answer("/later", {.body = "x", .delay = std::chrono::milliseconds(600)});
    auto later = fetch(*requestFor(server.url("/later")));
    ASSERT_TRUE(later->done);
    // The later fetch finished well after the slow answer's delay. called still being false shows
    // the stopped fetch delivered nothing late.
    EXPECT_FALSE(called);
}

// ---- the authorizer -----------------------------------------------------------

class RecordingAuthorizer : public net::FetcherAuthorizer {
public:
    // URLs given to the asynchronous authorizeRequest. The redirect test expects only the starting
    // request here.
    std::vector<std::string> asynchronousURLs;
    // URLs given to the synchronous overload, one per redirect hop. Its size numbers the hop in
    // the Authorization value.
    std::vector<std::string> redirectURLs;
    // When set, the request is left untouched and this error is handed to finished.
    core::ErrorPtr failWith;
    // When set, resolved against the request's URL and made its new URL, so "/one" stays on the
    // same host and port.
    std::string rewritePathTo;
    bool stopped = false;

    // Records the URL. Unless failing, it adds "Bearer first", rewrites the URL if asked, and
    // keeps the request so isAuthorizedRequest can recognise it. finished is always called through
    // a posted function, never before this returns.
    void authorizeRequest(const core::Ref<net::URLRequest>& request, Finished finished) override {
        asynchronousURLs.push_back(request->url().absoluteString());
        if (!failWith) {
            request->setValueForHTTPHeaderField("Bearer first", "Authorization");
            if (!rewritePathTo.empty()) request->setURL(*core::URL::parse(rewritePathTo, request->url()));
            // Kept only on success, so a failed authorization leaves isAuthorizedRequest false.
            authorized_ = request;
        }
        // Answers on a later turn, as an authorizer that asks elsewhere does.
        core::RunLoop::main().post([finished, error = failWith] { finished(error); });
    }
    // Called for each redirect target, as the redirect test's expectations show. It sets "Bearer
    // hop 1", "Bearer hop 2" and so on, and returns true so the hop goes ahead.
    bool authorizeRequest(net::URLRequest& request) override {
        redirectURLs.push_back(request.url().absoluteString());
        request.setValueForHTTPHeaderField("Bearer hop " + std::to_string(redirectURLs.size()), "Authorization");
        return true;
    }
    // Only records the call, which the stop-during-authorization test checks.
    void stopAuthorization() override { stopped = true; }
    // False until an asynchronous authorization has succeeded, because authorized_ is empty until
    // then.
    bool isAuthorizedRequest(const net::URLRequest& request) const override {
        return authorized_ && authorized_->isEqual(request);
    }

private:
    core::Ref<net::URLRequest> authorized_;
};

// /start is rewritten to /one by the authorizer. /one answers 302 with the relative "/two", and
// /two answers 307 with an absolute URL to /three. The asynchronous authorizer is asked once and
// the synchronous one once per hop, so the server receives /one, /two and /three, and never
// /start.
TEST_F(HTTPFetcherTest, AuthorizerRewritesTheRequestAndIsAskedAgainOnEachRedirect) {
    // A relative Location, resolved against /one.
    server.answer("/one", {.status = 302, .headers = {{"Location", "/two"}}});
    // An absolute Location, so both forms of redirect target are covered.
    server.answer("/two", {.status = 307, .headers = {{"Location", server.url("/three")}}});
    server.answer("/three", {.body = "arrived"});
    auto authorizer = std::make_shared<RecordingAuthorizer>();
    authorizer->rewritePathTo = "/one";

    auto result = fetch(*requestFor(server.url("/start")), authorizer);

    EXPECT_EQ(result->error, nullptr);
    EXPECT_EQ(result->body, "arrived");
    // Only the starting URL: the rewrite to /one happens inside the authorizer, so it is not asked
    // again for the rewritten request.
    EXPECT_EQ(authorizer->asynchronousURLs, std::vector<std::string>{server.url("/start")});
    // Hop 1 is /two and hop 2 is /three, matching the Authorization values the server records.
    EXPECT_EQ(authorizer->redirectURLs, (std::vector<std::string>{server.url("/two"), server.url("/three")}));
    auto received = server.requests();
    ASSERT_EQ(received.size(), 3u) << "the rewritten request replaces the first one";
    EXPECT_EQ(received[0].path, "/one");
    EXPECT_EQ(received[0].header("Authorization"), "Bearer first");
    EXPECT_EQ(received[1].path, "/two");
    EXPECT_EQ(received[1].header("Authorization"), "Bearer hop 1");
    EXPECT_EQ(received[2].path, "/three");
    EXPECT_EQ(received[2].header("Authorization"), "Bearer hop 2");
}

// An authorizer error ends the fetch with that very error, its own domain and code, not one
// wrapped in URLErrorDomain. No status is seen and nothing reaches the server.
TEST_F(HTTPFetcherTest, AuthorizerErrorEndsTheFetchBeforeAnythingIsSent) {
    auto authorizer = std::make_shared<RecordingAuthorizer>();
    // Domain "test.auth", code 7 and a description, all checked through is() below.
    authorizer->failWith = core::Error::make("test.auth", 7, "no token");

    auto result = fetch(*requestFor(server.url("/net/hello.json")), authorizer);

    ASSERT_TRUE(result->done);
    ASSERT_NE(result->error, nullptr);
    EXPECT_TRUE(result->error->is("test.auth", 7));
    EXPECT_EQ(result->status, 0);
    EXPECT_EQ(server.requestCount(), 0u);
}

// beginFetch returns before the authorizer's finished runs, because finished is posted to a later
// turn. Stopping in that gap must reach the authorizer through stopAuthorization. When finished
// then arrives, it must neither send the request nor run the completion.
TEST_F(HTTPFetcherTest, StopDuringAuthorizationStopsTheAuthorizerAndNeverCompletes) {
    auto authorizer = std::make_shared<RecordingAuthorizer>();
    auto fetcher = net::HTTPFetcher::fetcherWithRequest(*requestFor(server.url("/net/hello.json")));
    fetcher->setAuthorizer(authorizer);
    bool called = false;
    fetcher->beginFetch([&](core::Data, core::ErrorPtr) { called = true; });
    fetcher->stopFetching();
    // The authorizer answers on the next turn; a function posted after it
    // runs after that answer.
    bool later = false;
    core::RunLoop::main().post([&] { later = true; });
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return later; }));

    // stopped comes from stopAuthorization. called and the request count show the late finished
    // call was ignored.
    EXPECT_TRUE(authorizer->stopped);
    EXPECT_FALSE(called);
    EXPECT_EQ(server.requestCount(), 0u);
}

// ---- redirects -----------------------------------------------------------------

TEST_F(HTTPFetcherTest, SeeOtherTurnsAPostIntoAGetWithoutBody) {
    // 303 See Other answers a POST.
    server.answer("/post", {.status = 303, .headers = {{"Location", "/result"}}});
    server.answer("/result", {.body = "done"});
    auto request = requestFor(server.url("/post"));
    request->setHTTPMethod("POST");
    // A Content-Type and a body are set so the test can check that both are dropped on the
    // follow-up request.
    request->setValueForHTTPHeaderField("application/x-www-form-urlencoded", "Content-Type");
    request->setHTTPBody(core::Data{'a', '=', '1'});

    auto result = fetch(*request);

    EXPECT_EQ(result->body, "done");
    auto received = server.requests();
    ASSERT_EQ(received.size(), 2u);
    // After a 303 the follow-up is a GET with no body and no Content-Type, whatever the first
    // request's method was.
    EXPECT_EQ(received[1].method, "GET");
    EXPECT_TRUE(received[1].body.empty());
    EXPECT_FALSE(received[1].header("Content-Type").has_value());
}

// Both fake host names are routed to the one server, so a redirect to another host can be made
// without a second server.
TEST_F(HTTPFetcherTest, RedirectToAnotherHostDropsTheCredentialsOfTheFirst) {
    net::HTTPFetcher::setConnectToForTesting(
        {server.connectToEntry("radio.test"), server.connectToEntry("elsewhere.test")});
    server.answer("/away", {.status = 302, .headers = {{"Location", "http://elsewhere.test/here"}}});
    server.answer("/here", {.body = "here"});
    auto request = requestFor("http://radio.test/away");
    // Credentials set by the caller for radio.test.
    request->setValueForHTTPHeaderField("Basic c2VjcmV0", "Authorization");

    auto result = fetch(*request);

    EXPECT_EQ(result->body, "here");
    auto received = server.requests();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].header("Authorization"), "Basic c2VjcmV0");
    // The Host header shows the second request was made for the other name, although it reached
    // the same server.
    EXPECT_EQ(received[1].header("Host"), "elsewhere.test");
    // The Authorization meant for radio.test must not follow the redirect to elsewhere.test.
    EXPECT_FALSE(received[1].header("Authorization").has_value());
}

TEST_F(HTTPFetcherTest, EndlessRedirectsEndInAnError) {
    // /loop redirects to itself, so the chain never ends on its own.
    server.answer("/loop", {.status = 302, .headers = {{"Location", "/loop"}}});

    auto result = fetch(*requestFor(server.url("/loop")));

    ASSERT_NE(result->error, nullptr);
    EXPECT_TRUE(result->error->is(net::URLErrorDomain, net::URLErrorHTTPTooManyRedirects));
    // The first request plus one for each redirect followed up to MaximumRedirects. The next
    // redirect is refused with URLErrorHTTPTooManyRedirects and sent nowhere.
    EXPECT_EQ(server.requestCount(), static_cast<std::size_t>(net::HTTPFetcher::MaximumRedirects + 1));
}

// ---- host names ----------------------------------------------------------------

TEST_F(HTTPFetcherTest, ConnectToMappingLetsTwoHostNamesReachTheServer) {
    // news.test is mapped with port 8080. Its Host header keeps the non-default port, while
    // radio.test on the default port has none.
    net::HTTPFetcher::setConnectToForTesting(
        {server.connectToEntry("radio.test"), server.connectToEntry("news.test", 8080)});

    auto radio = fetch(*requestFor("http://radio.test/net/hello.json"));
    auto news = fetch(*requestFor("http://news.test:8080/net/hello"));

    EXPECT_EQ(radio->error, nullptr);
    EXPECT_EQ(news->error, nullptr);
    // Both answers come from the same server, so the two bodies match.
    EXPECT_EQ(radio->body, news->body);
    auto received = server.requests();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].header("Host"), "radio.test");
    EXPECT_EQ(received[1].header("Host"), "news.test:8080");
}

// A second server presents a self-signed certificate. The handshake fails verification, so the
// fetch ends with URLErrorServerCertificateUntrusted before any HTTP request is sent, which the
// zero request count on that server confirms.
TEST_F(HTTPFetcherTest, CertificateNoAuthorityVouchesForIsRefusedBeforeAnythingIsSent) {
    std::string tls = FixtureServer::fixturesDirectory() + "/net/tls/";
    FixtureServer secure(FixtureServer::fixturesDirectory() + "/net", 0,
                         FixtureServer::TLSIdentity{tls + "selfsigned-cert.pem", tls + "selfsigned-key.pem"});
    ASSERT_TRUE(secure.isListening());
    // Port 443 is mapped so the https URL, which names no port, reaches this server.
    net::HTTPFetcher::setConnectToForTesting({secure.connectToEntry("radio.test", 443)});
    // The handshake reads the system's authorities: seconds in a sanitizer's
    // build on a loaded machine, and the refusal is what is judged here.
    net::HTTPFetcher::setConnectTimeoutForTesting(120);

    auto result = fetch(*requestFor("https://radio.test/hello.json"));
    // The timeout is reset right after the fetch, before the assertions. TearDown resets only the
    // connect-to mapping, so a failing ASSERT below would otherwise leave the 120 setting in place
    // for later tests.
    net::HTTPFetcher::setConnectTimeoutForTesting(0);

    ASSERT_TRUE(result->done);
    ASSERT_NE(result->error, nullptr);
    EXPECT_TRUE(result->error->is(net::URLErrorDomain, net::URLErrorServerCertificateUntrusted))
        << result->error->description();
    EXPECT_EQ(result->error->localizedDescription(), "Le certificat de ce serveur n'est pas valide.");
    EXPECT_EQ(result->status, 0);
    EXPECT_EQ(secure.requestCount(), 0u);
}

// A header value holding CR LF is not sent at all: neither the X-Note field nor the X-Injected
// line it would smuggle in. Other headers still go, and the fetch succeeds.
TEST_F(HTTPFetcherTest, HeaderValuesWithLineBreaksAreNotSent) {
    auto request = requestFor(server.url("/net/hello.json"));
    request->setValueForHTTPHeaderField("a\r\nX-Injected: yes", "X-Note");
    request->setValueForHTTPHeaderField("fine", "X-Other");

    auto result = fetch(*request);

    EXPECT_EQ(result->error, nullptr);
    ASSERT_EQ(server.requestCount(), 1u);
    auto received = server.requests()[0];
    EXPECT_FALSE(received.header("X-Injected").has_value());
    EXPECT_FALSE(received.header("X-Note").has_value());
    EXPECT_EQ(received.header("X-Other"), "fine");
}

// The fetcher is made on the main thread, which it then belongs to. Calling beginFetch from
// another thread must stop the process with the thread checker's message naming both threads.
TEST(HTTPFetcherDeathTest, AFetchStartedOnAnotherThreadStopsWithTheCheckersMessage) {
    auto fetcher = net::HTTPFetcher::fetcherWithRequest(*requestFor("http://127.0.0.1:9/"));
    EXPECT_DEATH(std::thread([&] { fetcher->beginFetch([](core::Data, core::ErrorPtr) {}); }).join(),
                 "used on thread [0-9]+.*, but it belongs to thread [0-9]+ \\(the main thread\\)");
}

}  // namespace
