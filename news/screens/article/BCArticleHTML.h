#pragma once
// An article as one HTML page for the article screen's web view, filled from
// three templates of the kit's bundle: "template_article.html" (the page),
// "related_article_block.html" (one related article) and
// "related_dossier_block.html" (the article's dossier).
//
//   std::optional<std::string> page = toHTML(*article);   // none without the page template
//
// The templates are filled in one pass (BCFillTemplate): what a value holds
// is written as it is. Text from the server that is text (titles, author,
// abstract, dates, the dossier's name, the related articles' titles) is
// HTML-escaped; the body's paragraphs are HTML already (each kind gives its
// own, escaped where it is text) and stay HTML. URLs are escaped for their
// attribute; the dossier identifier is percent-escaped, so that it is inert
// both in the page's links and in its markup. No placeholder is left in the
// page: a missing value is "" (a missing style sheet is "about:blank", which
// loads nothing). Related articles come in the server's order.
//
// Links of the page, all of the scheme "local": "local://open?dossier=<id>"
// (open the dossier), "local://subscribe?dossier=<id>" (follow or stop
// following it) and "local://<article number>" (open a related article).
// The page holds no script: the web engine never runs the scripts of a
// page's markup. The article screen scrolls with a script of its own,
// BCScrollToDossierScript.

#include <optional>
#include <string>

#include "platform/core/formats/DateFormatter.h"

class BCArticle;
class BCDossier;

// The whole page; none when the page template cannot be read.
std::optional<std::string> toHTML(BCArticle& article);
// One filled related-article block for `related` ("" without its template).
std::string simpleHTMLDescriptionForArticle(BCArticle& related);
// The filled dossier block; "" when the dossier has no name or the template
// is missing.
std::string toHTML(BCDossier& dossier);
// The application's script that brings the block of the dossier
// `dossierIdentifier` (its data-dossier, decoded) into view; the identifier
// goes in as a JSON string, a value, never code.
std::string BCScrollToDossierScript(const std::string& dossierIdentifier);
// The one formatter of the page's dates: "dd-MM-yyyy HH:mm" in the device's
// locale and time zone, made once.
const core::DateFormatter& rendererDateFormatter();
