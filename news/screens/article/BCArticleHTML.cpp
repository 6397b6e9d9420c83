/*
 * Turns an article, its dossier and its related articles into HTML by reading kit templates and
 * filling their placeholders. The article's page walks the ordered paragraphs twice: once to join
 * the HTML of auto-generating components into the body, and once to collect related articles, each
 * filled through simpleHTMLDescriptionForArticle; the dossier block comes from toHTML(dossier).
 * Each call reads its template again, and only the date formatter and the placeholder picture are
 * kept in function statics. The scroll script is built on its own and finds the dossier block by
 * its percent-escaped identifier.
 */
#include "news/screens/article/BCArticleHTML.h"

#include "news/screens/article/BCHTMLTemplate.h"
#include "news/screens/base/BCBrivoKitBundle.h"
#include "news/screens/base/BCRelativeDate.h"
#include "news/services/model/BCArticle.h"
#include "news/services/model/BCDossier.h"
#include "news/services/model/BCHtmlComponent.h"
#include "news/services/model/BCInstance.h"
#include "news/services/model/BCParagraph.h"
#include "news/services/model/BCRelatedArticlesParagraph.h"
#include "news/services/model/BCThema.h"
#include "platform/core/files/Bundle.h"
#include "platform/core/files/Paths.h"
#include "platform/core/formats/Base64.h"
#include "platform/core/formats/JSON.h"

namespace {

// An absent URL gives "", so its placeholder is emptied rather than left in the page.
std::string escapedURL(const std::optional<core::URL>& url) { return url ? BCEscapeHTML(url->absoluteString()) : ""; }

// Integers become decimal digits and strings pass through; nil or null gives "", and any other
// kind goes through integerValue.
std::string identifierText(const core::Value& identifier) {
    if (identifier.isInteger()) return std::to_string(identifier.integerValue());
    if (identifier.isString()) return identifier.string();
    return identifier.isNilOrNull() ? std::string() : std::to_string(identifier.integerValue());
}

// The lists' placeholder picture as a data address, read once: a related
// article without a picture of its own shows it, as its row in the lists
// does, not an empty grey box. Empty when the bundle lacks the file.
const std::string& relatedPlaceholderPictureURL() {
    // A function-local static, so the file is read and encoded on the first call only; an empty
    // result is kept for the life of the process too.
    static const std::string url = [] {
        auto path = core::Bundle::mainBundle()->pathForResource("placeholder-152x152@2x", "png");
        auto bytes = path ? core::Paths::readFile(*path) : std::nullopt;
        if (!bytes) return std::string();
        return "data:image/png;base64," + core::base64Encode(core::Data(bytes->begin(), bytes->end()));
    }();
    return url;
}

}  // namespace

const core::DateFormatter& rendererDateFormatter() {
    // Built on first use and shared by every page, since each date goes through this one
    // formatter.
    static const core::DateFormatter formatter("dd-MM-yyyy HH:mm");
    return formatter;
}

