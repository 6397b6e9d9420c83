#include "libs/pipeline/decode/RUDDecoderWorker.h"

#include <algorithm>
#include <unordered_map>

#include "platform/core/threads/DispatchQueue.h"
#include "libs/pipeline/registry/RUDDecoderRegistry.h"
#include "platform/core/threads/DispatchQueue.h"

CORE_DEFINE_CLASS(RUDDecoderWorker, core::Object)
CORE_DEFINE_CLASS(RUDDjangoJSONDecoderWorker, RUDDecoderWorker, [](core::ClassBuilder<RUDDjangoJSONDecoderWorker>& c) {
    c.protocols({"RUDDecoderRegistration"});
    c.classFunction("supportedContentType", [](const core::Value&) { return core::Value("application/json"); });
})
CORE_DEFINE_CLASS(RUDPassThroughDecoderWorker, RUDDecoderWorker)

core::Ref<RUDDecoderWorker> RUDDecoderWorker::decoderWorkerForParsedDocument(
    const core::Ref<RUDParsedDocument>& document) {
    core::Ref<RUDDecoderWorker> worker;
    auto type = document->contentType();
    if (document->content().isNil() && !type) {
        worker = std::make_shared<RUDPassThroughDecoderWorker>();
    } else {
        auto registry = RUDDecoderRegistry::sharedRegistry();
        const core::Class* cls = nullptr;
        if (auto url = document->documentURL()) cls = registry->workerClassForURL(*url);
        if (!cls && type) cls = registry->workerClassForContentType(*type);
        if (cls && cls->canInstantiate()) worker = std::dynamic_pointer_cast<RUDDecoderWorker>(cls->instantiate());
    }
    if (worker) worker->setDocument(document);
    return worker;
}

bool RUDDecoderWorker::decodeWithCompletionBlock(CompletionBlock) { return false; }

void RUDDecoderWorker::completeOnMainQueue(core::Value resources, core::ErrorPtr error) {
    // The completion holds the run; the worker lets it go once it has reported.
    CompletionBlock completion = std::move(completionBlock_);
    completionBlock_ = nullptr;
    core::DispatchQueue::main().async(
        [completion = std::move(completion), resources = std::move(resources), error]() mutable {
            if (completion) completion(std::move(resources), error);
        });
}

