#pragma once
// BCParagraph: one paragraph of an article's body (abstract). Its kind is a
// sub-entity (BCTitleParagraph, BCHTMLParagraph, BCMediaParagraph,
// BCListParagraph, BCExternalParagraph, BCRelatedArticlesParagraph);
// `contentType` keeps the server's model name ("p", "ptop", ...), `position`
// its 0-based place in the article. The identifier is unique over all
// paragraphs: "<Entity>_<article>_<item>" (image paragraphs add the image id).

#include <cstdint>
#include <string>

#include "platform/store/ManagedObject.h"

class BCArticle;

class BCParagraph : public store::ManagedObject {
    CORE_OBJECT(BCParagraph)

public:
    std::string identifier() const { return stringForKey("identifier"); }
    std::string contentType() const { return stringForKey("contentType"); }
    std::string content() const { return stringForKey("content"); }
    std::int64_t position() const { return integerForKey("position"); }
    core::Ref<BCArticle> article() const;
};
