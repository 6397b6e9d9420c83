#pragma once
// The development server's web pages that the applications open by address:
// the registration and contest pages (the service's "/inscription" and
// "/concours", which the string tables name relative to the service's base)
// and the channels' web sites ("/chaines/live", "/chaines/tv",
// "/chaines/youtube"). Each is a small French HTML page of data/pages/,
// answered with and without a trailing slash.

#include <string>
#include <utility>
#include <vector>

#include "tools/fixtureserver/FixtureServer.h"

namespace devserver {

// Each page's path and its file under data/pages/.
const std::vector<std::pair<std::string, std::string>>& pagePaths();

// Scripts the pages on `server`; a page whose file is missing is left
// unanswered (404). Answers how many pages were scripted.
int installPages(fixtureserver::FixtureServer& server, const std::string& dataRoot);

}  // namespace devserver
