// The plug-in loader over the real class registry: test plug-in classes of
// this executable register themselves as application classes do.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "libs/environments/HSEnvironmentPlugin.h"
#include "libs/plugins/HSPluginEntryPoint.h"
#include "libs/plugins/HSPluginLoader.h"
#include "platform/core/objects/Class.h"
#include "radio/app/KREnvironmentPlugin.h"
#include "tests/support/LogCapture.h"

namespace {

// These protocol names belong to this test executable. The lonely one is neither declared nor
// adopted, so no class conforms to it.
constexpr const char* kProbeProtocol = "KestrelTestProbePlugin";
constexpr const char* kSecondProtocol = "KestrelTestSecondPlugin";
constexpr const char* kLonelyProtocol = "KestrelTestLonelyPlugin";

// Declares the first two protocols as refining the plug-in entry-point protocol during static
// initialisation, before any test asks the loader about them. The first test reads the flag, which
// also makes sure the initialiser ran.
const bool kProtocolsDeclared = [] {
    core::Protocol::declare(kProbeProtocol, {HSPluginEntryPoint::ProtocolName});
    core::Protocol::declare(kSecondProtocol, {HSPluginEntryPoint::ProtocolName});
    return true;
}();

// Counts FirstProbe constructions, so tests can tell how many instances a loader made.
std::atomic<int> firstProbesMade{0};

}  // namespace

// Two plug-ins of one name; the first also serves a second protocol.
class KestrelTestFirstProbe : public core::Object, public HSPluginEntryPoint {
    CORE_OBJECT(KestrelTestFirstProbe)
public:
    KestrelTestFirstProbe() { ++firstProbesMade; }
    std::string name() const override { return "probe"; }
};
// FirstProbe adopts both protocols itself, so the loader finds it for either one.
CORE_DEFINE_CLASS(KestrelTestFirstProbe, core::Object, [](core::ClassBuilder<KestrelTestFirstProbe>& c) {
    c.protocols({kProbeProtocol, kSecondProtocol});
});

class KestrelTestSecondProbe : public core::Object, public HSPluginEntryPoint {
    CORE_OBJECT(KestrelTestSecondProbe)
public:
    std::string name() const override { return "probe"; }
};
CORE_DEFINE_CLASS(KestrelTestSecondProbe, core::Object,
                  [](core::ClassBuilder<KestrelTestSecondProbe>& c) { c.protocols({kProbeProtocol}); });

// Inherits the protocol without declaring it: not a plug-in.
class KestrelTestInheritingProbe : public KestrelTestFirstProbe {
    CORE_OBJECT(KestrelTestInheritingProbe)
};
// Declares no protocols of its own, so classesConformingTo skips it even though it inherits
// FirstProbe's.
CORE_DEFINE_CLASS(KestrelTestInheritingProbe, KestrelTestFirstProbe)

namespace {

// Turns classes into their names, so lists compare with readable failure output.
std::vector<std::string> classNames(const std::vector<const core::Class*>& classes) {
    std::vector<std::string> names;
    for (const auto* cls : classes) names.push_back(cls->name());
    return names;
}

// The registry's class list puts FirstProbe before SecondProbe, and that order is what the loader
// returns.
TEST(PluginLoaderTest, FindsOnlyClassesThatDeclareTheProtocolThemselvesInClassListOrder) {
    ASSERT_TRUE(kProtocolsDeclared);
    EXPECT_EQ(classNames(HSPluginLoader::classesConformingTo(kProbeProtocol)),
              (std::vector<std::string>{"KestrelTestFirstProbe", "KestrelTestSecondProbe"}));
    EXPECT_TRUE(HSPluginLoader::classesConformingTo(kLonelyProtocol).empty());
}

// Uses a fresh loader, not the shared one, so its cache starts empty and each load message is
// logged here for the first time.
TEST(PluginLoaderTest, CreatesPluginsOncePerProtocolAndCachesEvenEmptyAnswers) {
    HSPluginLoader loader;
    testsupport::LogCapture log;
    int madeBefore = firstProbesMade;

    EXPECT_EQ(loader.pluginNamed("probe"), nullptr);  // the loader never scans for a name

    auto first = loader.pluginsConformingTo(kProbeProtocol);
    auto again = loader.pluginsConformingTo(kProbeProtocol);
    ASSERT_EQ(first->size(), 2u);
    EXPECT_EQ(first, again);  // the same list object, nothing created anew
    // Two requests made only one FirstProbe, because the second request returned the cached list.
    EXPECT_EQ(firstProbesMade - madeBefore, 1);
    EXPECT_EQ(log.count("did load 2 plugins conforming to KestrelTestProbePlugin"), 1u);

    // Same name twice: both are listed, the name finds the later one.
    EXPECT_EQ(loader.pluginNamed("probe"), (*first)[1]);
    EXPECT_EQ((*first)[1]->className(), "KestrelTestSecondProbe");

    // A class of two protocols gets one instance per protocol asked for.
    auto second = loader.pluginsConformingTo(kSecondProtocol);
    ASSERT_EQ(second->size(), 1u);
    EXPECT_NE((*second)[0], (*first)[0]);
    EXPECT_EQ(firstProbesMade - madeBefore, 2);

    // An empty answer is cached too, so the repeated request logs nothing more.
    EXPECT_TRUE(loader.pluginsConformingTo(kLonelyProtocol)->empty());
    EXPECT_TRUE(loader.pluginsConformingTo(kLonelyProtocol)->empty());
    EXPECT_EQ(log.count("did load 0 plugins conforming to KestrelTestLonelyPlugin"), 1u);
}

// The shared loader finds the application's environment plug-in among this executable's classes.
// pluginNamed returns the very instance that the typed request gave.
TEST(PluginLoaderTest, SharedLoaderFindsTheApplicationsEnvironmentPlugin) {
    auto plugins =
        HSPluginLoader::sharedLoader()->pluginsConformingTo<HSEnvironmentPlugin>(HSEnvironmentPlugin::ProtocolName);
    auto found = std::find_if(plugins.begin(), plugins.end(),
                              [](const auto& plugin) { return plugin->name() == "diz.tenvora.KREnvironmentPlugin"; });
    ASSERT_NE(found, plugins.end());
    EXPECT_NE(std::dynamic_pointer_cast<KREnvironmentPlugin>(*found), nullptr);
    EXPECT_EQ(HSPluginLoader::sharedLoader()->pluginNamed("diz.tenvora.KREnvironmentPlugin"),
              std::dynamic_pointer_cast<core::Object>(*found));
}

}  // namespace
