#pragma once
// The sample files name the server's usual address, http://127.0.0.1:8642
// (the news instances' sites, article links, pictures). A server started on
// another port answers those files with its own base URL in their place, so
// that the application run against it stays on it.

#include <string>

#include "tools/fixtureserver/FixtureServer.h"

namespace devserver {

inline constexpr const char* SampleBaseURL = "http://127.0.0.1:8642";

// Scripts, for every JSON file under `dataRoot` that names SampleBaseURL,
// the paths that find the file (with and without ".json", with and without
// a trailing slash; a folder's "index.json" by the folder's path) to answer
// its text with `baseURL` in place of SampleBaseURL. Nothing when `baseURL`
// is SampleBaseURL. Call it before the other installs, which take precedence
// for the paths they script. Answers how many files were rewritten.
int installBaseURLRewrite(fixtureserver::FixtureServer& server, const std::string& dataRoot,
                          const std::string& baseURL);

}  // namespace devserver
