#pragma once
// Helpers shared by the news services' tests: the settings of the test
// environments, the default news store of the test's own home, answers in
// the news service's envelope, and reads through the pipeline from the
// fixture server.

#include <string>

#include "platform/core/objects/Error.h"
#include "platform/core/objects/Value.h"
#include "platform/store/ManagedObjectContext.h"
#include "tests/support/FixtureServer.h"

class BCInstance;

namespace newstest {

// The environments of the test plug-in:
// - "Production": brivo.hostname http://www.brivo.test, brivo.media.hostname
//   http://media.brivo.test, app.color #D30F26;
// - "Secure": https://www.brivo.test:8443 and https://m.brivo.test:8443;
// - "Development": as Production;
// - "Bare": no settings at all.
// Switches the current environment for the life of the object.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(std::string name);
    ~ScopedEnvironment();

private:
    std::string previous_;
};

// The main-queue context of the default news document (a store file in the
// test's own caches directory).
core::Ref<store::ManagedObjectContext> newsContext();

// A news instance stored in the default news store (its context saved):
// identifier 1, named "Brivo Actu", on the host `subDomain`.brivo.test,
// with `more` (key → value) set over those.
core::Ref<BCInstance> storedInstance(const std::string& subDomain = "fr", const core::Dictionary& more = {});

// {"errno_tab": {"sess": {"errno": status}}, "root_tab": {key: payload}} as JSON text.
std::string envelope(const core::Value& payload, const core::Value& status = core::Value(1),
                     const std::string& key = "items");

// Reads `path` of the fixture server through the pipeline into the news
// store; the objects of the answer (or nil) and the error.
struct ReadResult {
    core::Value objects;
    core::ErrorPtr error;
};
ReadResult read(const testsupport::FixtureServer& server, const std::string& path);

// The stored objects of `entity` matching `predicate` (all when empty),
// sorted by `sortKey` when given.
std::vector<core::Ref<store::ManagedObject>> fetch(const std::string& entity, const std::string& predicate = {},
                                                   const std::string& sortKey = {});

}  // namespace newstest
