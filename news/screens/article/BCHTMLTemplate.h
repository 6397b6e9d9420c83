#pragma once
// Filling an HTML template of the kit's bundle: every placeholder
// ("#TITLE", "#ID_ARTICLE") is replaced by its value in one pass over the
// template's text. Values are written exactly as given: a value holding "$0",
// a backslash or the name of another placeholder is never expanded, since
// what a value brings is not searched again. Where two placeholders start
// alike ("#LINK_TITLE_ARTICLE", "#LINK_TITLE"), the longer one is taken.
//
//   std::string page = BCFillTemplate(text, {{"#TITLE", BCEscapeHTML(title)}, {"#DATA", body}});
//
// Escaping is the caller's: a value is HTML already when it reaches here.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using BCTemplateValues = std::vector<std::pair<std::string_view, std::string>>;

std::string BCFillTemplate(std::string_view text, const BCTemplateValues& values);

// The text of the template file `name` (full file name, as
// "template_article.html") of the kit's bundle, read on every call; none when
// the bundle or the file is missing or unreadable.
std::optional<std::string> BCReadKitTemplate(std::string_view name);

// `text` made safe for a URL's query and an HTML attribute at once: every
// byte other than letters, digits, "-", "_", "." and "~" as "%XX".
std::string BCPercentEscape(std::string_view text);
