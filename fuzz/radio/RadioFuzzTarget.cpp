// A JSON answer through the radio service's decoder, as the pipeline hands
// it on: parsed into a value, then decoded with the completion on the main
// run loop (fuzz/DecodeOnce.h). Every item decodes to a resource.

#include <string_view>

#include "fuzz/DecodeOnce.h"
#include "fuzz/FuzzTarget.h"
#include "platform/core/formats/JSON.h"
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
    auto [resources, error] = decodeOnce(*worker);
    if (error) return 0;
    for (std::size_t i = 0; i < resources.count(); ++i)
        KESTREL_FUZZ_CHECK(resources[i].objectAs<RUDResource>() != nullptr, "every item decodes to a resource");
    return 0;
}

}  // namespace fuzz

KESTREL_FUZZ_TARGET(fuzz::radioDecoder)
