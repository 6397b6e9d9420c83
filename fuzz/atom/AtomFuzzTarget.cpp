// An XML answer through the Atom decoder, as the pipeline hands it on:
// parsed as UTF-8, then decoded on the global queue with the completion on
// the main run loop (fuzz/DecodeOnce.h). A decoded feed is one resource
// whose entries all have an id.

#include <string_view>

#include "fuzz/DecodeOnce.h"
#include "fuzz/FuzzTarget.h"
#include "libs/pipeline/atom/RUDAtomDecoderWorker.h"
#include "platform/core/formats/XMLDocument.h"

namespace fuzz {

int atomDecoder(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto xml = core::XMLDocument::parse(bytes, nullptr, "UTF-8");
    auto document = RUDParsedDocument::documentWithContent(
        xml ? core::Value(std::make_shared<CDWXMLContent>(xml)) : core::Value(), "application/xml");
    auto worker = std::make_shared<RUDAtomDecoderWorker>();
    worker->setDocument(document);
    auto [resources, error] = decodeOnce(*worker);
    if (error) return 0;
    KESTREL_FUZZ_CHECK(resources.count() == 1, "a feed decodes to one resource");
    auto feed = resources[0].objectAs<RUDResource>();
    KESTREL_FUZZ_CHECK(feed != nullptr, "the feed is a resource");
    core::Dictionary fields = feed->fields();
    const core::Value& entries = fields.get("entries");
    for (std::size_t i = 0; i < entries.count(); ++i) {
        auto entry = entries[i].objectAs<RUDResource>();
        KESTREL_FUZZ_CHECK(entry && entry->identifier().isString(), "every entry kept has an id");
    }
    return 0;
}

}  // namespace fuzz

KESTREL_FUZZ_TARGET(fuzz::atomDecoder)
