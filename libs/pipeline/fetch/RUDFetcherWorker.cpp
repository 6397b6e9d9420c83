/*
 * Chooses and creates the fetcher worker for a request from the fetcher registry. The base class
 * has no fetch of its own; subclasses override startFetching.
 */
#include "libs/pipeline/fetch/RUDFetcherWorker.h"

#include "libs/pipeline/registry/RUDFetcherRegistry.h"
#include "libs/pipeline/registry/RUDRegistrationScan.h"
#include "platform/core/diagnostics/Assert.h"

CORE_DEFINE_CLASS(RUDFetcherWorker, core::Object)

core::Ref<RUDFetcherWorker> RUDFetcherWorker::workerForURLRequest(const core::Ref<net::URLRequest>& request) {
    const core::URL& url = request->url();
    auto registry = RUDFetcherRegistry::sharedRegistry();
    std::string scheme = url.scheme();
    // The registration for this scheme and path is tried first, then the one for the scheme alone.
    // A class that cannot be instantiated, or is not a fetcher worker, gives null.
    const core::Class* cls = registry->workerClassForURLScheme(scheme, rud::registryPath(url));
    if (!cls) cls = registry->workerClassForURLScheme(scheme);
    if (!cls || !cls->canInstantiate()) return nullptr;
    auto worker = std::dynamic_pointer_cast<RUDFetcherWorker>(cls->instantiate());
    if (!worker) return nullptr;
    worker->setUrlRequest(request);
    return worker;
}

void RUDFetcherWorker::startFetching() { CORE_NOT_IMPLEMENTED(); }
