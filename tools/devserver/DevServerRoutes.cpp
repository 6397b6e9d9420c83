/*
 * Installs every route of the development server on one fixture server. The news session, shows,
 * dossier and articles get a clock frozen at `start`, while the radio clock keeps its own
 * per-request clock.
 */
#include "tools/devserver/DevServerRoutes.h"

#include "tools/devserver/DevServerBaseURL.h"
#include "tools/devserver/DevServerNewsArticles.h"
#include "tools/devserver/DevServerNewsComments.h"
#include "tools/devserver/DevServerNewsDossier.h"
#include "tools/devserver/DevServerNewsSession.h"
#include "tools/devserver/DevServerRadioClock.h"
#include "tools/devserver/DevServerShows.h"
#include "tools/devserver/DevServerVideos.h"

namespace devserver {

void installAll(fixtureserver::FixtureServer& server, const std::string& dataRoot, const std::string& clipPath,
                std::time_t start) {
    // Every install given atStart reads the same fixed moment on every call, so their dates never
    // drift while the server runs.
    auto atStart = [start] { return start; };
    const std::string baseURL = server.baseURL();
    installBaseURLRewrite(server, dataRoot, baseURL);
    installNewsSession(server, dataRoot, samplePassword(), atStart);
    installRadioClock(server, dataRoot, baseURL);
    installShows(server, baseURL, atStart);
    installNewsComments(server);
    installVideos(server, baseURL, clipPath);  // after the radio's clock: its history replaces the clock's
    installNewsDossier(server, atStart);
    installNewsArticles(server, baseURL, atStart);
}

}  // namespace devserver
