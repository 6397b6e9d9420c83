#include "libs/pipeline/parse/RUDParser.h"

#include "libs/pipeline/core/RUDPipelineObject.h"
#include "libs/pipeline/parse/RUDParserWorker.h"
#include "platform/core/diagnostics/Assert.h"

CORE_DEFINE_CLASS(RUDParser, RUDPipelineStage)

bool RUDParser::processInput(const core::Ref<RUDPipelineObject>& run, core::ErrorPtr*) {
    auto data = run->currentInput().objectAs<RUDFetchedData>();
    CORE_ASSERT(data, "invalid input type");
    auto worker = RUDParserWorker::workerForFetchedData(data);
    if (!worker) return false;
    worker->parseWithCompletionBlock([run, worker](core::Ref<RUDParsedDocument> document, core::ErrorPtr error) {
        run->continueWithInput(document ? core::Value(document) : core::Value(), error);
    });
    return true;
}
