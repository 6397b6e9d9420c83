#pragma once
// net::HTTPFetcher: one HTTP fetch of one request, over libcurl, driven by
// the main run loop. The completion gets (body, error) on the main thread;
// the fetcher then tells the status code (0 when no answer came) and the
// answer's header fields.
//
//   auto fetcher = net::HTTPFetcher::fetcherWithRequest(*request);
//   fetcher->beginFetch([fetcher](core::Data body, core::ErrorPtr error) {
//       if (error && error->domain() == net::HTTPFetcher::StatusDomain && error->code() == 404) ...
//       auto date = fetcher->responseHeaders().value("Date");
//   });
//
// Rules:
// - An answer with a status of 300 or more ends in an error of StatusDomain
//   whose code is the status, with the answer's body beside it. Redirects
//   (301, 302, 303, 307, 308) are followed by the fetcher itself, so that
//   its authorizer sees each new request; at most MaximumRedirects of them.
// - A failure without a usable answer (refused, dropped, timed out, bad
//   certificate) is an error of URLErrorDomain (URLError.h) with an empty body.
// - Bodies are asked for and decoded as gzip or deflate. A compressed body
//   whose stream stops before its end was cut short (an error, like a plain
//   body cut short); a body larger than maximumBodySize() once decoded
//   ends the fetch with an error too.
// - The fetcher keeps itself alive until it ends; stopFetching() ends it at
//   once and its completion never runs.
// - TLS certificates and host names are always verified.
// - Fetches are started and stopped on the main thread only (checked: a
//   fetcher used from another thread stops the program).

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/objects/Class.h"
#include "platform/core/objects/Error.h"
#include "platform/core/objects/Object.h"
#include "platform/core/threads/ThreadChecker.h"
#include "platform/net/HTTPHeaders.h"
#include "platform/net/URLRequest.h"

namespace net {

class FetcherAuthorizer;

class HTTPFetcher : public core::Object {
    CORE_OBJECT(HTTPFetcher)

public:
    using Completion = std::function<void(core::Data body, core::ErrorPtr error)>;

    // The domain of the errors made from answers with a status of 300 or
    // more; the code is the status.
    static constexpr const char* StatusDomain = "kestrel.net.HTTPStatus";
    static constexpr int MaximumRedirects = 10;
    // The time allowed to open a connection, at most; a shorter request
    // time-out shortens it.
    static constexpr double ConnectTimeoutInterval = 15.0;
    // The largest body kept by default, counted after decoding (64 MiB).
    static constexpr std::size_t DefaultMaximumBodySize = 64u * 1024 * 1024;

    HTTPFetcher();
    explicit HTTPFetcher(const URLRequest& request);
    ~HTTPFetcher() override;
    // A fetcher for a copy of `request`.
    static core::Ref<HTTPFetcher> fetcherWithRequest(const URLRequest& request);

    // The request to send; after a redirect, the redirected request.
    URLRequest& mutableRequest() { return *request_; }
    const core::Ref<URLRequest>& request() const noexcept { return request_; }

    void setAuthorizer(std::shared_ptr<FetcherAuthorizer> authorizer);
    const std::shared_ptr<FetcherAuthorizer>& authorizer() const noexcept { return authorizer_; }

    // The largest body (after decoding a compressed one) that the fetch
    // keeps; a larger one ends it with URLErrorDataLengthExceedsMaximum.
    // The request's own (URLRequest::maximumBodySize) when it sets one.
    std::size_t maximumBodySize() const noexcept { return maximumBodySize_; }
    void setMaximumBodySize(std::size_t size) { maximumBodySize_ = size; }

    // A look at the first `count` bytes of a body answered with a status
    // under 300 (decoded, as the completion would get them): when it answers
    // false, the transfer stops there and the fetch ends with an error of
    // URLErrorCannotDecodeContentData, so that a body no one will read is
    // not downloaded whole. A shorter body is not looked at.
    using FirstBytesCheck = std::function<bool(const std::uint8_t* bytes, std::size_t count)>;
    void setFirstBytesCheck(std::size_t count, FirstBytesCheck check) {
        firstBytesCount_ = count;
        firstBytesCheck_ = std::move(check);
    }

    // Starts the fetch; the completion runs later, on the main thread, never
    // from inside this call. Answers false when the fetcher was already used.
    bool beginFetch(Completion completion);
    // Ends the fetch under way; its completion will not run.
    void stopFetching();
    bool isFetching() const noexcept;

    // The status of the last answer; 0 when none came.
    long statusCode() const noexcept { return statusCode_; }
    // The header fields of the last answer (empty when none came).
    const HTTPHeaders& responseHeaders() const noexcept { return responseHeaders_; }

    // For tests only (the application never calls it; see README.md, "Test
    // hooks"): libcurl "connect-to" entries ("HOST:PORT:CONNECT-TO-HOST:CONNECT-TO-PORT")
    // applied to every fetch of the process, so that tests reach a local
    // server under the host names of the real services. Empty clears them.
    static void setConnectToForTesting(std::vector<std::string> entries);
    // For tests only: the time allowed to open a connection, for a test
    // whose TLS handshake is slow by its build (a sanitizer's) rather than
    // by the network; 0 restores ConnectTimeoutInterval.
    static void setConnectTimeoutForTesting(double seconds);
    // How many fetches of the process are under way (main thread): a test
    // waits for none before it stops the server they talk to.
    static std::size_t fetchesUnderWayCount();

    struct Transfer;

private:
    enum class State { Idle, Authorizing, Sending, Finished, Stopped };

    void send();
    void transferEnded(int curlCode);
    bool followRedirect();
    void finish(core::Data body, core::ErrorPtr error);
    void cleanUpTransfer();

    core::Ref<URLRequest> request_;
    std::shared_ptr<FetcherAuthorizer> authorizer_;
    Completion completion_;
    State state_ = State::Idle;
    long statusCode_ = 0;
    HTTPHeaders responseHeaders_;
    int redirects_ = 0;
    std::size_t maximumBodySize_ = DefaultMaximumBodySize;
    std::size_t firstBytesCount_ = 0;
    FirstBytesCheck firstBytesCheck_;
    double deadline_ = 0;  // monotonic seconds
    std::unique_ptr<Transfer> transfer_;
    core::Ref<HTTPFetcher> self_;  // keeps the fetcher alive while it fetches
    std::shared_ptr<void> busy_;   // a RunLoop::PendingWork while it fetches
    bool starting_ = false;        // inside beginFetch
    core::ThreadChecker threadChecker_{core::ThreadChecker::mainThread};
};

}  // namespace net
