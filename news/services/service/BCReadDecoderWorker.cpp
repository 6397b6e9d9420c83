/*
 * Decodes article and dossier answers by making the root value the only item. processArticleBody
 * is static and acts through the decoder it is given. It turns the "data" array of a "tab_format"
 * dictionary, or a "tab_data" array, into relations under that key.
 */
#include "news/services/service/BCReadDecoderWorker.h"

CORE_DEFINE_CLASS(BCReadDecoderWorker, BCBaseDecoderWorker, [](core::ClassBuilder<BCReadDecoderWorker>& c) {
    c.protocols({"RUDDecoderRegistration"});
    c.classFunction("supportedURLPaths", [](const core::Value&) {
        return core::Value(core::Array{"^/world/api/get_info", "^/actu/mobile/get_article"});
    });
})

core::Value BCReadDecoderWorker::itemsToProcess() const {
    core::Value root = rootValue();
    // A nil root yields nil rather than an array holding nil.
    if (root.isNil()) return core::Value();
    return core::Value(core::Array{std::move(root)});
}

bool BCReadDecoderWorker::processArticleBody(const BCBaseDecoderWorker& decoder, const std::string& key,
                                             const core::Value& value, core::Dictionary& fields,
                                             core::ErrorPtr* error) {
    // A recognised key returns true even when its value has the wrong shape, so a "tab_format"
    // that is not a dictionary or has no "data" array adds no relations but is still claimed.
    if (key == "tab_format") {
        if (value.isDictionary()) {
            const core::Value& data = value["data"];
            if (data.isArray()) decoder.processRelationsForKeyWithArrayValue(key, data, fields, error);
        }
        return true;
    }
    if (key == "tab_data") {
        if (value.isArray()) decoder.processRelationsForKeyWithArrayValue(key, value, fields, error);
        return true;
    }
    // processRelationsForKey ignores this result, so any other nested key adds nothing here.
    return false;
}

void BCReadDecoderWorker::processRelationsForKey(const std::string& key, const core::Value& value,
                                                 core::Dictionary& fields, core::ErrorPtr* error) const {
    processArticleBody(*this, key, value, fields, error);
}
