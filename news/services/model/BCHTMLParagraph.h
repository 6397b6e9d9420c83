#pragma once
// BCHTMLParagraph: a paragraph of HTML text ("p"). Its content is HTML by
// design (written by the newsroom) and goes into the page as it is.
// Without content it renders as nothing.

#include "news/services/model/BCHtmlComponent.h"
#include "news/services/model/BCParagraph.h"

class BCHTMLParagraph : public BCParagraph, public BCHtmlComponent {
    CORE_OBJECT(BCHTMLParagraph)

public:
    // "<p>content</p>".
    std::string htmlComponent() const override;
    bool supportAutoGeneration() const override { return true; }
};