std::optional<std::string> toHTML(BCArticle& article) {
    auto page = BCReadKitTemplate("template_article.html");
    // Without the page template nothing else is read or built.
    if (!page) return std::nullopt;

    // Replaced only when the thema, its instance, hasCssURL and a non-empty cssURL are all
    // present; any gap keeps "about:blank".
    std::string cssLink = "about:blank";
    if (auto thema = article.thema()) {
        if (auto instance = thema->instance(); instance && instance->hasCssURL()) {
            if (auto css = instance->cssURL()) cssLink = BCEscapeHTML(css->absoluteString());
        }
    }
    // Kept as a value because it may be no date; only a date is formatted (see #PUBLISHED_DATE),
    // otherwise the field is "".
    core::Value date = article.publishedDate();

    std::string body;
    for (const auto& paragraph : article.orderedParagraphs()) {
        auto* component = dynamic_cast<BCHtmlComponent*>(paragraph.get());
        // Paragraphs that are not HTML components, or that do not auto-generate, add nothing; the
        // rest join in paragraph order.
        if (component && component->supportAutoGeneration()) body += component->htmlComponent();
    }

    std::string dossierBlock;
    // A dossier with no name gives "", and the dossier block title below is then left empty too.
    if (auto dossier = article.dossier()) dossierBlock = toHTML(*dossier);

    bool hasRelated = false;
    std::string relatedBlocks;
    for (const auto& paragraph : article.orderedParagraphs()) {
        // hasRelated follows the content type alone, so a "particlerelative" paragraph with no
        // related articles still brings in the block title.
        if (paragraph->contentType() != "particlerelative") continue;
        hasRelated = true;
        if (auto* related = dynamic_cast<BCRelatedArticlesParagraph*>(paragraph.get())) {
            for (const auto& other : related->relatedArticleSet())
                relatedBlocks += simpleHTMLDescriptionForArticle(*other);
        }
    }

    return BCFillTemplate(
        *page, {
                   {"#CSS_LINK", cssLink},
                   {"#SRC_IMG", article.hasMediaURL() ? escapedURL(article.mediaURL()) : ""},
                   {"#IMG", ""},
                   {"#TITLE", BCEscapeHTML(article.title())},
                   {"#PUBLISHED_DATE", date.isDate() ? BCEscapeHTML(rendererDateFormatter().string(date.date())) : ""},
                   {"#PUBLISHED_BY", BCEscapeHTML(article.publishedBy())},
                   {"#ABSTRACT", BCEscapeHTML(article.abstract())},
                   {"#DATA", body},
                   {"#RELATED_DOSSIERS_BLOCK_TITLE",
                    dossierBlock.empty() ? "" : BCEscapeHTML(BCKitLocalizedString("Dossier associé"))},
                   {"#RELATED_DOSSIER_BLOCK", dossierBlock},
                   {"#RELATED_ARTICLES_BLOCK_TITLE",
                    hasRelated ? BCEscapeHTML(BCKitLocalizedString("Articles relatifs")) : ""},
                   {"#RELATED_ARTICLE_BLOCK", relatedBlocks},
               });
}

std::string simpleHTMLDescriptionForArticle(BCArticle& related) {
    auto block = BCReadKitTemplate("related_article_block.html");
    if (!block) return "";
    core::Value date = related.publishedDate();
    return BCFillTemplate(
        *block, {
                    {"#IMG_SRC_ARTICLE", related.hasMediaURL() && related.mediaURL() ? escapedURL(related.mediaURL())
                                                                                     : relatedPlaceholderPictureURL()},
                    {"#TITLE_ARTICLE", BCEscapeHTML(related.title())},
                    {"#LINK_TITLE_ARTICLE", ""},
                    {"#URL_ARTICLE", ""},
                    {"#LINK_TITLE", ""},
                    {"#HOURS_NB_ARTICLE", date.isDate() ? BCEscapeHTML(bc_formatRelativeDate(date.date())) : ""},
                    // A number: digits only (a non-number gives its escaped text).
                    {"#ID_ARTICLE", BCPercentEscape(identifierText(related.identifier()))},
                });
}

std::string toHTML(BCDossier& dossier) {
    // Checked before the template is read, so a nameless dossier never costs a file read.
    if (dossier.name().empty()) return "";
    auto block = BCReadKitTemplate("related_dossier_block.html");
    if (!block) return "";
    return BCFillTemplate(*block, {
                                      {"#IMG_SRC_DOSSIER", dossier.hasMediaURL() ? escapedURL(dossier.mediaURL()) : ""},
                                      {"#IMG_TITLE_DOSSIER", ""},
                                      {"#TITLE_DOSSIER", BCEscapeHTML(dossier.name())},
                                      {"#ID_DOSSIER", BCPercentEscape(dossier.identifier())},
                                      {"#SUBSCRIBE_DOSSIER",
                                       BCEscapeHTML(BCKitLocalizedString(dossier.user() ? "SUPPRIMER" : "S'abonner"))},
                                  });
}

std::string BCScrollToDossierScript(const std::string& dossierIdentifier) {
    // The identifier goes in through JSON::write, so a quote in it is escaped (x"y becomes
    // "x\"y"); the script decodes each data-dossier attribute before comparing, scrolls to the
    // first match and returns true, or returns false when none matches.
    return "(function (identifier) {"
           " var blocks = document.querySelectorAll('[data-dossier]');"
           " for (var i = 0; i < blocks.length; i++) {"
           "  if (decodeURIComponent(blocks[i].getAttribute('data-dossier')) === identifier) {"
           "   blocks[i].scrollIntoView(); return true; } }"
           " return false; })(" +
           core::JSON::write(core::Value(dossierIdentifier)) + ")";
}
