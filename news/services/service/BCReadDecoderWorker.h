#pragma once
// BCReadDecoderWorker: one article ("/actu/mobile/get_article") or one
// dossier ("/world/api/get_info"): the item is root_tab's value. An item's
// "tab_format" object gives its "data" paragraphs under "tab_format", and a
// "tab_data" array (the articles of a related-articles paragraph) its
// resources under "tab_data"; other nested values are dropped.

#include "news/services/service/BCBaseDecoderWorker.h"

class BCReadDecoderWorker : public BCBaseDecoderWorker {
    CORE_OBJECT(BCReadDecoderWorker)

public:
    core::Value itemsToProcess() const override;
    void processRelationsForKey(const std::string& key, const core::Value& value, core::Dictionary& fields,
                                core::ErrorPtr* error) const override;

    // The "tab_format" and "tab_data" rules, shared with the article-list
    // decoder; false when the key is not one of them.
    static bool processArticleBody(const BCBaseDecoderWorker& decoder, const std::string& key, const core::Value& value,
                                   core::Dictionary& fields, core::ErrorPtr* error);
};
