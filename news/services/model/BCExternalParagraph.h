#pragma once
// BCExternalParagraph: embedded external content ("pexterne"), HTML by
// design, which goes into the page as it is.
// Without content it renders as nothing.

#include "news/services/model/BCHtmlComponent.h"
#include "news/services/model/BCParagraph.h"

class BCExternalParagraph : public BCParagraph, public BCHtmlComponent {
    CORE_OBJECT(BCExternalParagraph)

public:
    // "<p>content</p>".
    std::string htmlComponent() const override;
    bool supportAutoGeneration() const override { return true; }
};
