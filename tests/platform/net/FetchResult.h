#pragma once
// What one fetch gave, for the tests: started with fetch() and read once
// `done` holds.

#include <memory>
#include <string>

#include "platform/core/objects/Error.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/net/HTTPFetcher.h"

namespace nettest {

struct FetchResult {
    bool done = false;
    int calls = 0;
    std::string body;
    core::ErrorPtr error;
    long status = -1;
    net::HTTPHeaders headers;
};

// Starts a fetch of `request` and keeps no reference to the fetcher: it must
// keep itself alive until it ends.
inline std::shared_ptr<FetchResult> startFetch(const net::URLRequest& request,
                                               std::shared_ptr<net::FetcherAuthorizer> authorizer = nullptr) {
    auto result = std::make_shared<FetchResult>();
    auto fetcher = net::HTTPFetcher::fetcherWithRequest(request);
    fetcher->setAuthorizer(std::move(authorizer));
    std::weak_ptr<net::HTTPFetcher> weak = fetcher;
    fetcher->beginFetch([result, weak](core::Data body, core::ErrorPtr error) {
        auto self = weak.lock();
        result->calls++;
        result->done = true;
        result->body.assign(body.begin(), body.end());
        result->error = std::move(error);
        result->status = self ? self->statusCode() : -2;
        result->headers = self ? self->responseHeaders() : net::HTTPHeaders();
    });
    return result;
}

// Fetches and runs the main loop until the completion has run (or 60 s passed).
inline std::shared_ptr<FetchResult> fetch(const net::URLRequest& request,
                                          std::shared_ptr<net::FetcherAuthorizer> authorizer = nullptr) {
    auto result = startFetch(request, std::move(authorizer));
    core::RunLoop::main().runUntil([&] { return result->done; }, 60);
    return result;
}

inline core::Ref<net::URLRequest> requestFor(const std::string& url) {
    auto parsed = core::URL::parse(url);
    return net::URLRequest::requestWithURL(parsed ? *parsed : core::URL());
}

}  // namespace nettest
