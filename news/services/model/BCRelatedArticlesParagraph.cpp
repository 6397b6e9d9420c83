/*
 * Registers the related-articles paragraph as an HTML component. It renders by joining the
 * components of the articles that its relatedArticleSet relationship holds.
 */
#include "news/services/model/BCRelatedArticlesParagraph.h"

#include "news/services/model/BCArticle.h"

CORE_DEFINE_CLASS(BCRelatedArticlesParagraph, BCParagraph, [](core::ClassBuilder<BCRelatedArticlesParagraph>& c) {
    c.protocols({BCHtmlComponent::ProtocolName});
})

std::vector<core::Ref<BCArticle>> BCRelatedArticlesParagraph::relatedArticleSet() const {
    std::vector<core::Ref<BCArticle>> articles;
    // Related objects that are not BCArticle are dropped; the rest keep the order the relationship
    // gives.
    for (const auto& object : relatedObjects("relatedArticleSet"))
        if (auto article = std::dynamic_pointer_cast<BCArticle>(object)) articles.push_back(std::move(article));
    return articles;
}

std::string BCRelatedArticlesParagraph::htmlComponent() const {
    std::string html;
    for (const auto& article : relatedArticleSet()) html += article->htmlComponent();
    return html;
}
