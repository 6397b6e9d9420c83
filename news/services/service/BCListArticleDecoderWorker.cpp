/*
 * Registers the decoder for the article list, related, search and comment paths, each matched as a
 * pattern anchored at the path's start. itemsToProcess picks the items out of the root's "data".
 * processRelationsForKey handles each nested value of an item, trying the article-body rules of
 * BCReadDecoderWorker first.
 */
#include "news/services/service/BCListArticleDecoderWorker.h"

#include "news/services/service/BCReadDecoderWorker.h"

CORE_DEFINE_CLASS(BCListArticleDecoderWorker, BCBaseDecoderWorker,
                  [](core::ClassBuilder<BCListArticleDecoderWorker>& c) {
                      c.protocols({"RUDDecoderRegistration"});
                      c.classFunction("supportedURLPaths", [](const core::Value&) {
                          return core::Value(core::Array{"^/diz/api/get", "^/actu/mobile/get_fil.json",
                                                         "^/actu/mobile/relative", "^/actu/mobile/search"});
                      });
                  })

core::Value BCListArticleDecoderWorker::itemsToProcess() const {
    // Anything other than an object root, or a "data" that is neither an array nor an object,
    // gives nil: there are no items.
    core::Value root = rootValue();
    if (!root.isDictionary()) return core::Value();
    const core::Value& data = root["data"];
    if (data.isArray() || data.isDictionary()) return valuesOfObject(data);
    return core::Value();
}

void BCListArticleDecoderWorker::processRelationsForKey(const std::string& key, const core::Value& value,
                                                        core::Dictionary& fields, core::ErrorPtr* error) const {
    // When the article-body rules take the key, the reactions rule is not tried.
    if (BCReadDecoderWorker::processArticleBody(*this, key, value, fields, error)) return;
    if (key == "nbr_reactions" && value.isDictionary()) {
        // Each reaction count becomes a flat field. For example {"like": 3, "love": 1} gives
        // nbr_reactions_like = 3 and nbr_reactions_love = 1. The key's text comes from
        // description(), so keys that are not texts are written as their text form.
        for (const auto& [name, count] : value.dictionary()) fields.set("nbr_reactions_" + name.description(), count);
    }
}
