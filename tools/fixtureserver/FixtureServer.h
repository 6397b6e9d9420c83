#pragma once
// fixtureserver::FixtureServer: a real web server for the tests and the
// developer server, on 127.0.0.1 only, on its own threads. It serves the
// files of a folder and the answers a test scripts for a path:
// status, header fields, body, a delay, or a connection dropped before or
// in the middle of the answer. It records every request it gets, so that a
// test can check what was sent.
//
//   testsupport::FixtureServer server;  // tests/fixtures, an ephemeral port
//   server.answer("/radio/api/get_radio.json/", {.status = 500, .body = "oops"});
//   net::HTTPFetcher::setConnectToForTesting({server.connectToEntry("radio.test")});
//   ... fetch "http://radio.test/radio/api/get_radio.json/" ...
//   EXPECT_EQ(server.requests().at(0).method, "GET");
//
// Path to file: the URL's path, decoded, with empty segments dropped, is
// looked up under the root as a file, then as a folder holding
// "index.json", then with ".json" added ("/radio/api/get_radio.json/" and
// "/radio/api/get_radio" both find "radio/api/get_radio.json"). The query
// plays no part. ".." is refused; nothing outside the root is served.
//
// Every answer carries a "Date" field (the current time, unless the answer
// sets one) and closes its connection, so that stopping the server never
// waits for idle connections.
//
// The tests use it through testsupport::FixtureServer (tests/support), which
// serves tests/fixtures/ by default; the developer server (tools/devserver)
// is this class run alone. It uses only the standard library and
// cpp-httplib, so that a program may link it without the platform layer.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fixtureserver {

class FixtureServer {
public:
    using Fields = std::vector<std::pair<std::string, std::string>>;

    // One scripted answer.
    struct Answer {
        enum class Drop {
            None,
            BeforeAnswer,  // the connection closes before anything is sent
            MidBody,       // the header and half the declared body are sent, then the connection closes
        };
        int status = 200;
        std::string contentType{};  // none when empty
        std::string body{};
        Fields headers{};  // further fields, e.g. {"Date", "..."}, {"Set-Cookie", "..."}
        std::chrono::milliseconds delay{0};
        Drop drop = Drop::None;
        // Above zero, the answer never ends, as a live stream's: no length
        // is declared and the body is sent again and again, `repeatAhead`
        // copies at once, then one each `repeatEvery` (the time a copy
        // plays), until the client goes away or the server stops.
        std::chrono::milliseconds repeatEvery{0};
        int repeatAhead = 1;
    };

    // One request as the server got it.
    struct Request {
        std::string method;
        std::string path;   // decoded
        std::string query;  // as sent, without "?"
        Fields headers;
        std::string body{};
        // A header field's value, looked up without regard to case.
        std::optional<std::string> header(std::string_view name) const;
    };

    using Handler = std::function<Answer(const Request&)>;

    // PEM files of the certificate and private key to answer over TLS with.
    struct TLSIdentity {
        std::string certificateFile;
        std::string privateKeyFile;
    };

    // Serves `root` on 127.0.0.1:`port` (0: a free port chosen by the system),
    // over HTTPS when given a TLS identity.
    explicit FixtureServer(std::string root, int port = 0, std::optional<TLSIdentity> tls = std::nullopt);
    ~FixtureServer();
    FixtureServer(const FixtureServer&) = delete;
    FixtureServer& operator=(const FixtureServer&) = delete;

    // Whether the server listens (false when the port could not be bound).
    bool isListening() const;
    int port() const;
    std::string baseURL() const;                   // "http://127.0.0.1:PORT" (https with TLS)
    std::string url(std::string_view path) const;  // baseURL() + path
    // The connect-to entry that sends "http://HOST[:hostPort]/" here:
    // "HOST:hostPort:127.0.0.1:PORT".
    std::string connectToEntry(std::string_view host, int hostPort = 80) const;

    // Scripts the answer to every request for `path` (any method, any query),
    // in place of a fixture file.
    void answer(std::string path, Answer answer);
    void answer(std::string path, Handler handler);
    void clearAnswers();

    // The requests received so far, oldest first.
    std::vector<Request> requests() const;
    std::size_t requestCount() const;
    void clearRequests();

    // Stops listening and waits for the answers under way (delays are cut short).
    void stop();

    // The media type served for a file name, by its extension.
    static std::string contentTypeForPath(std::string_view path);

    // The fields of a query string or a form body ("a=1&b=2"), in their
    // order, each name and value decoded: "+" is a space and "%XX" the byte
    // of those two hexadecimal digits ("a+b" and "a%20b" give "a b"); a "%"
    // not followed by two such digits stays as it is. A field without "="
    // has an empty value; empty fields ("a=1&&b=2") are left out.
    using FormFields = std::vector<std::pair<std::string, std::string>>;
    static FormFields formFields(std::string_view text);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace fixtureserver
