#pragma once
// BCBaseDecoderWorker: the decoder of the news web service's answers, in the
// envelope both services share:
//
//   {"errno_tab": {"sess": {"errno": 1}},
//    "root_tab": {"articles": {"data": [ {"model": "article", "id_type": 12, ...}, ... ]}}}
//
// The status is the "errno" of the first of "sess", "login_connect" and
// "check_login" that errno_tab holds (0 without one); any status of 1 or more
// decodes, anything below fails with that code in BCDecoderErrorDomain. Items
// that are not where the decoder looks fail with code 1000. Each item that is
// an object with a "model" becomes one RUDResource (model, "id_type" as
// identifier, the other entries as fields); items without a model are
// skipped. Nested objects and arrays of an item go through the decoder's
// hook, processRelationsForKey, which decides what they give to the fields.
//
// The base declares no registration: its four subclasses register by path
// (BCReadDecoderWorker, BCListDecoderWorker, BCListArticleDecoderWorker,
// BCReadUserDecoderWorker). Decoding runs on the global queue; the
// completion runs once, on the main queue.

#include <string>

#include "libs/pipeline/decode/RUDDecoderWorker.h"

inline constexpr const char* BCDecoderErrorDomain = "diz.tenvora.BCDecoderErrorDomain";
// The items are not an array (no root_tab, or nothing where the decoder looks).
inline constexpr long BCDecoderErrorMalformedPayload = 1000;

class BCBaseDecoderWorker : public RUDDecoderWorker {
    CORE_OBJECT(BCBaseDecoderWorker)

public:
    bool decodeWithCompletionBlock(CompletionBlock completionBlock) override;
    // The envelope is one JSON object: an answer of another kind is not parsed.
    bool readsOneJSONObject() const override { return true; }

    long documentStatusCode() const;
    // The status of any parsed answer in the envelope.
    static long statusCodeOfContent(const core::Value& content);

    virtual std::string resourceModelFieldName() const { return "model"; }
    virtual std::string resourceIdentifierFieldName() const { return "id_type"; }

    // The item elements of the document (normally an array; anything else is
    // a malformed answer). The base: root_tab's first value, or its values
    // when that is an object.
    virtual core::Value itemsToProcess() const;
    // The resources of the document's items, or nil and the error.
    core::Value resourcesOfDocument(core::ErrorPtr* error) const;

    // One resource for an object with a model; null for anything else.
    core::Ref<RUDResource> resourcesForElement(const core::Value& element, core::ErrorPtr* error) const;

    // What a nested object or array of an item gives to its fields. The
    // base sends objects to the object treatment and arrays to the array
    // treatment; subclasses name the keys they keep and drop the others.
    virtual void processRelationsForKey(const std::string& key, const core::Value& value, core::Dictionary& fields,
                                        core::ErrorPtr* error) const;
    // The object stored under the key as it is.
    void processRelationsForKeyWithDictValue(const std::string& key, const core::Value& value, core::Dictionary& fields,
                                             core::ErrorPtr* error) const;
    // The resources made of the array's elements, in order, under the key;
    // elements that give none are skipped and the walk goes on. When no
    // element gives one, the array itself.
    void processRelationsForKeyWithArrayValue(const std::string& key, const core::Value& value,
                                              core::Dictionary& fields, core::ErrorPtr* error) const;

protected:
    // The value of root_tab's first entry; nil when root_tab is no object or empty.
    core::Value rootValue() const;
    // An object's values in order, as an array; any other value as it is.
    static core::Value valuesOfObject(const core::Value& value);
};
