#pragma once
// The development server's dossier articles, computed so that the dossier
// page's paging shows:
//
// - "/actu/mobile/get_fil.json/argv/id_world_index/<dossier>" (de, a): the
//   articles of sample dossier 501 "Festivals" (DossierArticleCount of them,
//   newest first, dated from the moment of the request backwards, three
//   hours apart; every third one with article 9001's picture), a page at a
//   time; dossiers 502 and 503 have none. Any other dossier answers 404.
// - "/actu/mobile/get_fil.json/argv/id_world_index/<d1>,<d2>,..." (de, a),
//   the reader's feed: the articles of those dossiers together, for any
//   set of the three named in ascending order (as the client names them).

#include <cstddef>
#include <ctime>
#include <functional>
#include <string>

#include "news/screens/scenarios/BCSampleData.h"
#include "tools/fixtureserver/FixtureServer.h"

namespace devserver {

// The sample dossier with many articles, and how many it has.
using bcscenarios::ManyArticlesDossier;
inline constexpr int DossierArticleCount = 20;
// The identifier of its newest article; the others follow (1100 to 1119).
inline constexpr long FirstDossierArticle = 1100;

// The list item of the dossier's article `index` (0 the newest), dated back
// from `now`.
std::string dossierArticleItem(int index, std::time_t now);

// The answer to a page of `dossier`'s articles (`offset`, `count`); dates
// count back from `now`.
std::string dossierArticlesAnswer(long dossier, std::size_t offset, std::size_t count, std::time_t now);

// Scripts the dossiers' article paths on `server`.
void installNewsDossier(fixtureserver::FixtureServer& server, std::function<std::time_t()> now = nullptr);

}  // namespace devserver
