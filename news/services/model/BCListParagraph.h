#pragma once
// BCListParagraph: a list ("pliste", "ptop", "pflop") whose items are plain
// text separated by "__EOL__". Items are text, not HTML: they are escaped.

#include "news/services/model/BCHtmlComponent.h"
#include "news/services/model/BCParagraph.h"

class BCListParagraph : public BCParagraph, public BCHtmlComponent {
    CORE_OBJECT(BCListParagraph)

public:
    static constexpr const char* ItemSeparator = "__EOL__";

    // "<p><ul><li>one</li><li>two</li></ul></p>"; empty pieces stay as empty
    // items; no content gives the empty string.
    std::string htmlComponent() const override;
    bool supportAutoGeneration() const override { return true; }
};
