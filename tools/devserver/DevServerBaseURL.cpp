/*
 * Rewrites the sample address, in memory only, in each JSON file under the data root that names
 * it, and scripts the result as a fixed answer on every path that reaches that file.
 */
#include "tools/devserver/DevServerBaseURL.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace devserver {

int installBaseURLRewrite(fixtureserver::FixtureServer& server, const std::string& dataRoot,
                          const std::string& baseURL) {
    namespace fs = std::filesystem;
    if (baseURL == SampleBaseURL) return 0;
    std::error_code ec;
    int rewritten = 0;
    const std::string sample = SampleBaseURL;
    // A directory error ends the walk quietly, and the count returned covers only the files
    // scripted before it.
    for (auto it = fs::recursive_directory_iterator(dataRoot, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file() || it->path().extension() != ".json") continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        std::string text = buffer.str();
        if (text.find(sample) == std::string::npos) continue;
        // Each search resumes after the inserted text, so a base URL that itself contains the
        // sample address is not replaced again.
        for (std::size_t at = text.find(sample); at != std::string::npos; at = text.find(sample, at + baseURL.size()))
            text.replace(at, sample.size(), baseURL);
        std::string relative = "/" + fs::relative(it->path(), dataRoot).generic_string();
        // For "/actu/x.json" the paths are "/actu/x.json" and "/actu/x"; a root "index.json" adds
        // "/", which gets no second answer with a trailing slash.
        std::vector<std::string> paths{relative, relative.substr(0, relative.size() - 5)};
        if (it->path().filename() == "index.json") {
            std::string folder = relative.substr(0, relative.size() - std::string("/index.json").size());
            paths.push_back(folder.empty() ? "/" : folder);
        }
        fixtureserver::FixtureServer::Answer answer{.contentType = "application/json", .body = text};
        for (const auto& path : paths) {
            server.answer(path, answer);
            if (path != "/") server.answer(path + "/", answer);
        }
        ++rewritten;
    }
    return rewritten;
}

}  // namespace devserver
