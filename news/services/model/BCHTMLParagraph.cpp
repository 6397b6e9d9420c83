/*
 * Renders the paragraph's HTML content wrapped in a single <p> element, unescaped, and registers
 * the class as an HTML component.
 */
#include "news/services/model/BCHTMLParagraph.h"

CORE_DEFINE_CLASS(BCHTMLParagraph, BCParagraph,
                  [](core::ClassBuilder<BCHTMLParagraph>& c) { c.protocols({BCHtmlComponent::ProtocolName}); })

std::string BCHTMLParagraph::htmlComponent() const {
    std::string text = content();
    if (text.empty()) return {};
    return "<p>" + text + "</p>";
}
