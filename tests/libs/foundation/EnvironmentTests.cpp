// Gathering the environments' settings from plug-ins and the optional
// "Environments" bundle, and the process's environment singleton.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "libs/environments/HSEnvironment.h"
#include "libs/environments/HSEnvironmentPlugin.h"
#include "platform/core/files/Bundle.h"
#include "tests/support/TemporaryHome.h"

namespace {

// A plug-in handed to the loading step directly; it records what it is asked.
class RecordingPlugin : public HSEnvironmentPlugin {
public:
    // answers_ maps each environment name to the settings this plug-in returns for it. Leaving
    // supported_ as nullopt means the plug-in lists no environments of its own, and the loading
    // tests then see it asked for Production, Integration and Development, in that order.
    RecordingPlugin(core::Dictionary answers, std::optional<std::vector<std::string>> supported = std::nullopt)
        : answers_(std::move(answers)), supported_(std::move(supported)) {}
    std::string name() const override { return "recording"; }
    // Appends every name it is asked for before answering, so a test can check exactly which
    // environments the loader queried and in what order.
    core::Value settingsForEnvironment(std::string_view environment) override {
        asked.emplace_back(environment);
        return answers_.get(environment);
    }
    std::optional<std::vector<std::string>> supportedEnvironments() override { return supported_; }

