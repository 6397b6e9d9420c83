#pragma once
// RUDGoogleHTTPFetcherWorker: the pipeline's HTTP fetcher worker, for every
// "http" and "https" request that no higher-priority worker claims. It
// fetches with net::HTTPFetcher (the shared cookie store, no retries) and is
// the fetcher's authorizer: before sending, and on each redirect, the request
// goes through the chain of RUDFetcherAuthenticationPlugin plug-ins.

#include "libs/pipeline/fetch/RUDFetcherWorker.h"
#include "platform/net/FetcherAuthorizer.h"

class RUDGoogleHTTPFetcherWorker : public RUDFetcherWorker {
    CORE_OBJECT(RUDGoogleHTTPFetcherWorker)
public:
    void startFetching() override;

    // The authorizer interface, as the HTTP fetcher uses it.
    void authorizeRequest(const core::Ref<net::URLRequest>& request, net::FetcherAuthorizer::Finished finished);
    bool authorizeRequest(net::URLRequest& request);
    void stopAuthorization() {}
    bool isAuthorizedRequest(const net::URLRequest& request) const;

    const core::Ref<net::URLRequest>& lastAuthorizedRequest() const noexcept { return lastAuthorizedRequest_; }
    void setLastAuthorizedRequest(core::Ref<net::URLRequest> request) { lastAuthorizedRequest_ = std::move(request); }

    // Passes `request` through the authentication plug-ins and copies the
    // final answer's fields into it. Answers false when a plug-in gave nil.
    static bool applyAuthenticationPlugins(net::URLRequest& request);

private:
    core::Ref<net::URLRequest> lastAuthorizedRequest_;
};
