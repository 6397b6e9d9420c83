#pragma once
// RUDDecoderWorker: decodes one RUDParsedDocument into an array of
// RUDResource and reports once, on the main queue, with (resources, error).
// Decoders register with the decoder registry by URL path or document kind
// ("RUDDecoderRegistration"); subclasses override decodeWithCompletionBlock.

#include <functional>

#include "libs/pipeline/decode/RUDResource.h"
#include "libs/pipeline/parse/RUDParsedDocument.h"
#include "platform/core/objects/Error.h"

// The error of a document that is not what its decoder reads.
inline constexpr const char* RUDDecoderErrorDomain = "rez.azivizivuvuzav.DecoderError";
inline constexpr long RUDDecoderErrorUnexpectedDocument = 1;

class RUDDecoderWorker : public core::Object {
    CORE_OBJECT(RUDDecoderWorker)
public:
    // The resources go to the completion by value: the decode stage moves
    // them on to the next stage, so that no copy of the array outlives it.
    using CompletionBlock = std::function<void(core::Value resources, core::ErrorPtr error)>;

    RUDDecoderWorker() = default;

    // A document with neither content nor kind: the pass-through decoder;
    // otherwise the class registered for the document URL's path, else for
    // its kind label; null when none.
    static core::Ref<RUDDecoderWorker> decoderWorkerForParsedDocument(const core::Ref<RUDParsedDocument>& document);

    // Starts decoding; the base does nothing and answers false.
    virtual bool decodeWithCompletionBlock(CompletionBlock completionBlock);
    // Whether the decoder reads one JSON object (an envelope) and nothing
    // else: an answer of another kind is then not parsed at all (RUDParser),
    // and the decoder meets a document without content. False by default.
    virtual bool readsOneJSONObject() const { return false; }

    const core::Ref<RUDParsedDocument>& document() const noexcept { return document_; }
    void setDocument(core::Ref<RUDParsedDocument> document) { document_ = std::move(document); }
    const CompletionBlock& completionBlock() const noexcept { return completionBlock_; }
    void setCompletionBlock(CompletionBlock block) { completionBlock_ = std::move(block); }

protected:
    // Calls the completion once, on the main queue, and lets it go.
    void completeOnMainQueue(core::Value resources, core::ErrorPtr error);

private:
    core::Ref<RUDParsedDocument> document_;
    CompletionBlock completionBlock_;
};

// Decodes JSON arrays of {"model", "pk", "fields", "extras"} elements.
class RUDDjangoJSONDecoderWorker : public RUDDecoderWorker {
    CORE_OBJECT(RUDDjangoJSONDecoderWorker)
public:
    bool decodeWithCompletionBlock(CompletionBlock completionBlock) override;
    // The resource of one element; never fails.
    static core::Ref<RUDResource> resourceFromServerRepresentation(const core::Dictionary& element,
                                                                   core::ErrorPtr* error = nullptr);
};

// Decodes an empty document into an empty array.
class RUDPassThroughDecoderWorker : public RUDDecoderWorker {
    CORE_OBJECT(RUDPassThroughDecoderWorker)
public:
    bool decodeWithCompletionBlock(CompletionBlock completionBlock) override;
};