    std::vector<std::string> asked;

private:
    core::Dictionary answers_;
    std::optional<std::vector<std::string>> supported_;
};

// Creates the missing parent directories first, because the bundle's folder does not yet exist in
// the test's home. The stream is a temporary, so the text is written and the file closed when the
// statement ends.
void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// With no plug-ins and no main bundle, the loader still names Production as the current
// environment but holds no settings for it.
TEST(EnvironmentLoadingTest, WithNothingToReadThereAreNoSettings) {
    HSEnvironment::Data data = HSEnvironment::loadEnvironmentData({}, nullptr);
    EXPECT_TRUE(data.environments.empty());
    EXPECT_EQ(data.currentEnvironment, "Production");
    EXPECT_TRUE(data.environments.get(data.currentEnvironment).isNil());
}

// Plug-ins are applied in list order and merged key by key. The second plug-in's host replaces the
// first's, while the first's color, which the second never gives, survives.
TEST(EnvironmentLoadingTest, PluginsAreAskedForTheirEnvironmentsAndLaterPluginsWin) {
    auto first = std::make_shared<RecordingPlugin>(core::Dictionary{
        {"Production", core::Dictionary{{"host", "first"}, {"color", "#000000"}}},
        {"Development", core::Dictionary{{"host", "dev"}}},
    });
    auto second =
        std::make_shared<RecordingPlugin>(core::Dictionary{{"Production", core::Dictionary{{"host", "second"}}}},
                                          std::vector<std::string>{"Production", "Staging"});

    HSEnvironment::Data data = HSEnvironment::loadEnvironmentData({first, second}, nullptr);

    // Without a supported list, the first plug-in is asked for the three default names. The second
    // is asked only for the names it lists, so it never sees Integration or Development.
    EXPECT_EQ(first->asked, (std::vector<std::string>{"Production", "Integration", "Development"}));
    EXPECT_EQ(second->asked, (std::vector<std::string>{"Production", "Staging"}));
    const core::Value& production = data.environments.get("Production");
    EXPECT_EQ(production["host"], core::Value("second"));
    EXPECT_EQ(production["color"], core::Value("#000000"));
    EXPECT_EQ(data.environments.get("Development")["host"], core::Value("dev"));
    // An environment the plug-ins answered nil for exists, empty.
    ASSERT_TRUE(data.environments.get("Integration").isDictionary());
    EXPECT_EQ(data.environments.get("Integration").count(), 0u);
    // Staging appears only because the second plug-in listed it; its nil answer still leaves an
    // empty dictionary.
    ASSERT_TRUE(data.environments.get("Staging").isDictionary());
    EXPECT_EQ(data.environments.get("Staging").count(), 0u);
}

// Environments.bundle is read after the plug-ins. Its Info.json picks the current environment, and
// each environment's own file overrides single keys. For Production, host becomes override while
// the plug-in's color stays.
TEST(EnvironmentLoadingTest, TheEnvironmentsBundleChoosesTheEnvironmentAndOverridesSingleSettings) {
    std::filesystem::path resources = testsupport::TemporaryHome::path() + "/resources";
    std::filesystem::path bundle = resources / "Environments.bundle";
    writeFile(bundle / "Info.json", R"({"Environment": "Integration"})");
    writeFile(bundle / "Production.json", R"({"host": "override"})");
    writeFile(bundle / "Integration.json", R"({"extra": 7})");
    writeFile(bundle / "Staging.json", R"({"host": "staging"})");
    // This file must not become an environment named InfoProduction, as the last check of the test
    // confirms.
    writeFile(bundle / "InfoProduction.json", R"({"host": "never read"})");
    // A settings file holding an array instead of a dictionary leaves the plug-in's Development
    // settings untouched.
    writeFile(bundle / "Development.json", R"(["not", "a", "dictionary"])");

    auto plugin = std::make_shared<RecordingPlugin>(core::Dictionary{
        {"Production", core::Dictionary{{"host", "plugin"}, {"color", "#111111"}}},
        {"Integration", core::Dictionary{{"host", "integration"}}},
        {"Development", core::Dictionary{{"host", "dev"}}},
    });
    // The main bundle is the resources directory, the parent of Environments.bundle, so the loader
    // finds the nested bundle there.
    auto mainBundle = core::Bundle::bundleWithPath(resources.string());
    ASSERT_NE(mainBundle, nullptr);
    HSEnvironment::Data data = HSEnvironment::loadEnvironmentData({plugin}, mainBundle.get());

    EXPECT_EQ(data.currentEnvironment, "Integration");
    const core::Value& integration = data.environments.get("Integration");
    EXPECT_EQ(integration["host"], core::Value("integration"));
    EXPECT_EQ(integration["extra"], core::Value(7));
    const core::Value& production = data.environments.get("Production");
    EXPECT_EQ(production["host"], core::Value("override"));
    EXPECT_EQ(production["color"], core::Value("#111111"));
    // Staging comes from the bundle alone, since no plug-in answers for it.
    EXPECT_EQ(data.environments.get("Staging")["host"], core::Value("staging"));
    EXPECT_EQ(data.environments.get("Development")["host"], core::Value("dev"));
    EXPECT_FALSE(data.environments.contains("InfoProduction"));
}

// The shared environment is one instance per process. Its settings are those of its current
// environment, Production, and they match what KREnvironmentPlugin gives for that name.
TEST(EnvironmentTest, SharedEnvironmentServesTheApplicationsProductionSettings) {
    auto environment = HSEnvironment::sharedEnvironment();
    EXPECT_EQ(environment, HSEnvironment::sharedEnvironment());
    EXPECT_EQ(environment->currentEnvironment(), "Production");
    core::Value settings = environment->settings();
    ASSERT_TRUE(settings.isDictionary());
    EXPECT_EQ(settings["smartadserver.siteID"], core::Value(60507));
    EXPECT_EQ(settings["app.color"], core::Value("#D30F26"));
    // A key that no layer sets reads as nil rather than failing.
    EXPECT_TRUE(settings["smartadserver.bannerArticleFormatId"].isNil());
    for (const char* name : {"Production", "Integration", "Development"})
        EXPECT_TRUE(environment->environments().get(name).isDictionary()) << name;
    // The current environment's name can also be read through the key-value accessor.
    EXPECT_EQ(environment->valueForKey("currentEnvironment"), core::Value("Production"));
}

// Constructing a second HSEnvironment, or copying the shared one, aborts the process with these
// messages, so code must go through sharedEnvironment only.
TEST(EnvironmentDeathTest, ASecondInstanceOrACopyIsAProgrammingError) {
    auto environment = HSEnvironment::sharedEnvironment();
    EXPECT_DEATH(std::make_shared<HSEnvironment>(), "Attempted to allocate a second instance of a singleton.");
    EXPECT_DEATH(environment->copy(), "Attempted to copy the singleton.");
}

}  // namespace
