#pragma once
// KRGoogleHTTPFetcherWorker: the radio application's HTTP fetcher worker. It
// registers for every "http" and "https" URL with the highest priority, so
// the pipeline's fetch stage chooses it for every request of the radio and
// the news services. It fetches exactly as the pipeline's own HTTP worker
// does and, in addition, gives the "Date" header of every answer (failed
// statuses included) to KRSyncCoordinator before it reports.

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
