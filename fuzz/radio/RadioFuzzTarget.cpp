// A JSON answer through the radio service's decoder, as the pipeline hands
// it on: parsed into a value, then decoded with the completion on the main
// run loop. The decoder completes once, with resources or an error.

#include <string_view>

#include "fuzz/FuzzTarget.h"
#include "platform/core/formats/JSON.h"
#include "platform/core/threads/RunLoop.h"
#include "radio/core/service/KRBaseDecoderWorker.h"

namespace fuzz {

int radioDecoder(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    core::ErrorPtr parseError;
    core::Value content = core::JSON::parse(text, &parseError);
    if (parseError) return 0;  // the parse stage stops there
    auto document = RUDParsedDocument::documentWithContent(std::move(content), "application/json");
    document->setDocumentURL(core::URL::parse("http://radio.test/radio/api/get_radio.json/"));
    auto worker = std::make_shared<KRBaseDecoderWorker>();
    worker->setDocument(document);
    int calls = 0;
    core::Value resources;
    core::ErrorPtr error;
    worker->decodeWithCompletionBlock([&](const core::Value& result, core::ErrorPtr failure) {
        ++calls;
        resources = result;
        error = std::move(failure);
    });
    bool done = core::RunLoop::main().runUntil([&] { return calls > 0; }, 30);
    KESTREL_FUZZ_CHECK(done && calls == 1, "the decoder completes once");
    if (error) {
        KESTREL_FUZZ_CHECK(resources.isNil(), "a failed decode gives no resources");
        return 0;
    }
    for (std::size_t i = 0; i < resources.count(); ++i)
        KESTREL_FUZZ_CHECK(resources[i].objectAs<RUDResource>() != nullptr, "every item decodes to a resource");
    return 0;
}

}  // namespace fuzz

KESTREL_FUZZ_TARGET(fuzz::radioDecoder)
