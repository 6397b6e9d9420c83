/*
 * Supplies the news tests' environment settings through a plug-in class, plus helpers that read
 * into and query the default news store. ScopedEnvironment swaps the shared environment's current
 * name and puts the previous one back when it is destroyed. read sends a request through a new
 * RUDClient bound to the default document's context and spins the run loop until the completion
 * runs. fetch and storedInstance work on that same context, so what one helper stores the others
 * see.
 */
#include "tests/news/services/NewsTestSupport.h"

#include <gtest/gtest.h>

#include "libs/environments/HSEnvironment.h"
#include "libs/environments/HSEnvironmentPlugin.h"
#include "libs/pipeline/RUDClient.h"
#include "news/services/model/BCBrivoServicesDocumentController.h"
#include "news/services/model/BCInstance.h"
#include "platform/core/formats/JSON.h"
#include "platform/net/URLRequest.h"
#include "platform/store/FetchRequest.h"
#include "tests/support/RunLoopDrivers.h"

// The settings the news services read, for the tests' environments.
class NewsTestEnvironmentPlugin : public core::Object, public HSEnvironmentPlugin {
    CORE_OBJECT(NewsTestEnvironmentPlugin)

public:
    std::string name() const override { return "news-tests"; }
    // Production and Development share one dictionary. Secure sets only the two hostnames, without
    // app.color. Any other name, including Bare, gets an empty dictionary.
    core::Value settingsForEnvironment(std::string_view environment) override {
        core::Dictionary plain{{"brivo.hostname", "http://www.brivo.test"},
                               {"brivo.media.hostname", "http://media.brivo.test"},
                               {"app.color", "#D30F26"}};
        if (environment == "Production" || environment == "Development") return core::Value(plain);
        if (environment == "Secure") {
            return core::Value(core::Dictionary{{"brivo.hostname", "https://www.brivo.test:8443/"},
                                                {"brivo.media.hostname", "https://m.brivo.test:8443"}});
        }
        return core::Value(core::Dictionary{});
    }
    std::optional<std::vector<std::string>> supportedEnvironments() override {
        return std::vector<std::string>{"Production", "Development", "Secure", "Bare"};
    }
};

CORE_DEFINE_CLASS(NewsTestEnvironmentPlugin, core::Object, [](core::ClassBuilder<NewsTestEnvironmentPlugin>& c) {
    // Declares the class as conforming to both protocol names.
    c.protocols({HSEnvironmentPlugin::ProtocolName, HSPluginEntryPoint::ProtocolName});
})

namespace newstest {

// The current name is saved before switching, so the destructor can restore it. Nested scopes
// therefore unwind in reverse order.
ScopedEnvironment::ScopedEnvironment(std::string name)
    : previous_(HSEnvironment::sharedEnvironment()->currentEnvironment()) {
    HSEnvironment::sharedEnvironment()->setCurrentEnvironment(std::move(name));
}

ScopedEnvironment::~ScopedEnvironment() { HSEnvironment::sharedEnvironment()->setCurrentEnvironment(previous_); }

core::Ref<store::ManagedObjectContext> newsContext() {
    return BCBrivoServicesDocumentController::defaultDocument()->managedObjectContext();
}

core::Ref<BCInstance> storedInstance(const std::string& subDomain, const core::Dictionary& more) {
    auto context = newsContext();
    auto instance = std::dynamic_pointer_cast<BCInstance>(context->insertNewObject("Instance"));
    instance->setValueForKey(core::Value(1), "identifier");
    instance->setValueForKey(core::Value("Brivo Actu"), "name");
    instance->setValueForKey(core::Value(subDomain), "subDomain");
    instance->setValueForKey(core::Value("brivo.test"), "domain");
    // `more` is applied after the defaults, so a key such as "name" in it overrides the value set
    // above.
    for (const auto& [key, value] : more) instance->setValueForKey(value, key.string());
    core::ErrorPtr error;
    // A failed save is reported through EXPECT, but the inserted instance is still returned.
    EXPECT_TRUE(context->save(&error)) << (error ? error->description() : "");
    return instance;
}

std::string envelope(const core::Value& payload, const core::Value& status, const std::string& key) {
    // The status goes under errno_tab's "sess" entry, and the payload under root_tab[key].
    core::Value content(core::Dictionary{{"errno_tab", core::Dictionary{{"sess", core::Dictionary{{"errno", status}}}}},
                                         {"root_tab", core::Dictionary{{key, payload}}}});
    return core::JSON::write(content);
}

ReadResult read(const testsupport::FixtureServer& server, const std::string& path) {
    // A new pipeline client per call, writing into the default news context.
    auto client = std::make_shared<RUDClient>(newsContext());
    auto request = net::URLRequest::requestWithURL(*core::URL::parse(server.url(path)));
    ReadResult result;
    bool done = false;
    client->process(core::Value(request), [&](const core::Value& objects, core::ErrorPtr error) {
        result.objects = objects;
        result.error = error;
        done = true;
    });
    // If the completion never runs, the EXPECT fails and the empty ReadResult is returned.
    EXPECT_TRUE(testsupport::runUntil([&] { return done; })) << path;
    return result;
}

std::vector<core::Ref<store::ManagedObject>> fetch(const std::string& entity, const std::string& predicate,
                                                   const std::string& sortKey) {
    store::FetchRequest request(entity);
    // An empty predicate fetches every object of the entity.
    if (!predicate.empty()) request.setPredicate(store::Predicate::withFormat(predicate));
    // An ascending sort on the single key.
    if (!sortKey.empty()) request.setSortDescriptors({{sortKey, true}});
    core::ErrorPtr error;
    auto found = newsContext()->executeFetchRequest(request, &error);
    EXPECT_TRUE(found.has_value()) << (error ? error->description() : "");
    // A failed fetch is reported through EXPECT and gives an empty vector.
    return found.value_or(std::vector<core::Ref<store::ManagedObject>>{});
}

}  // namespace newstest