namespace {

core::Value convertField(const core::Value& value);

// The JSON reader makes a small object that repeats within one answer (the
// same owner nested in every item) once and shares it. The decoder turns
// each such shared object into one resource, which every item then shares:
// the cache holds the object (so its address stays its own) and its
// resource, for the length of one answer's decoding.
using SharedResources = std::unordered_map<const core::Dictionary*, std::pair<core::Value, core::Value>>;
void convertFieldInPlace(core::Value& value, SharedResources& shared);

core::Ref<RUDResource> resourceFrom(const core::Dictionary& element) {
    auto resource = std::make_shared<RUDResource>();
    resource->setModelName(element.get("model"));
    resource->setIdentifier(element.get("pk"));
    static const core::Dictionary& kNoFields = *new core::Dictionary;  // read by decoding threads: never destroyed
    const core::Value& fields = element.get("fields");
    const core::Value& extras = element.get("extras");
    const core::Dictionary* source = fields.isDictionary() ? &fields.dictionary() : &kNoFields;
    core::Dictionary merged;
    if (extras.isDictionary()) {
        merged = *source;
        for (const auto& [key, value] : extras.dictionary()) merged.set(key, value);  // extras win
        source = &merged;
    }
    core::Dictionary converted;
    converted.reserve(source->size());
    for (const auto& [key, value] : *source) converted.appendUnchecked(key, convertField(value));
    resource->setFields(std::move(converted));
    return resource;
}

core::Value convertField(const core::Value& value) {
    if (value.isDictionary() && value.dictionary().contains("model"))
        return core::Value(resourceFrom(value.dictionary()));
    if (value.isArray()) {
        core::Array nested;
        for (const auto& element : value.array()) {
            if (element.isDictionary()) nested.push_back(core::Value(resourceFrom(element.dictionary())));
        }
        // An array without any object (empty, or of plain values) stays as it is.
        return nested.empty() ? value : core::Value(std::move(nested));
    }
    return value;
}

// The same resource as resourceFrom, made from an element that the decoder
// holds alone (the parsed tree taken from its document): its fields
// dictionary is moved into the resource and converted where it stands, so the
// answer's texts and entries are not copied. Parts that someone else still
// holds are copied first (Value's copy on write), so this is never wrong,
// only cheaper.
core::Ref<RUDResource> resourceTaking(core::Value& elementValue, SharedResources& shared) {
    core::Dictionary& element = elementValue.mutableDictionary();
    // One pass over the element's few entries moves out the parts a resource
    // keeps; what is left of the element (its keys) dies with it. The JSON
    // reader refuses duplicate keys, so each part is met at most once.
    core::Value model, identifier, fields, extras;
    for (std::size_t i = 0; i < element.size(); ++i) {
        const core::Value& key = element.entries()[i].first;
        if (!key.isString()) continue;
        const std::string& name = key.string();
        if (name == "model") {
            model = std::move(element.mutableValueAt(i));
        } else if (name == "pk") {
            identifier = std::move(element.mutableValueAt(i));
        } else if (name == "fields") {
            fields = std::move(element.mutableValueAt(i));
        } else if (name == "extras") {
            extras = std::move(element.mutableValueAt(i));
        }
    }
    // The answer's fields dictionary becomes the resource's as it is (the
    // value that holds it is moved, not rebuilt) and is converted in place.
    if (!fields.isDictionary()) fields = extras.isDictionary() ? core::Value(core::Dictionary{}) : core::Value();
    if (extras.isDictionary()) {
        core::Dictionary& converted = fields.mutableDictionary();
        core::Dictionary& more = extras.mutableDictionary();
        for (std::size_t i = 0; i < more.size(); ++i) {
            converted.set(more.entries()[i].first, std::move(more.mutableValueAt(i)));  // extras win
        }
    }
    if (fields.isDictionary()) {
        core::Dictionary& converted = fields.mutableDictionary();
        for (std::size_t i = 0; i < converted.size(); ++i) convertFieldInPlace(converted.mutableValueAt(i), shared);
    }
    return std::make_shared<RUDResource>(std::move(model), std::move(identifier), std::move(fields));
}

void convertFieldInPlace(core::Value& value, SharedResources& shared) {
    if (value.isDictionary()) {
        if (!value.dictionary().contains("model")) return;
        if (!value.isShared()) {
            value = core::Value(resourceTaking(value, shared));
            return;
        }
        auto [it, added] = shared.try_emplace(&value.dictionary());
        if (added) {
            it->second.first = value;
            core::Value copy = value;
            it->second.second = core::Value(resourceTaking(copy, shared));
        }
        value = it->second.second;
        return;
    }
    if (!value.isArray()) return;
    const core::Array& items = value.array();
    // An array without any object (empty, or of plain values) stays as it is.
    if (std::none_of(items.begin(), items.end(), [](const core::Value& v) { return v.isDictionary(); })) return;
    core::Array nested;
    nested.reserve(items.size());
    for (core::Value& element : value.mutableArray()) {
        if (element.isDictionary()) nested.push_back(core::Value(resourceTaking(element, shared)));
    }
    value = core::Value(std::move(nested));
}

}  // namespace

core::Ref<RUDResource> RUDDjangoJSONDecoderWorker::resourceFromServerRepresentation(const core::Dictionary& element,
                                                                                    core::ErrorPtr*) {
    return resourceFrom(element);
}

bool RUDDjangoJSONDecoderWorker::decodeWithCompletionBlock(CompletionBlock completionBlock) {
    setCompletionBlock(std::move(completionBlock));
    auto self = std::static_pointer_cast<RUDDjangoJSONDecoderWorker>(ref());
    core::DispatchQueue::global().async([self] {
        // The decoder is the answer's last reader: it takes the parsed tree,
        // which then dies element by element as it turns into resources.
        core::Value content = self->document()->takeContent();
        // The layout is an array of objects; anything else ends the run with
        // a defined error rather than a guess.
        bool wellFormed = content.isArray() && std::all_of(content.array().begin(), content.array().end(),
                                                           [](const core::Value& v) { return v.isDictionary(); });
        if (!wellFormed) {
            self->completeOnMainQueue(core::Value(),
                                      core::Error::make(RUDDecoderErrorDomain, RUDDecoderErrorUnexpectedDocument,
                                                        "La réponse du serveur n'a pas la forme attendue."));
            return;
        }
        core::Array resources;
        resources.reserve(content.count());
        SharedResources shared;
        for (core::Value& element : content.mutableArray()) {
            if (core::DispatchQueue::stopping()) return;  // the application ends
            resources.push_back(core::Value(resourceTaking(element, shared)));
            element = core::Value();  // what is left of the element goes now
        }
        content = core::Value();
        self->completeOnMainQueue(core::Value(std::move(resources)), nullptr);
    });
    return true;
}

bool RUDPassThroughDecoderWorker::decodeWithCompletionBlock(CompletionBlock completionBlock) {
    setCompletionBlock(std::move(completionBlock));
    completeOnMainQueue(core::Value(core::Array{}), nullptr);
    return true;
}
