#pragma once
// The development server's whole route list, in one place: the program
// `devserver` and `kestrel-screens` install it alike on their fixture web
// server, so both answer every path the same way.

#include <ctime>
#include <string>

#include "tools/fixtureserver/FixtureServer.h"

namespace devserver {

// Scripts every answer on `server`, which serves the files of `dataRoot`:
// the base URL rewrite, the news session (the sample password), the radio's
// clock, the shows, the comments and search, the history and the videos (the
// clip `clipPath`), the dossiers and the news lists and pages. The data's
// dates count back from `start`; the radio's clock, its history and the
// comments follow the system's clock itself.
void installAll(fixtureserver::FixtureServer& server, const std::string& dataRoot, const std::string& clipPath,
                std::time_t start);

}  // namespace devserver
