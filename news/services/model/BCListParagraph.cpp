/*
 * Renders a list paragraph by splitting its content at each "__EOL__" and emitting every piece,
 * escaped, as an <li> inside <p><ul>.
 */
#include "news/services/model/BCListParagraph.h"

#include <string_view>

CORE_DEFINE_CLASS(BCListParagraph, BCParagraph,
                  [](core::ClassBuilder<BCListParagraph>& c) { c.protocols({BCHtmlComponent::ProtocolName}); })

std::string BCListParagraph::htmlComponent() const {
    std::string text = content();
    if (text.empty()) return {};
    std::string html = "<p><ul>";
    std::string_view rest = text;
    const std::string_view separator = ItemSeparator;
    while (true) {
        auto at = rest.find(separator);
        html += "<li>" + BCEscapeHTML(rest.substr(0, at)) + "</li>";
        if (at == std::string_view::npos) break;
        // E.g. "a__EOL____EOL__b" yields the items "a", "" and "b", and a trailing separator adds
        // a final empty item.
        rest.remove_prefix(at + separator.size());
    }
    return html + "</ul></p>";
}
