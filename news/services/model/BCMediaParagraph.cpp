/*
 * Builds a media paragraph's image URL from its identifier on the media host of its article's
 * instance. It renders that URL as an HTML image followed by an optional escaped caption. The host
 * is looked up on every call, with no cache and no fallback to the setting.
 */
#include "news/services/model/BCMediaParagraph.h"

#include "news/services/model/BCArticle.h"
#include "news/services/model/BCMediaHost.h"
#include "news/services/model/BCMediaURL.h"

CORE_DEFINE_CLASS(BCMediaParagraph, BCParagraph,
                  [](core::ClassBuilder<BCMediaParagraph>& c) { c.protocols({BCHtmlComponent::ProtocolName}); })

std::optional<core::URL> BCMediaParagraph::hostURL() const {
    auto owner = article();
    return bcmodel::instanceMediaHostOfThema(owner ? owner->thema() : nullptr);
}

std::optional<std::string> BCMediaParagraph::_computeMediaURLString() const {
    // No fingerprint is passed, so the path has no "-f" part, and the fixed width of 640 is not
    // multiplied by the screen scale.
    auto url = BCMediaURL::URLWithMediaType(core::Value("pmedia"), mediaIdentifier(), core::Value(), 640,
                                            core::Value(2), hostURL());
    if (!url) return std::nullopt;
    return url->absoluteString();
}

std::string BCMediaParagraph::htmlComponent() const {
    auto source = _computeMediaURLString();
    // Without a URL the caption is dropped too, and the paragraph renders as nothing.
    if (!source) return {};
    // Escaping the URL keeps a quote inside it from closing the src attribute.
    std::string html = "<p><img src=\"" + BCEscapeHTML(*source) + "\"></p>";
    std::string caption = content();
    if (!caption.empty()) html += "<p class=\"caption\">" + BCEscapeHTML(caption) + "</p>";
    return html;
}
