#pragma once
// The development server's news comments and search, computed instead of
// read from files:
//
// - "/diz/api/get" (type=article, id_type, de, a): an article's comments,
//   newest first, page by page. Article 101 has 40 made-up comments (so that
//   paging shows), dated from the moment of the request backwards; the other
//   sample articles have the two comments of data/diz/api/get.json, an hour
//   and a half and 55 minutes old. Comments posted while the server runs
//   come first.
// - "/diz/api/post/" (id_type, type "article", texte): keeps the comment for
//   the server's run, as the signed-in sample reader's. It needs the session
//   of the news login (the session cookie that "/sess" recognises); without
//   one, or with an empty or blank text, it answers errno -1.
// - "/actu/mobile/search/" (q, de, a): the sample articles whose title or
//   abstract holds the query (any case), page by page; no match answers 404,
//   as the news service does.

#include <cstddef>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "news/screens/scenarios/BCSampleData.h"
#include "tools/devserver/DevServerPresent.h"
#include "tools/fixtureserver/FixtureServer.h"

namespace devserver {

// The sample article with many comments, and how many it has.
using bcscenarios::ManyCommentsArticle;
inline constexpr int ManyCommentsCount = 40;

// The answer to a comment page for `article` (`offset`, `count`), with the
// posted comments `posted` (oldest first, each a JSON item) before the
// made-up ones; dates count back from `now`.
std::string commentsAnswer(long article, std::size_t offset, std::size_t count, const std::vector<std::string>& posted,
                           std::time_t now);
// The sample articles matching `query` (trimmed, any case), a page of them,
// dated by their ages (DevServerPresent.h) before `now`; empty when none match.
std::vector<std::string> searchMatches(const std::string& query, std::size_t offset, std::size_t count,
                                       std::time_t now = presentMoment());

// Scripts the three paths on `server`. Install it after the news session
// (installNewsSession), whose plain answer to "/diz/api/post/" it replaces. `isSignedIn` tells whether a request
// carries an open news session; by default the server's own "/sess" is asked
// with the request's cookies (at the server's port).
using SessionCheck = std::function<bool(const fixtureserver::FixtureServer::Request&)>;
void installNewsComments(fixtureserver::FixtureServer& server, SessionCheck isSignedIn = nullptr,
                         std::function<std::time_t()> now = nullptr);

}  // namespace devserver
