#pragma once
// BCMediaParagraph: an image inside an article's body ("pmedia"), 640 pixels
// wide whatever the screen, on the media host of the article's instance
// (no fallback to the setting, not cached), with its caption (the
// paragraph's content, plain text) under it.

#include <optional>

#include "news/services/model/BCHtmlComponent.h"
#include "news/services/model/BCParagraph.h"
#include "platform/core/formats/URL.h"

class BCMediaParagraph : public BCParagraph, public BCHtmlComponent {
    CORE_OBJECT(BCMediaParagraph)

public:
    core::Value mediaIdentifier() const { return valueForKey("mediaIdentifier"); }
    std::optional<core::URL> hostURL() const;
    // "<host>/pmedia-<id>-ratio2_640/media.jpg", or none.
    std::optional<std::string> _computeMediaURLString() const;

    // "<p><img src="..."></p>" with the URL escaped for the attribute, then
    // the paragraph's own text, its caption, when it has one:
    // "<p class="caption">text</p>", escaped. The empty string without an
    // image URL.
    std::string htmlComponent() const override;
    bool supportAutoGeneration() const override { return true; }
};
