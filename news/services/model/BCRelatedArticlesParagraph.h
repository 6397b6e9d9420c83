#pragma once
// BCRelatedArticlesParagraph: a block of related articles
// ("particlerelative"). The article page builds that block from
// relatedArticleSet itself, so the paragraph is not placed automatically.

#include <vector>

#include "news/services/model/BCHtmlComponent.h"
#include "news/services/model/BCParagraph.h"

class BCRelatedArticlesParagraph : public BCParagraph, public BCHtmlComponent {
    CORE_OBJECT(BCRelatedArticlesParagraph)

public:
    std::vector<core::Ref<BCArticle>> relatedArticleSet() const;

    // The components of the related articles, joined (articles give none).
    std::string htmlComponent() const override;
    bool supportAutoGeneration() const override { return false; }
};
