#pragma once
// BCHtmlComponent: the news model objects that give a piece of HTML for the
// article page. The page appends the component of each paragraph that
// answers true to supportAutoGeneration, in the paragraphs' order; the other
// adopters (articles, dossiers, related-articles paragraphs) are placed by
// the page itself.

#include <string>
#include <string_view>

class BCHtmlComponent {
public:
    static constexpr const char* ProtocolName = "BCHtmlComponent";
    virtual ~BCHtmlComponent() = default;
    virtual std::string htmlComponent() const = 0;
    virtual bool supportAutoGeneration() const = 0;
};

// Server text made safe to stand as HTML text or inside a quoted attribute:
// & < > " ' become character references.
std::string BCEscapeHTML(std::string_view text);
