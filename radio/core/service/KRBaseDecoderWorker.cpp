#include "radio/core/service/KRBaseDecoderWorker.h"

#include <algorithm>

#include "platform/core/threads/DispatchQueue.h"
#include "platform/core/threads/DispatchQueue.h"

CORE_DEFINE_CLASS(KRBaseDecoderWorker, RUDDecoderWorker, [](core::ClassBuilder<KRBaseDecoderWorker>& c) {
    c.protocols({"RUDDecoderRegistration"});
    c.classFunction("registrationPriority", [](const core::Value&) { return core::Value(1); });
    // Searched in the request's path. They cover the show, podcast, radio,
    // track-history and video reads; a server-given current-show or
    // current-track path is decoded here only when it matches one of them.
    c.classFunction("supportedURLPaths", [](const core::Value&) {
        return core::Value(core::Array{"^/programme/main/", "^/podcast/main/", "^/radio/api/",
                                       "^/social/api/get_youtube_video.json/argv/id_youtube_user/kestrelradio"});
    });
})

namespace {

core::Value makeMediaResource(const core::Dictionary& media) {
    core::Dictionary prepared = media;
    prepared.set("model", "media");
    prepared.set("id_type", media.get("id_galerie_media"));
    return core::Value(KRBaseDecoderWorker::resourcesForElement(core::Value(std::move(prepared))));
}

}  // namespace

long KRBaseDecoderWorker::statusCodeOfContent(const core::Value& content) {
    // Anything but the documented shape reads as "no status" (0), which fails
    // the read rather than the program.
    const core::Value& tab = content.isDictionary() ? content["errno_tab"] : core::Value();
    const core::Value& session = tab.isDictionary() ? tab["sess"] : core::Value();
    const core::Value& status = session.isDictionary() ? session["errno"] : core::Value();
    if (status.isNumber() || status.isString()) return static_cast<long>(status.integerValue());
    return 0;
}

long KRBaseDecoderWorker::documentStatusCode() const {
    return document() ? statusCodeOfContent(document()->content()) : 0;
}

core::Ref<RUDResource> KRBaseDecoderWorker::resourcesForElement(core::Value element) {
    if (!element.isDictionary()) return nullptr;
    const core::Dictionary& item = element.dictionary();
    auto resource = std::make_shared<RUDResource>();
    resource->setModelName(item.get("model"));
    resource->setIdentifier(item.get("id_type"));
    // An item of plain values (a radio) keeps its own dictionary as its
    // fields, less its model and identifier: the same entries in the same
    // order as a new dictionary would hold, without a second one per item.
    if (std::none_of(item.begin(), item.end(), [](const auto& entry) { return entry.second.isDictionary(); })) {
        static const core::Value kModel("model"), kIdentifier("id_type");
        core::Dictionary& fields = element.mutableDictionary();
        fields.remove(kModel);
        fields.remove(kIdentifier);
        resource->setFields(std::move(fields));
        return resource;
    }

    core::Dictionary fields;
    for (const auto& [key, value] : item) {
        if (!key.isString()) continue;
        const std::string& name = key.string();
        if (name == "model" || name == "id_type") continue;
        if (!value.isDictionary()) {
            fields.set(key, value);
        } else if (name == "media") {
            if (value.dictionary().contains("id_galerie_media")) fields.set(key, makeMediaResource(value.dictionary()));
        } else if (name == "date" || name == "thumbnail" || name == "url") {
            for (const auto& [innerKey, innerValue] : value.dictionary()) fields.set(innerKey, innerValue);
        } else {
            // A map of sub-items. A value that is no item is skipped and the
            // walk goes on, so one odd entry does not lose the items after it.
            core::Array nested;
            for (const auto& entry : value.dictionary()) {
                if (auto sub = resourcesForElement(entry.second)) nested.push_back(core::Value(std::move(sub)));
            }
            fields.set(key, nested.empty() ? value : core::Value(std::move(nested)));
        }
    }
    resource->setFields(std::move(fields));
    return resource;
}

core::Value KRBaseDecoderWorker::resourcesOfContent(core::Value content, core::ErrorPtr* error) {
    // A reference into the content, not a copy: a copy would hold the tree
    // and keep it whole below.
    if (!content.isDictionary()) return core::Value();
    const core::Value& root = content["root_tab"];
    if (root.isNil()) return core::Value();
    const core::Value* items = nullptr;
    if (root.isDictionary() && !root.dictionary().empty()) items = &root.dictionary().entries().front().second;
    if (!items || !items->isArray()) {
        if (error) *error = core::Error::make(KRDecoderErrorDomain, KRDecoderErrorMalformedPayload);
        return core::Value();
    }
    core::Array resources;
    resources.reserve(items->count());
    // The items are taken out of the tree one by one when nobody else holds
    // it (copied otherwise): what is left of each (its dictionary when it
    // did not become the fields) goes before the next is read, so the tree
    // and the resources are not both whole at once.
    core::Value list;
    if (!content.isShared()) {
        core::Dictionary& envelope = content.mutableDictionary();
        core::Value& rootValue = envelope.mutableValueAt(envelope.find("root_tab"));
        if (!rootValue.isShared()) list = std::move(rootValue.mutableDictionary().mutableValueAt(0));
    }
    if (list.isNil()) list = *items;
    content = core::Value();
    core::Array& elements = list.mutableArray();
    for (core::Value& element : elements) {
        if (core::DispatchQueue::stopping()) break;  // the application ends: the run goes no further
        if (auto resource = resourcesForElement(std::move(element)))
            resources.push_back(core::Value(std::move(resource)));
        element = core::Value();
    }
    return core::Value(std::move(resources));
}

bool KRBaseDecoderWorker::decodeWithCompletionBlock(CompletionBlock completionBlock) {
    setCompletionBlock(std::move(completionBlock));
    long status = documentStatusCode();
    if (status != 1) {
        completeOnMainQueue(core::Value(), core::Error::make(KRDecoderErrorDomain, status));
        return true;
    }
    auto self = std::static_pointer_cast<KRBaseDecoderWorker>(ref());
    core::DispatchQueue::global().async([self] {
        core::ErrorPtr error;
        // The decoder is the answer's last reader: it takes the parsed tree.
        core::Value resources = resourcesOfContent(self->document()->takeContent(), &error);
        self->completeOnMainQueue(std::move(resources), error);
    });
    return true;
}
