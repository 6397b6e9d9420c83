/*
 * Installs every computed answer of the development server in a fixed order, all on one server,
 * with its base URL and one clock.
 */
#include "tools/devserver/DevServerInstall.h"

#include "tools/devserver/DevServerBaseURL.h"
#include "tools/devserver/DevServerNewsArticles.h"
#include "tools/devserver/DevServerNewsComments.h"
#include "tools/devserver/DevServerNewsDossier.h"
#include "tools/devserver/DevServerNewsSession.h"
#include "tools/devserver/DevServerRadioClock.h"
#include "tools/devserver/DevServerShows.h"
#include "tools/devserver/DevServerVideos.h"

namespace devserver {

void installEverything(fixtureserver::FixtureServer& server, const std::string& dataRoot, const std::string& clipPath,
                       std::function<std::time_t()> now) {
    // The base URL rewrite goes first, so the computed answers installed after it replace its
    // fixed ones on any path both script.
    installBaseURLRewrite(server, dataRoot, server.baseURL());
    installNewsSession(server, dataRoot, samplePassword(), now);
    installRadioClock(server, dataRoot, server.baseURL());
    installShows(server, server.baseURL(), now);
    installNewsComments(server);
    installVideos(server, server.baseURL(), clipPath);
    installNewsDossier(server, now);
    installNewsArticles(server, server.baseURL(), now);
}

}  // namespace devserver
