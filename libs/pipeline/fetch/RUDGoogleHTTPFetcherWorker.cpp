/*
 * Fetches http and https URLs for the pipeline through net::HTTPFetcher, with the worker serving
 * as the fetcher's authorizer through a small forwarding adapter. startFetching builds the fetcher
 * from the worker's request, installs the adapter, and passes the status, body, headers and error
 * to the worker's completion block. Authorizing a request runs it through the authentication
 * plug-ins and records it, and isAuthorizedRequest later compares against that record.
 */
#include "libs/pipeline/fetch/RUDGoogleHTTPFetcherWorker.h"

#include "libs/pipeline/fetch/RUDFetcherAuthenticationPlugin.h"
#include "libs/plugins/HSPluginLoader.h"
#include "platform/core/threads/DispatchQueue.h"
#include "platform/net/HTTPFetcher.h"

CORE_DEFINE_CLASS(RUDGoogleHTTPFetcherWorker, RUDFetcherWorker, [](core::ClassBuilder<RUDGoogleHTTPFetcherWorker>& c) {
    c.protocols({"RUDFetcherWorkerRegistration"});
    c.classFunction("supportedURLSchemes", [](const core::Value&) {
        return core::Value(core::Array{"http", "https"});
    });
    c.classFunction("supportedURLPath", [](const core::Value&) { return core::Value("^/"); });
})

namespace {

// Lets the HTTP fetcher reach its worker without owning it twice.
class WorkerAuthorizer : public net::FetcherAuthorizer {
public:
    // The adapter keeps a strong reference, so the worker lives at least as long as the fetcher
    // keeps this authorizer.
    explicit WorkerAuthorizer(core::Ref<RUDGoogleHTTPFetcherWorker> worker) : worker_(std::move(worker)) {}
    void authorizeRequest(const core::Ref<net::URLRequest>& request, Finished finished) override {
        worker_->authorizeRequest(request, std::move(finished));
    }
    bool authorizeRequest(net::URLRequest& request) override { return worker_->authorizeRequest(request); }
    void stopAuthorization() override { worker_->stopAuthorization(); }
    bool isAuthorizedRequest(const net::URLRequest& request) const override {
        return worker_->isAuthorizedRequest(request);
    }

private:
    core::Ref<RUDGoogleHTTPFetcherWorker> worker_;
};

}  // namespace

void RUDGoogleHTTPFetcherWorker::startFetching() {
    // A typed strong reference, captured by both the adapter and the completion, so the worker
    // outlives the fetch.
    auto self = std::static_pointer_cast<RUDGoogleHTTPFetcherWorker>(ref());
    auto fetcher = net::HTTPFetcher::fetcherWithRequest(*urlRequest());
    fetcher->setAuthorizer(std::make_shared<WorkerAuthorizer>(self));
    // The completion holds the worker and the fetcher until the fetch ends.
    fetcher->beginFetch([self, fetcher](core::Data body, core::ErrorPtr error) {
        fetcher->setAuthorizer(nullptr);  // breaks the fetcher -> authorizer -> worker cycle
        // A copy: the completion may replace the worker's block while it runs.
        RUDFetcherWorker::CompletionBlock completion = self->completionBlock();
        if (completion) completion(fetcher->statusCode(), std::move(body), fetcher->responseHeaders(), error);
    });
}

bool RUDGoogleHTTPFetcherWorker::applyAuthenticationPlugins(net::URLRequest& request) {
    auto plugins = HSPluginLoader::sharedLoader()->pluginsConformingTo<RUDFetcherAuthenticationPlugin>(
        RUDFetcherAuthenticationPlugin::ProtocolName);
    // With no plug-ins the request is left untouched and still counts as authorized.
    if (plugins.empty()) return true;
    // The plug-ins work on a copy, so a chain that ends in nil leaves `request` as it was.
    core::Ref<net::URLRequest> given = request.copy();
    core::Ref<net::URLRequest> answer = given;
    for (const auto& plugin : plugins) {
        if (!answer) break;
        // Each plug-in gets the previous one's answer; the first nil stops the chain.
        answer = plugin->authorizedRequestWithRequest(answer);
    }
    if (!answer) return false;
    // This compares references. If a plug-in returned a different request, all six fields are
    // copied over. If every plug-in returned the copy itself, only its URL and headers are carried
    // back, picking up changes made to the copy in place.
    if (answer != given) {
        request.setURL(answer->url());
        request.setHTTPMethod(answer->httpMethod());
        request.setAllHTTPHeaderFields(answer->allHTTPHeaderFields());
        request.setHTTPBody(answer->httpBody());
        request.setTimeoutInterval(answer->timeoutInterval());
        request.setHTTPShouldHandleCookies(answer->httpShouldHandleCookies());
    } else {
        request.setURL(given->url());
        request.setAllHTTPHeaderFields(given->allHTTPHeaderFields());
    }
    return true;
}

void RUDGoogleHTTPFetcherWorker::authorizeRequest(const core::Ref<net::URLRequest>& request,
                                                  net::FetcherAuthorizer::Finished finished) {
    authorizeRequest(*request);
    setLastAuthorizedRequest(request);
    // The fetcher is told there is no error, on the main queue, and never before this method
    // returns.
    core::DispatchQueue::main().async([finished = std::move(finished)] { finished(nullptr); });
}

bool RUDGoogleHTTPFetcherWorker::authorizeRequest(net::URLRequest& request) {
    applyAuthenticationPlugins(request);
    return true;
}

// False until some request has been authorized; after that, true only for a request equal to the
// last one recorded.
bool RUDGoogleHTTPFetcherWorker::isAuthorizedRequest(const net::URLRequest& request) const {
    return lastAuthorizedRequest_ && lastAuthorizedRequest_->isEqual(request);
}
