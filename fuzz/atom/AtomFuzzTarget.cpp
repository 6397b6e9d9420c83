// An XML answer through the Atom decoder, as the pipeline hands it on:
// parsed as UTF-8, then decoded on the global queue with the completion on
// the main run loop. The decoder completes once, with either one feed
// (whose entries all have an id) or an error.

#include <string_view>

#include "fuzz/FuzzTarget.h"
#include "libs/pipeline/atom/RUDAtomDecoderWorker.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/core/formats/XMLDocument.h"

namespace fuzz {

int atomDecoder(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto xml = core::XMLDocument::parse(bytes, nullptr, "UTF-8");
    auto document = RUDParsedDocument::documentWithContent(
        xml ? core::Value(std::make_shared<CDWXMLContent>(xml)) : core::Value(), "application/xml");
    auto worker = std::make_shared<RUDAtomDecoderWorker>();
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
