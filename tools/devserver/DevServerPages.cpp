/*
 * Scripts fixed HTML answers from the files of dataRoot/pages: installPages walks pagePaths(),
 * reads each file whole once at install time, and serves the same answer at the path and at the
 * path with a trailing slash.
 */
#include "tools/devserver/DevServerPages.h"

#include <fstream>
#include <sstream>

namespace devserver {

const std::vector<std::pair<std::string, std::string>>& pagePaths() {
    static const std::vector<std::pair<std::string, std::string>> pages{
        {"/inscription", "inscription.html"}, {"/concours", "concours.html"},       {"/chaines/live", "live.html"},
        {"/chaines/tv", "tv.html"},           {"/chaines/youtube", "youtube.html"},
    };
    return pages;
}

int installPages(fixtureserver::FixtureServer& server, const std::string& dataRoot) {
    int scripted = 0;
    for (const auto& [path, file] : pagePaths()) {
        std::ifstream in(dataRoot + "/pages/" + file, std::ios::binary);
        // A file that fails to open is skipped and not counted, so the result runs from 0 to 5.
        if (!in) continue;
        std::ostringstream body;
        body << in.rdbuf();
        fixtureserver::FixtureServer::Answer answer{.contentType = "text/html; charset=utf-8", .body = body.str()};
        server.answer(path, answer);
        server.answer(path + "/", answer);
        ++scripted;
    }
    return scripted;
}

}  // namespace devserver
