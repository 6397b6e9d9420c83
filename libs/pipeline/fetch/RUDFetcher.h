#pragma once
// RUDFetcher: the fetch stage. Takes the run's net::URLRequest, lets the
// worker that the fetcher registry names fetch it, and continues with a
// RUDFetchedData (status 200 to 299) or the error.

#include <optional>

#include "libs/pipeline/core/RUDPipelineStage.h"
#include "platform/core/formats/URL.h"
#include "platform/net/HTTPHeaders.h"

class RUDFetcher : public RUDPipelineStage {
    CORE_OBJECT(RUDFetcher)
public:
    bool processInput(const core::Ref<RUDPipelineObject>& run, core::ErrorPtr* error) override;

private:
    // Continues the run with what the worker reported.
    static void continueRun(const core::Ref<RUDPipelineObject>& run, const core::URL& sourceURL, long status,
                            std::optional<core::Data> data, const net::HTTPHeaders& headers, core::ErrorPtr error);
};

// The error of an answer with a status below 200 that came without an error.
// "todo http error" is the service's own domain text, kept word for word:
// it is not a placeholder left to fill in.
inline constexpr const char* RUDHTTPErrorDomain = "todo http error";
