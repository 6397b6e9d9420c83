// The radio application's settings, and the engagement agent's key read from
// the deployment rather than from the program.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/files/Paths.h"
#include "radio/app/KREnvironmentPlugin.h"
#include "tests/libs/foundation/ScopedSettings.h"
#include "tests/support/LogCapture.h"

namespace {

// A 32-character lower-case hexadecimal key. The engagement-key cases below accept it, but reject
// its upper-case form and a 16-character prefix.
constexpr const char* kKey = "0123456789abcdef0123456789abcdef";

// makeEnvironments builds the whole table from an optional key. With a key, Production holds
// exactly these seventeen entries, the key among them.
TEST(KREnvironmentPluginTest, ProductionHasExactlyTheApplicationsSettings) {
    core::Dictionary environments = KREnvironmentPlugin::makeEnvironments(std::string(kKey));
    const core::Value& production = environments.get("Production");
    const core::Dictionary expected{
        {"app.color", "#D30F26"},
        {"article.cell.title.color", "#27327e"},
        {"brivo.hostname", "http://127.0.0.1:8642"},
        {"brivo.media.hostname", "http://127.0.0.1:8642"},
        {"kestrelradio.hostname", "http://127.0.0.1:8642"},
        {"kestrelradio.media.hostname", "http://127.0.0.1:8642"},
        {"smartadserver.hostname", "http://127.0.0.1:8642"},
        {"smartadserver.siteID", 60507},
        {"smartadserver.interstitialFormatId", 17561},
        {"smartadserver.interstitialPageId", "476645"},
        {"smartadserver.bannerFormatId", 26092},
        {"smartadserver.bannerHomePageId", "476645"},
        {"smartadserver.bannerArticlePageId", "476645"},
        {"smartadserver.bannerPageId", "476645"},
        {"smartadserver.bannerRGPageId", "476645"},
        {"capptain.appID", "kes000000"},
        {"capptain.sdk.key", kKey},
    };
    ASSERT_TRUE(production.isDictionary());
    EXPECT_EQ(production.dictionary(), expected) << production.description();
    // Numbers are integers and page identifiers strings, as their readers expect.
    EXPECT_TRUE(production["smartadserver.siteID"].isInteger());
    EXPECT_TRUE(production["smartadserver.bannerPageId"].isString());

    // Development and Integration hold equal settings that differ from Production in their
    // identifiers, yet also have seventeen entries.
    const core::Value& development = environments.get("Development");
    EXPECT_EQ(development, environments.get("Integration"));
    EXPECT_EQ(development["smartadserver.siteID"], core::Value(123456));
    EXPECT_EQ(development["smartadserver.bannerHomePageId"], core::Value("98765"));
    EXPECT_EQ(development.count(), 17u);
}

// Without a key, the key's entry is left out entirely rather than set to an empty value, so every
// environment drops to sixteen entries.
TEST(KREnvironmentPluginTest, WithoutADeploymentKeyTheKeyIsAbsent) {
    core::Dictionary environments = KREnvironmentPlugin::makeEnvironments(std::nullopt);
    for (const char* name : {"Production", "Integration", "Development"}) {
        EXPECT_EQ(environments.get(name).count(), 16u) << name;
        EXPECT_TRUE(environments.get(name)["capptain.sdk.key"].isNil()) << name;
    }
}

// Lookups match names exactly and case-sensitively, so an unknown or differently cased name gives
// nil. supportedEnvironments is nullopt, so the environment loader asks this plug-in for its
// default names.
TEST(KREnvironmentPluginTest, AnswersOnlyItsOwnExactEnvironmentNames) {
    KREnvironmentPlugin plugin;
    EXPECT_EQ(plugin.name(), "diz.tenvora.KREnvironmentPlugin");
    EXPECT_FALSE(plugin.supportedEnvironments().has_value());
    EXPECT_TRUE(plugin.settingsForEnvironment("Production").isDictionary());
    EXPECT_EQ(plugin.settingsForEnvironment("Development"), plugin.settingsForEnvironment("Integration"));
    EXPECT_TRUE(plugin.settingsForEnvironment("production").isNil());
    EXPECT_TRUE(plugin.settingsForEnvironment("Staging").isNil());
    // The table is shared by every instance.
    EXPECT_EQ(KREnvironmentPlugin().settingsForEnvironment("Production"), plugin.settingsForEnvironment("Production"));
}

// Where the deployment gives the key, and what comes of it.
struct KeyCase {
    const char* label;
    // The value set for EngagementKeyVariable before reading; nullopt unsets the variable for this
    // case.
    std::optional<std::string> variable;
    std::optional<std::string> file;  // the deployment file's text
    // What readEngagementKey must return, or nullopt when the case's key is missing or must be
    // rejected.
    std::optional<std::string> expected;
};

class EngagementKeyTest : public testing::TestWithParam<KeyCase> {};

// ScopedSettings restores the variable when the case ends. The deployment file is written into the
// config directory before the read, and only for cases that give one.
TEST_P(EngagementKeyTest, ReadsTheKeyFromTheDeploymentAndNeverLogsIt) {
    const KeyCase& c = GetParam();
    ScopedSettings settings;
    settings.set(KREnvironmentPlugin::EngagementKeyVariable, c.variable);
    if (c.file) std::ofstream(core::Paths::configDirectory() + "/deployment.json") << *c.file;
    testsupport::LogCapture log;
    EXPECT_EQ(KREnvironmentPlugin::readEngagementKey(), c.expected);
    // A case that yields no key must log exactly one line; an accepted key logs none.
    EXPECT_EQ(log.lines().size(), c.expected ? 0u : 1u) << log.text();
    // Whatever key the deployment gave, valid or not, never reaches the log.
    for (const char* key : {kKey, "0123456789ABCDEF0123456789ABCDEF", "ffffffffffffffffffffffffffffffff"})
        EXPECT_EQ(log.text().find(key), std::string::npos);
}

// The cases cover the variable alone, the file alone, and both at once, where the variable wins.
// They also cover a key of the wrong case or length, a file without the key, and text that is not
// JSON. Each label becomes the case's test name.
INSTANTIATE_TEST_SUITE_P(
    Deployment, EngagementKeyTest,
    testing::Values(KeyCase{"nothing", std::nullopt, std::nullopt, std::nullopt},
                    KeyCase{"variable", std::string(kKey), std::nullopt, std::string(kKey)},
                    KeyCase{"file", std::nullopt, R"({"capptain.sdk.key": ")" + std::string(kKey) + "\"}",
                            std::string(kKey)},
                    KeyCase{"variableWinsOverFile", std::string(kKey),
                            R"({"capptain.sdk.key": "ffffffffffffffffffffffffffffffff"})", std::string(kKey)},
                    KeyCase{"upperCase", std::string("0123456789ABCDEF0123456789ABCDEF"), std::nullopt, std::nullopt},
                    KeyCase{"tooShort", std::string("0123456789abcdef"), std::nullopt, std::nullopt},
                    KeyCase{"fileWithoutKey", std::nullopt, R"({"other": 1})", std::nullopt},
                    KeyCase{"brokenFile", std::nullopt, "{not json", std::nullopt}),
    [](const testing::TestParamInfo<KeyCase>& param) { return std::string(param.param.label); });

}  // namespace
