/*
 * Builds the fixture data that the kit's screen tests run against: host routing to a local fixture
 * server, an ad endpoint that serves a generated PNG or fails, a JSON listing of news instances,
 * and matching instances and themas saved in the news store. serveInstances and storeInstances
 * take names, colours and thema identifiers from the same index and the same tables, so the
 * listing the server answers agrees with what the store holds; for instance 1, both give themas 10
 * and 11 named from kitThemaNames. thema() finds stored themas only after storeInstances has saved
 * them. waitForServerWork is meant to run at a test's end, while the server still answers.
 */
#include "tests/news/screens/KitShellTestSupport.h"

#include <gtest/gtest.h>

#include "libs/ads/AdServer.h"
#include "platform/core/formats/JSON.h"
#include "news/services/service/BCClient.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/net/HTTPFetcher.h"
#include "platform/gfx/Image.h"
#include "tests/news/services/NewsTestSupport.h"
#include "tests/support/RunLoopDrivers.h"

namespace kittest {

// Each of the three hosts gets a connect-to entry to server, and the shared client is reset only
// after these entries are in place.
void routeKitHosts(testsupport::FixtureServer& server) {
    net::HTTPFetcher::setConnectToForTesting({server.connectToEntry("www.brivo.test"),
                                              server.connectToEntry("fr.brivo.test"),
                                              server.connectToEntry("media.brivo.test")});
    BCClient::resetSharedClient();
}

std::string samplePNG() {
    // The buffer is row-major, 40 wide and 20 high: pixel (x, y) is at y * 40 + x, so the last one
    // is 19 * 40 + 39 = 799. Columns 0 to 19 get the first value and columns 20 to 39 the second.
    std::vector<std::uint32_t> pixels(40 * 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) pixels[y * 40 + x] = x < 20 ? 0xFFE08020u : 0xFF2060C0u;
    // The image is made at scale 1 and encoded as PNG, and its bytes are copied into a std::string
    // so they can serve as a fixture response body.
    auto data = gfx::Image::fromPixels(40, 20, 1, std::move(pixels))->pngData();
    return std::string(data.begin(), data.end());
}

void serveAds(testsupport::FixtureServer& server, bool fail) {
    // The ad client is reset before it is configured, so no setting from an earlier test carries
    // over.
    ads::AdServer::resetForTesting();
    ads::AdServer::configure(4242, server.baseURL());
    if (fail) {
        // With fail set, only /ads is answered, with a 404, and no picture route is registered.
        server.answer("/ads", {.status = 404, .body = "no ad"});
        return;
    }
    // The ad's image is a path on the same server, answered by the next route with the samplePNG
    // bytes.
    server.answer("/ads", {.contentType = "application/json", .body = R"({"image": "/ads/sample.png"})"});
    server.answer("/ads/sample.png", {.contentType = "image/png", .body = samplePNG()});
}

namespace {

// Indexed with (i - 1) % 4, so instance 1 gets the first name and instance 5 wraps back to it.
const char* const kitInstanceNames[] = {"Brivo Actu", "Brivo Sport", "Brivo Culture", "Brivo Sciences"};
const char* const kitThemaNames[] = {"À la une", "Musique"};

// Instance 2 gets a different colour string from every other instance.
const char* kitInstanceColour(int identifier) { return identifier == 2 ? "27327e" : "#8AB824"; }

}  // namespace

void serveInstances(testsupport::FixtureServer& server, int count, int first) {
    core::Dictionary instances;
    // Keys are the decimal identifiers. Each thema's id_type is i * 10 + t, so instance 1 has
    // themas 10 and 11, which match the string identifiers that storeInstances gives.
    for (int i = first; i < first + count; ++i) {
        core::Array themas;
        for (int t = 0; t < 2; ++t)
            themas.push_back(core::Value(core::Dictionary{{"model", "thema"},
                                                          {"id_type", core::Value(i * 10 + t)},
                                                          {"name", kitThemaNames[t]},
                                                          {"order", core::Value(t + 1)}}));
        instances.set(std::to_string(i), core::Value(core::Dictionary{{"model", "instance"},
                                                                      {"id_type", core::Value(i)},
                                                                      {"name", kitInstanceNames[(i - 1) % 4]},
                                                                      {"sub_domain", "fr"},
                                                                      {"domain", "brivo.test"},
                                                                      {"ambient_color", kitInstanceColour(i)},
                                                                      {"items", core::Value(themas)}}));
    }
    // The instances sit under root_tab, next to an errno_tab/sess entry with errno 1 and msg "ok".
    core::Dictionary answer{
        {"errno_tab", core::Value(core::Dictionary{
                          {"sess", core::Value(core::Dictionary{{"errno", core::Value(1)}, {"msg", "ok"}})}})},
        {"root_tab", core::Value(core::Dictionary{{"instances", core::Value(instances)}})}};
    server.answer("/actu/mobile/arbo/",
                  {.contentType = "application/json", .body = core::JSON::write(core::Value(answer))});
}

std::vector<core::Ref<BCInstance>> storeInstances(int count, int first) {
    const auto& names = kitInstanceNames;
    auto context = newstest::newsContext();
    // The user's own instance comes first, so the news instance with identifier first is at index
    // 1, and the result has count + 1 entries.
    std::vector<core::Ref<BCInstance>> instances{BCInstance::getOrCreateUserInstanceWithManagedObjectContext(context)};
    for (int i = first; i < first + count; ++i) {
        auto instance = std::dynamic_pointer_cast<BCInstance>(context->insertNewObject("Instance"));
        instance->setValueForKey(core::Value(i), "identifier");
        instance->setValueForKey(core::Value(names[(i - 1) % 4]), "name");
        instance->setValueForKey(core::Value("fr"), "subDomain");
        instance->setValueForKey(core::Value("brivo.test"), "domain");
        instance->setValueForKey(core::Value(kitInstanceColour(i)), "ambientColor");
        for (int t = 0; t < 2; ++t) {
            auto thema = context->insertNewObject("Thema");
            // The identifier is the string i followed by t: "10" and "11" for instance 1, "50" for
            // instance 5. thema() looks themas up by this string.
            thema->setValueForKey(core::Value(std::to_string(i) + std::to_string(t)), "identifier");
            thema->setValueForKey(core::Value(kitThemaNames[t]), "name");
            thema->setValueForKey(core::Value(t + 1), "order");
            thema->setValueForKey(core::Value(std::static_pointer_cast<store::ManagedObject>(instance)), "instance");
        }
        instances.push_back(instance);
    }
    core::ErrorPtr error;
    // EXPECT rather than ASSERT: a failed save is recorded, but the instances are still returned.
    EXPECT_TRUE(context->save(&error));
    return instances;
}

core::Ref<BCThema> thema(const std::string& identifier) {
    // The identifier is pasted between quotes into the predicate. With no match the result is
    // null; otherwise it is the first fetched object, cast to BCThema.
    auto found = newstest::fetch("Thema", "identifier == '" + identifier + "'");
    return found.empty() ? nullptr : std::dynamic_pointer_cast<BCThema>(found.front());
}

void waitForServerWork() {
    // runUntil re-checks the condition until both hold together: no fetch under way and no
    // run-loop work in flight.
    testsupport::runUntil(
        [] { return net::HTTPFetcher::fetchesUnderWayCount() == 0 && !core::RunLoop::hasWorkInFlight(); });
}

}  // namespace kittest
