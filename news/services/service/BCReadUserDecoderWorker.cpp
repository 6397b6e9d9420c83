/*
 * Decodes session and sign-up answers into a single item, the "info" entry of the document's
 * "root_tab" dictionary; a missing document, non-dictionary content or root, or absent "info"
 * gives nil.
 */
#include "news/services/service/BCReadUserDecoderWorker.h"

CORE_DEFINE_CLASS(BCReadUserDecoderWorker, BCBaseDecoderWorker, [](core::ClassBuilder<BCReadUserDecoderWorker>& c) {
    c.protocols({"RUDDecoderRegistration"});
    c.classFunction("supportedURLPaths", [](const core::Value&) {
        return core::Value(core::Array{"^/sess", "^/inscription"});
    });
})

core::Value BCReadUserDecoderWorker::itemsToProcess() const {
    if (!document()) return core::Value();
    const core::Value& content = document()->content();
    const core::Value& root = content.isDictionary() ? content["root_tab"] : core::Value();
    if (!root.isDictionary() || !root.dictionary().contains("info")) return core::Value();
    return core::Value(core::Array{root["info"]});
}
