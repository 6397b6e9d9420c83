#include "radio/core/service/KRBaseDecoderWorker.h"

#include "libs/pipeline/core/RUDBackgroundWork.h"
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

core::Ref<RUDResource> KRBaseDecoderWorker::resourcesForElement(const core::Value& element) {
    if (!element.isDictionary()) return nullptr;
    const core::Dictionary& item = element.dictionary();
    auto resource = std::make_shared<RUDResource>();
    resource->setModelName(item.get("model"));
    resource->setIdentifier(item.get("id_type"));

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

core::Value KRBaseDecoderWorker::resourcesOfContent(const core::Value& content, core::ErrorPtr* error) {
    const core::Value& root = content.isDictionary() ? content["root_tab"] : core::Value();
    if (root.isNil()) return core::Value();
    const core::Value* items = nullptr;
    if (root.isDictionary() && !root.dictionary().empty()) items = &root.dictionary().entries().front().second;
    if (!items || !items->isArray()) {
        if (error) *error = core::Error::make(KRDecoderErrorDomain, KRDecoderErrorMalformedPayload);
        return core::Value();
    }
    core::Array resources;
    resources.reserve(items->count());
    for (const core::Value& element : items->array()) {
        if (RUDBackgroundWork::isStopping()) break;  // the application ends: the run goes no further
        if (auto resource = resourcesForElement(element)) resources.push_back(core::Value(std::move(resource)));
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
    RUDBackgroundWork::run(core::DispatchQueue::global(), [self] {
        core::ErrorPtr error;
        core::Value resources = resourcesOfContent(self->document()->content(), &error);
        self->completeOnMainQueue(std::move(resources), error);
    });
    return true;
}
