#pragma once
// KRGoogleHTTPFetcherWorker: the radio application's HTTP fetcher worker. It
// registers for every "http" and "https" URL with the highest priority, so
// the pipeline's fetch stage chooses it for every request of the radio and
// the news services. It fetches exactly as the pipeline's own HTTP worker
// does and, in addition, gives the "Date" header of every answer (failed
// statuses included) to KRSyncCoordinator before it reports.
//
// It runs on libcurl: the requests go through net::HTTPFetcher
// (platform/net), the project's curl engine, as for its base class
// RUDGoogleHTTPFetcherWorker. The class keeps the name the radio's code knows
// it by; no other HTTP library is involved.

#include "libs/pipeline/fetch/RUDGoogleHTTPFetcherWorker.h"

class KRGoogleHTTPFetcherWorker : public RUDGoogleHTTPFetcherWorker {
    CORE_OBJECT(KRGoogleHTTPFetcherWorker)

public:
    static constexpr std::int32_t RegistrationPriority = 0x7FFFFFFF;

    ~KRGoogleHTTPFetcherWorker() override;

    void startFetching() override;

    // The clock step: a readable "Date" value sets the server clock's offset;
    // an unreadable one is logged and leaves it as it was.
    static void syncServerClockWithHeaders(const net::HTTPHeaders& headers);
};
