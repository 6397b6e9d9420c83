#include "libs/pipeline/fetch/RUDFetcher.h"

#include "libs/pipeline/core/RUDPipelineObject.h"
#include "libs/pipeline/fetch/RUDFetchedData.h"
#include "libs/pipeline/fetch/RUDFetcherWorker.h"
#include "platform/core/diagnostics/Assert.h"

CORE_DEFINE_CLASS(RUDFetcher, RUDPipelineStage)

bool RUDFetcher::processInput(const core::Ref<RUDPipelineObject>& run, core::ErrorPtr*) {
    core::Value input = run->currentInput();
    auto request = input.objectAs<net::URLRequest>();
    CORE_ASSERT(request, "unexpected type %s",
                input.isObject() ? input.object()->className().c_str() : input.typeName());
    auto worker = RUDFetcherWorker::workerForURLRequest(request);
    if (!worker) return false;
    core::URL sourceURL = request->url();
    // The block holds the run and the worker until the worker reports; it
    // then lets both go (clearing it destroys the block, so it works on
    // copies of what it captured).
    worker->setCompletionBlock([run, worker, sourceURL](long status, std::optional<core::Data> data,
                                                        const net::HTTPHeaders& headers, core::ErrorPtr error) {
        auto keptRun = run;
        auto keptWorker = worker;
        core::URL keptURL = sourceURL;
        keptWorker->setCompletionBlock(nullptr);
        continueRun(keptRun, keptURL, status, std::move(data), headers, std::move(error));
    });
    worker->startFetching();
    return true;
}

void RUDFetcher::continueRun(const core::Ref<RUDPipelineObject>& run, const core::URL& sourceURL, long status,
                             std::optional<core::Data> data, const net::HTTPHeaders& headers, core::ErrorPtr error) {
    if (error) {
        run->continueWithInput(core::Value(), error);
        return;
    }
    if (status < 200 || status > 299) {
        run->continueWithInput(core::Value(), core::Error::make(RUDHTTPErrorDomain, 1));
        return;
    }
    std::optional<std::string> type = headers.value("Content-Type");
    if (type) {
        std::size_t semicolon = type->find(';');
        if (semicolon != std::string::npos) type->resize(semicolon);
    }
    // A success without a body is an empty body: the parse stage then
    // uses its pass-through parser.
    auto fetched = std::make_shared<RUDFetchedData>(data ? std::move(*data) : core::Data(), std::move(type));
    fetched->setSourceURL(sourceURL);
    fetched->setEncoding(RUDFetchedData::Encoding::UTF8);
    run->continueWithInput(core::Value(fetched), nullptr);
}
