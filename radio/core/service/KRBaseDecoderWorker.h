#pragma once
// KRBaseDecoderWorker: the decoder of the radio web service's answers. Both
// web services answer in one envelope:
//
//   {"errno_tab": {"sess": {"errno": 1, "msg": "..."}},
//    "root_tab": {"radios": [ {"model": "radio", "id_type": 3, "title": ...}, ... ]}}
//
// The status is the "errno" of "sess" (a number or a text holding one); 1 is
// success, anything else fails the read with that code in
// KRDecoderErrorDomain. The items are the first value of "root_tab"; each
// item becomes one RUDResource of model "model" and identifier "id_type",
// whose fields are its other entries, with these rules for objects:
//
// - "media" with "id_galerie_media": a nested resource of model "media";
//   without it, dropped;
// - "date", "thumbnail" and "url": their entries are lifted into the item's
//   own fields;
// - any other object is a map of sub-items (a show's podcasts): the field is
//   the list of resources made from its object values, or the object itself
//   when none of its values is an object.

#include "libs/pipeline/decode/RUDDecoderWorker.h"

inline constexpr const char* KRDecoderErrorDomain = "diz.tenvora.KRDecoderErrorDomain";
// The payload is not an array of items.
inline constexpr long KRDecoderErrorMalformedPayload = 1000;

class KRBaseDecoderWorker : public RUDDecoderWorker {
    CORE_OBJECT(KRBaseDecoderWorker)

public:
    bool decodeWithCompletionBlock(CompletionBlock completionBlock) override;
    // The envelope is one JSON object: an answer of another kind is not parsed.
    bool readsOneJSONObject() const override { return true; }

    // The status of the document; 0 when the envelope has none.
    long documentStatusCode() const;
    // The status of any parsed envelope (the news decoders read it too).
    static long statusCodeOfContent(const core::Value& content);

    // One resource for a JSON object, none for anything else. An item that
    // the caller does not share is taken apart, not copied: its dictionary
    // becomes the fields when none of its values is an object.
    static core::Ref<RUDResource> resourcesForElement(core::Value element);
    // The resources of the envelope's items, or an error: none without
    // "root_tab", code 1000 when its first value is not an array. Each item
    // is let go as soon as its resource is made when the caller hands the
    // content over (the decode stage takes the parsed tree).
    static core::Value resourcesOfContent(core::Value content, core::ErrorPtr* error);
};
