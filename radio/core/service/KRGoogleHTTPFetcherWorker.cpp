#include "radio/core/service/KRGoogleHTTPFetcherWorker.h"

#include "platform/core/diagnostics/Log.h"
#include "radio/core/service/KRSyncCoordinator.h"

CORE_DEFINE_CLASS(KRGoogleHTTPFetcherWorker, RUDGoogleHTTPFetcherWorker,
                  [](core::ClassBuilder<KRGoogleHTTPFetcherWorker>& c) {
                      c.protocols({"RUDFetcherWorkerRegistration"});
                      c.classFunction("registrationPriority", [](const core::Value&) {
                          return core::Value(KRGoogleHTTPFetcherWorker::RegistrationPriority);
                      });
                      c.classFunction("supportedURLSchemes", [](const core::Value&) {
                          return core::Value(core::Array{"http", "https"});
                      });
                      c.classFunction("supportedURLPath", [](const core::Value&) { return core::Value("^/"); });
                  })

KRGoogleHTTPFetcherWorker::~KRGoogleHTTPFetcherWorker() { setLastAuthorizedRequest(nullptr); }

void KRGoogleHTTPFetcherWorker::syncServerClockWithHeaders(const net::HTTPHeaders& headers) {
    auto text = headers.value("Date");
    if (!text) return;
    if (auto date = KRSyncCoordinator::serverDateFromString(*text)) {
        KRSyncCoordinator::sharedInstance()->syncLocalTimeWithServerTime(*date);
    } else {
        CORE_LOG("cannot parse server date from headers: %@", *text);
    }
}

void KRGoogleHTTPFetcherWorker::startFetching() {
    // The clock step runs on the fetcher's callback, before the caller hears
    // of the answer, so that the offset is current when the answer is read.
    CompletionBlock report = completionBlock();
    setCompletionBlock([report](long statusCode, std::optional<core::Data> data, const net::HTTPHeaders& headers,
                                core::ErrorPtr error) {
        syncServerClockWithHeaders(headers);
        // The caller's block may clear the worker's block, this one included,
        // while it runs: it is called through a copy of its own.
        CompletionBlock caller = report;
        if (caller) caller(statusCode, std::move(data), headers, std::move(error));
    });
    RUDGoogleHTTPFetcherWorker::startFetching();
}
