/*
 * Registers BCTitleParagraph as an HTML component and renders its content, escaped, inside an h2
 * heading, or as nothing when the content is empty.
 */
#include "news/services/model/BCTitleParagraph.h"

CORE_DEFINE_CLASS(BCTitleParagraph, BCParagraph,
                  [](core::ClassBuilder<BCTitleParagraph>& c) { c.protocols({BCHtmlComponent::ProtocolName}); })

std::string BCTitleParagraph::htmlComponent() const {
    std::string text = content();
    if (text.empty()) return {};
    return "<h2>" + BCEscapeHTML(text) + "</h2>";
}
