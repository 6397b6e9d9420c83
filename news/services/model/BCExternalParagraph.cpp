/*
 * Renders the paragraph's content wrapped in a single <p> element, unescaped, and registers the
 * class as an HTML component.
 */
#include "news/services/model/BCExternalParagraph.h"

CORE_DEFINE_CLASS(BCExternalParagraph, BCParagraph,
                  [](core::ClassBuilder<BCExternalParagraph>& c) { c.protocols({BCHtmlComponent::ProtocolName}); })

std::string BCExternalParagraph::htmlComponent() const {
    std::string text = content();
    if (text.empty()) return {};
    return "<p>" + text + "</p>";
}
