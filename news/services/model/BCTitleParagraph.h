#pragma once
// BCTitleParagraph: a heading inside an article's body ("ptitre"), its
// content plain text. The page shows the article's own title above the
// body; this heading stands in the body at its place, as "<h2>text</h2>"
// with the text escaped. Without content it renders as nothing.

#include "news/services/model/BCHtmlComponent.h"
#include "news/services/model/BCParagraph.h"

class BCTitleParagraph : public BCParagraph, public BCHtmlComponent {
    CORE_OBJECT(BCTitleParagraph)

public:
    std::string htmlComponent() const override;
    bool supportAutoGeneration() const override { return true; }
};
