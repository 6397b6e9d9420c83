#pragma once
// BCRelatedArticlesParagraphMapperWorker: the related-articles paragraphs
// ("particlerelative"), whose "tab_data" articles (each mapped in full by
// its own worker) replace the paragraph's related articles. Without
// "tab_data" they stay as they were.

#include "news/services/service/BCParagraphMapperWorker.h"

class BCRelatedArticlesParagraphMapperWorker : public BCParagraphMapperWorker {
    CORE_OBJECT(BCRelatedArticlesParagraphMapperWorker)

protected:
    std::string entityName() const override { return "RelatedArticlesParagraph"; }
    bool buildRelations(const core::Dictionary& fields, const core::Value& cleanedIdentifier,
                        core::Dictionary& relations) const override;
};
