#pragma once
// BCListArticleDecoderWorker: article lists, the article search and the
// comments of an article. The items are the "data" of root_tab's value (an
// array, or an object whose values are the items). Nested values: the
// article-body rules of BCReadDecoderWorker, and a "nbr_reactions" object
// whose entries become "nbr_reactions_<name>" fields; others are dropped.

#include "news/services/service/BCBaseDecoderWorker.h"

class BCListArticleDecoderWorker : public BCBaseDecoderWorker {
    CORE_OBJECT(BCListArticleDecoderWorker)

public:
    core::Value itemsToProcess() const override;
    void processRelationsForKey(const std::string& key, const core::Value& value, core::Dictionary& fields,
                                core::ErrorPtr* error) const override;
};
