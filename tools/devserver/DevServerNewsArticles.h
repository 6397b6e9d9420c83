#pragma once
// The development server's news articles, computed so that they live in the
// present and each opens its own page:
//
// - "/actu/mobile/get_fil.json" (id_thema, de, a): the three sample articles
//   (101 and 102 in thema 10, 103 in thema 11), newest first, dated by
//   SampleArticleAges (DevServerPresent.h) before `now`. With "id_thema",
//   only that thema's articles: the other themas of the instance tree (12,
//   20, 21) answer an empty list. A page at a time.
// - "/actu/mobile/get_article/" (id_article): that article with its body:
//   one of the three samples or one of the dossier's articles
//   (DevServerNewsDossier.h); another identifier answers 404 with errno -1,
//   as the news service does for an article it does not have.
//
// The dossiers' own lists ("/actu/mobile/get_fil.json/argv/...") stay with
// DevServerNewsDossier.h.

#include <cstddef>
#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include "tools/fixtureserver/FixtureServer.h"

namespace devserver {

// A page of the latest articles (every thema when `thema` is empty); dates
// count back from `now`; `baseURL` is the server's own, for the links.
std::string latestArticlesAnswer(std::optional<long> thema, std::size_t offset, std::size_t count, std::time_t now,
                                 const std::string& baseURL);
// The page of `article`; empty when the server has no such article.
std::string articleAnswer(long article, std::time_t now, const std::string& baseURL);

// Scripts the two paths on `server`; `now` gives the moment the dates count
// back from (the clock by default).
void installNewsArticles(fixtureserver::FixtureServer& server, const std::string& baseURL,
                         std::function<std::time_t()> now = nullptr);

}  // namespace devserver
