#pragma once
// Every computed answer of the development server on one fixture server, as
// the program devserver serves them (main.cpp) and as a test that wants the
// whole server has them:
//
//   fixtureserver::FixtureServer server(dataRoot, 0);
//   devserver::installEverything(server, dataRoot, clipPath, [start] { return start; });
//
// `clipPath` is the videos' sample clip (empty: the videos' clips answer
// 404); `now` the moment the data's dates count back from (the radio's
// clock, the track history and the comments follow the clock itself).

#include <ctime>
#include <functional>
#include <string>

#include "tools/fixtureserver/FixtureServer.h"

namespace devserver {

void installEverything(fixtureserver::FixtureServer& server, const std::string& dataRoot, const std::string& clipPath,
                       std::function<std::time_t()> now);

}  // namespace devserver
