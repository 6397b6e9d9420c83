#pragma once
// RUDFetcherWorker: fetches one request and reports once with (HTTP status
// code, body, response headers, error). The status is 0 when no answer came.
// Workers register with the fetcher registry by scheme and path
// ("RUDFetcherWorkerRegistration"); the fetch stage asks workerForURLRequest.

#include <functional>
#include <optional>

#include "platform/core/objects/Class.h"
#include "platform/core/objects/Error.h"
#include "platform/core/objects/Object.h"
#include "platform/net/HTTPHeaders.h"
#include "platform/net/URLRequest.h"

class RUDFetcherWorker : public core::Object {
    CORE_OBJECT(RUDFetcherWorker)
public:
    using CompletionBlock = std::function<void(long statusCode, std::optional<core::Data> data,
                                               const net::HTTPHeaders& headers, core::ErrorPtr error)>;

    RUDFetcherWorker() = default;
    explicit RUDFetcherWorker(core::Ref<net::URLRequest> request) : urlRequest_(std::move(request)) {}

    // A new worker of the class that the fetcher registry names for the
    // request's URL (scheme and path, else scheme alone); null when none.
    static core::Ref<RUDFetcherWorker> workerForURLRequest(const core::Ref<net::URLRequest>& request);

    // Starts the fetch. Subclasses override it.
    virtual void startFetching();

    const core::Ref<net::URLRequest>& urlRequest() const noexcept { return urlRequest_; }
    void setUrlRequest(core::Ref<net::URLRequest> request) { urlRequest_ = std::move(request); }
    const CompletionBlock& completionBlock() const noexcept { return completionBlock_; }
    void setCompletionBlock(CompletionBlock block) { completionBlock_ = std::move(block); }

private:
    core::Ref<net::URLRequest> urlRequest_;
    CompletionBlock completionBlock_;
};
