/*
 * Decodes the news service's envelope. The status is read from errno_tab first, and a status below
 * 1 completes at once on the main queue with that code as the error. Otherwise, on the global
 * queue, the items are taken from root_tab's first value. Each object that carries a model becomes
 * an RUDResource. Nested arrays are walked through the same element conversion, so nested items
 * become resources too.
 */
#include "news/services/service/BCBaseDecoderWorker.h"

#include "platform/core/threads/DispatchQueue.h"
#include "platform/core/threads/DispatchQueue.h"

CORE_DEFINE_CLASS(BCBaseDecoderWorker, RUDDecoderWorker, [](core::ClassBuilder<BCBaseDecoderWorker>& c) {
    // The class reports a registration priority of 1.
    c.classFunction("registrationPriority", [](const core::Value&) { return core::Value(1); });
})

long BCBaseDecoderWorker::statusCodeOfContent(const core::Value& content) {
    // Content that is not a dictionary, or has no errno_tab object, yields status 0, which
    // decoding treats as a failure.
    const core::Value& tab = content.isDictionary() ? content["errno_tab"] : core::Value();
    if (!tab.isDictionary()) return 0;
    // The order matters: if both "sess" and "check_login" are present, "sess" alone decides, even
    // when its errno is missing, which gives 0.
    for (const char* name : {"sess", "login_connect", "check_login"}) {
        if (!tab.dictionary().contains(name)) continue;
        // The first entry present decides, whatever it holds.
        const core::Value& entry = tab[name];
        const core::Value& status = entry.isDictionary() ? entry["errno"] : core::Value();
        // A numeric or string errno is converted through integerValue; any other type gives 0.
        if (status.isNumber() || status.isString()) return static_cast<long>(status.integerValue());
        return 0;
    }
    return 0;
}

long BCBaseDecoderWorker::documentStatusCode() const {
    return document() ? statusCodeOfContent(document()->content()) : 0;
}

core::Value BCBaseDecoderWorker::rootValue() const {
    if (!document()) return core::Value();
    const core::Value& content = document()->content();
    const core::Value& root = content.isDictionary() ? content["root_tab"] : core::Value();
    // Only the dictionary's first entry is used; later entries of root_tab are ignored.
    if (!root.isDictionary() || root.dictionary().empty()) return core::Value();
    return root.dictionary().entries().front().second;
}

core::Value BCBaseDecoderWorker::valuesOfObject(const core::Value& value) {
    // A non-object value passes through unchanged, so an array root is used as the item list.
    // {"a":{..},"b":{..}} becomes [{..},{..}].
    if (!value.isDictionary()) return value;
    core::Array values;
    values.reserve(value.dictionary().size());
    for (const auto& entry : value.dictionary()) values.push_back(entry.second);
    return core::Value(std::move(values));
}

core::Value BCBaseDecoderWorker::itemsToProcess() const { return valuesOfObject(rootValue()); }

core::Ref<RUDResource> BCBaseDecoderWorker::resourcesForElement(const core::Value& element,
                                                                core::ErrorPtr* error) const {
    if (!element.isDictionary()) return nullptr;
    const core::Dictionary& item = element.dictionary();
    const std::string modelKey = resourceModelFieldName();
    const std::string identifierKey = resourceIdentifierFieldName();
    const core::Value& model = item.get(modelKey);
    // An item without a kind cannot be mapped: it is skipped.
    if (!model.isString() || model.string().empty()) return nullptr;

    core::Dictionary fields;
    // Non-string keys are dropped, and the model and identifier keys are kept out of the fields.
    for (const auto& [keyValue, value] : item) {
        if (!keyValue.isString()) continue;
        const std::string& key = keyValue.string();
        if (key == modelKey || key == identifierKey) continue;
        if (value.isDictionary() || value.isArray())
            processRelationsForKey(key, value, fields, error);
        else
            fields.set(keyValue, value);
    }
    auto resource = std::make_shared<RUDResource>();
    resource->setModelName(model);
    // A missing id_type leaves the identifier nil; it is stored as it is.
    resource->setIdentifier(item.get(identifierKey));
    resource->setFields(std::move(fields));
    return resource;
}

void BCBaseDecoderWorker::processRelationsForKey(const std::string& key, const core::Value& value,
                                                 core::Dictionary& fields, core::ErrorPtr* error) const {
    if (value.isDictionary())
        processRelationsForKeyWithDictValue(key, value, fields, error);
    else if (value.isArray())
        processRelationsForKeyWithArrayValue(key, value, fields, error);
}

void BCBaseDecoderWorker::processRelationsForKeyWithDictValue(const std::string& key, const core::Value& value,
                                                              core::Dictionary& fields, core::ErrorPtr*) const {
    fields.set(key, value);
}

void BCBaseDecoderWorker::processRelationsForKeyWithArrayValue(const std::string& key, const core::Value& value,
                                                               core::Dictionary& fields, core::ErrorPtr* error) const {
    if (!value.isArray()) return;
    core::Array resources;
    // Every element is looked at: one element that is no item (a stray
    // value in an article's body) must not cut off the items after it.
    for (const core::Value& element : value.array()) {
        if (auto resource = resourcesForElement(element, error)) resources.push_back(core::Value(std::move(resource)));
    }
    // When no element yields a resource, the raw array is kept, so a list like [1, 2] stays [1, 2]
    // in the fields.
    fields.set(key, resources.empty() ? value : core::Value(std::move(resources)));
}

core::Value BCBaseDecoderWorker::resourcesOfDocument(core::ErrorPtr* error) const {
    core::Value items = itemsToProcess();
    if (!items.isArray()) {
        if (error) *error = core::Error::make(BCDecoderErrorDomain, BCDecoderErrorMalformedPayload);
        return core::Value();
    }
    core::Array resources;
    resources.reserve(items.count());
    for (const core::Value& element : items.array()) {
        // The error is fresh for each element. An element that yields nothing and sets no error is
        // skipped, while one that sets an error aborts the whole document with nil.
        core::ErrorPtr elementError;
        auto resource = resourcesForElement(element, &elementError);
        if (resource) {
            resources.push_back(core::Value(std::move(resource)));
        } else if (elementError) {
            if (error) *error = elementError;
            return core::Value();
        }
    }
    return core::Value(std::move(resources));
}

bool BCBaseDecoderWorker::decodeWithCompletionBlock(CompletionBlock completionBlock) {
    // The completion is stored first, so completeOnMainQueue can reach it on both the failure path
    // and the background path.
    setCompletionBlock(std::move(completionBlock));
    long status = documentStatusCode();
    // A missing errno_tab gives status 0, so that answer also fails, with code 0 in the decoder
    // domain.
    if (status < 1) {
        completeOnMainQueue(core::Value(), core::Error::make(BCDecoderErrorDomain, status));
        return true;
    }
    // The strong reference captured by the block keeps the worker alive until the background
    // decode has completed.
    auto self = std::static_pointer_cast<BCBaseDecoderWorker>(ref());
    core::DispatchQueue::global().async([self] {
        core::ErrorPtr error;
        core::Value resources = self->resourcesOfDocument(&error);
        self->completeOnMainQueue(std::move(resources), error);
    });
    return true;
}
