#include "libs/pipeline/decode/RUDDecoder.h"

#include "libs/pipeline/core/RUDPipelineObject.h"
#include "libs/pipeline/decode/RUDDecoderWorker.h"
#include "platform/core/diagnostics/Assert.h"

CORE_DEFINE_CLASS(RUDDecoder, RUDPipelineStage)

bool RUDDecoder::processInput(const core::Ref<RUDPipelineObject>& run, core::ErrorPtr*) {
    auto document = run->currentInput().objectAs<RUDParsedDocument>();
    CORE_ASSERT(document, "invalid input type");
    auto worker = RUDDecoderWorker::decoderWorkerForParsedDocument(document);
    if (!worker) return false;
    worker->decodeWithCompletionBlock([run](core::Value resources, core::ErrorPtr error) {
        // A decoder may answer a success with no resources by giving none at
        // all; the later stages read an array, so that is the empty one.
        if (resources.isNil() && !error) {
            run->continueWithInput(core::Value(core::Array{}), nullptr);
            return;
        }
        run->continueWithInput(std::move(resources), error);
    });
    return true;
}
