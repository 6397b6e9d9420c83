#pragma once
// Helpers of the tests of the kit's own application screens: an ad host on
// a fixture server (a picture that loads, or a 404), and stored instances
// (the user's own feed and news instances with their themas).

#include <string>
#include <vector>

#include "news/services/model/BCInstance.h"
#include "news/services/model/BCThema.h"
#include "tests/support/FixtureServer.h"

namespace kittest {

// Sends the kit's hosts (www., fr. and media.brivo.test) to `server` and
// starts a fresh shared client, so that it meets them there.
void routeKitHosts(testsupport::FixtureServer& server);

// A 40x20 picture, as PNG bytes.
std::string samplePNG();
// Configures the ad client on `server`, which answers every ad with the
// sample picture (or, with `fail`, a 404).
void serveAds(testsupport::FixtureServer& server, bool fail = false);

// Stores the user's own instance and news instances first..first+count-1 ("Brivo Actu",
// "Brivo Sport", "Brivo Culture", ...), each with two themas
// ("<id>0" "À la une", "<id>1" "Musique"); answers them by identifier.
std::vector<core::Ref<BCInstance>> storeInstances(int count, int first = 1);
// Answers the news instances' listing ("/actu/mobile/arbo/") on `server`
// with the instances storeInstances stores, so that a screen's scenario
// listing them finds the test's own.
void serveInstances(testsupport::FixtureServer& server, int count, int first = 1);
// The stored thema with that identifier.
core::Ref<BCThema> thema(const std::string& identifier);

// Waits until what the screens asked of the server has ended: no fetch
// under way and no work of the dispatch queues (the pipelines' parse, map
// and merge among it) queued or running, so that a test's end never takes
// down a store or model that work still uses.
void waitForServerWork();

}  // namespace kittest
