#include "libs/pipeline/parse/RUDParser.h"

#include "libs/pipeline/core/RUDPipelineObject.h"
#include "libs/pipeline/decode/RUDDecoderWorker.h"
#include "libs/pipeline/parse/RUDParserWorker.h"
#include "platform/core/diagnostics/Assert.h"
#include "platform/core/diagnostics/Log.h"

CORE_DEFINE_CLASS(RUDParser, RUDPipelineStage)

namespace {

// The first byte of a JSON text that is not white space (after a byte-order
// mark), or 0 for a text of white space only.
char firstJSONByte(const core::Data& body) {
    std::size_t at = 0;
    if (body.size() >= 3 && body[0] == 0xEF && body[1] == 0xBB && body[2] == 0xBF) at = 3;
    for (; at < body.size(); ++at) {
        char byte = static_cast<char>(body[at]);
        if (byte != ' ' && byte != '\t' && byte != '\n' && byte != '\r') return byte;
    }
    return 0;
}

}  // namespace

bool RUDParser::processInput(const core::Ref<RUDPipelineObject>& run, core::ErrorPtr*) {
    auto data = run->currentInput().objectAs<RUDFetchedData>();
    CORE_ASSERT(data, "invalid input type");
    // An answer that the decoder of its URL could never read (its decoder
    // reads one JSON object, the answer is a list, XML, a bare value) is not
    // parsed: its tree would cost several times the answer (a list of 60 MB
    // of small items, 400 MB to 1 GB) for nothing. The body goes at once,
    // and the decoder meets a document without content, which it refuses as
    // it refuses every answer that is not its envelope.
    char first = data->data().empty() ? 0 : firstJSONByte(data->data());
    if (first != 0 && first != '{') {
        auto probe = RUDParsedDocument::documentWithContent(core::Value(), std::string("application/json"));
        probe->setDocumentURL(data->sourceURL());
        auto decoder = RUDDecoderWorker::decoderWorkerForParsedDocument(probe);
        if (decoder && decoder->readsOneJSONObject()) {
            CORE_LOG("the answer of %@ (%lu bytes) is no JSON object, all its decoder reads: not parsed",
                     data->sourceURL().absoluteString(), static_cast<unsigned long>(data->data().size()));
            core::Data body = data->takeData();
            run->continueWithInput(core::Value(probe), nullptr);
            return true;
        }
    }
    auto worker = RUDParserWorker::workerForFetchedData(data);
    if (!worker) return false;
    worker->parseWithCompletionBlock([run, worker](core::Ref<RUDParsedDocument> document, core::ErrorPtr error) {
        run->continueWithInput(document ? core::Value(document) : core::Value(), error);
    });
    return true;
}
