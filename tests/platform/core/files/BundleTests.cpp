// Bundles: resource lookup (and that no name climbs out of a bundle), the
// Info dictionary, string tables and their languages.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/files/Bundle.h"
#include "platform/core/files/StringTable.h"
#include "platform/core/formats/DateFormatter.h"
#include "tests/platform/core/ScopedEnvironment.h"
#include "tests/support/LogCapture.h"

namespace {

namespace fs = std::filesystem;

// CORE_FIXTURES_DIR comes from the build as a compile-time definition. Every fixture path below is
// joined onto it.
const fs::path kFixtures = fs::path(CORE_FIXTURES_DIR);

// Uses EXPECT_NE because gtest's ASSERT macros only compile in functions that return void. On
// failure the check is recorded and the null pointer is still returned.
std::shared_ptr<core::Bundle> sampleBundle() {
    auto bundle = core::Bundle::bundleWithPath((kFixtures / "Sample.bundle").string());
    EXPECT_NE(bundle, nullptr);
    return bundle;
}

// ---- string-table parsing ------------------------------------------------

struct ParseCase {
    const char* name;
    const char* text;
    const char* key;
    std::optional<std::string> expected;  // nullopt: the key is absent
    // Whether parse must report an error text. This is checked apart from the lookup, so a case
    // can find its key and still be malformed.
    bool malformed;
};

class StringTableParseTest : public testing::TestWithParam<ParseCase> {};

// Cases are built on the rule that parse keeps the entries read before a fault. That is why
// unterminated_string finds "a" and still expects an error.
TEST_P(StringTableParseTest, ReadsEntryOrStopsAtFault) {
    const ParseCase& c = GetParam();
    std::string error;
    core::StringTable table = core::StringTable::parse(c.text, &error);
    const std::string* value = table.find(c.key);
    if (c.expected) {
        ASSERT_NE(value, nullptr) << "error: " << error;
        EXPECT_EQ(*value, *c.expected);
    } else {
        EXPECT_EQ(value, nullptr);
    }
    // An empty error string means parse reported no fault.
    EXPECT_EQ(!error.empty(), c.malformed) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StringTableParseTest,
    testing::Values(
        ParseCase{"plain", "\"a\" = \"b\";", "a", "b", false},
        ParseCase{"spacing", "\n\t\"a\"\n=\n\"b\"\n;\n", "a", "b", false},
        ParseCase{"quote_and_backslash", R"("k" = "say \"hi\" \\o/";)", "k", "say \"hi\" \\o/", false},
        ParseCase{"newline_tab_return", R"("k" = "a\nb\tc\rd";)", "k", "a\nb\tc\rd", false},
        ParseCase{"unicode_escape", R"("k" = "\u00e9t\u00E9";)", "k", "\xC3\xA9t\xC3\xA9", false},
        ParseCase{"surrogate_pair", R"("k" = "\ud83c\udfb5";)", "k", "\xF0\x9F\x8E\xB5", false},
        ParseCase{"escaped_key", R"("a\"b" = "v";)", "a\"b", "v", false},
        ParseCase{"utf8_as_is", "\"Écouter\" = \"Écouter le direct\";", "Écouter", "Écouter le direct", false},
        ParseCase{"block_comment_with_quotes", "/* \"x\" = \"y\"; */ \"a\" = \"b\";", "x", std::nullopt, false},
        ParseCase{"comments_between_tokens", "\"a\" /* c */ = // c\n \"b\" /**/ ;", "a", "b", false},
        ParseCase{"line_comment", "// \"a\" = \"x\";\n\"a\" = \"b\";", "a", "b", false},
        ParseCase{"slashes_inside_string", R"("u" = "http://host/*x*/";)", "u", "http://host/*x*/", false},
        ParseCase{"later_entry_wins", "\"a\" = \"1\"; \"a\" = \"2\";", "a", "2", false},
        ParseCase{"byte_order_mark", "\xEF\xBB\xBF\"a\" = \"b\";", "a", "b", false},
        ParseCase{"empty_value", "\"a\" = \"\";", "a", "", false},
        ParseCase{"empty_text", "", "a", std::nullopt, false},
        // Faults keep what came before them and drop the rest.
        ParseCase{"missing_semicolon_keeps_earlier", "\"a\" = \"b\";\n\"c\" = \"d\"\n\"e\" = \"f\";", "a", "b", true},
        ParseCase{"missing_semicolon_drops_entry", "\"a\" = \"b\";\n\"c\" = \"d\"\n\"e\" = \"f\";", "c", std::nullopt,
                  true},
        ParseCase{"missing_semicolon_drops_later", "\"a\" = \"b\";\n\"c\" = \"d\"\n\"e\" = \"f\";", "e", std::nullopt,
                  true},
        ParseCase{"missing_equals", "\"a\" \"b\";", "a", std::nullopt, true},
        ParseCase{"unquoted_key", "a = \"b\";", "a", std::nullopt, true},
        ParseCase{"unterminated_string", "\"a\" = \"b\";\n\"c\" = \"d;", "a", "b", true},
        ParseCase{"unterminated_comment", "\"a\" = \"b\"; /* never closed", "a", "b", true},
        ParseCase{"bad_unicode_escape", R"("a" = "\u12G4";)", "a", std::nullopt, true},
        ParseCase{"lone_high_surrogate", R"("a" = "\ud83c!";)", "a", std::nullopt, true},
        ParseCase{"backslash_at_end", "\"a\" = \"b\\", "a", std::nullopt, true}),
    [](const testing::TestParamInfo<ParseCase>& p) { return std::string(p.param.name); });

TEST(StringTableParse, FaultNamesItsLine) {
    std::string error;
    core::StringTable::parse("\"a\" = \"b\";\n\n\"c\" = \"d\"\n", &error);
    EXPECT_EQ(error, "line 4: expected ';' after the value");
}

// ---- resource lookup -------------------------------------------------------

struct LookupCase {
    // An empty directory means the bundle's root. An empty type means the name already carries its
    // extension.
    const char* name;
    const char* resource;
    const char* type;
    const char* directory;
    std::optional<std::string> expected;  // relative to Sample.bundle
};

// SetUp unsets LANGUAGE and LANG, so the language_folder case resolves to fr.lproj whatever the
// machine's locale is. environment_ puts both back when the fixture is destroyed after each case.
class BundleLookupTest : public testing::TestWithParam<LookupCase> {
protected:
    ScopedEnvironment environment_;
    void SetUp() override {
        environment_.set("LANGUAGE", std::nullopt);
        environment_.set("LANG", std::nullopt);
    }
};

TEST_P(BundleLookupTest, FindsOnlyInsideTheBundle) {
    const LookupCase& c = GetParam();
    auto bundle = sampleBundle();
    std::optional<std::string> path = bundle->pathForResource(c.resource, c.type, c.directory);
    if (c.expected) {
        ASSERT_TRUE(path.has_value());
        EXPECT_EQ(*path, (kFixtures / "Sample.bundle" / *c.expected).string());
        EXPECT_TRUE(fs::exists(*path));
    } else {
        // The message dereferences path only when the check fails, which is when path holds a
        // value.
        EXPECT_EQ(path, std::nullopt) << *path;
    }
}

// The first three cases all reach Info.json: a type may be given with or without its dot, or left
// empty when the name holds it. A trailing slash on the directory is ignored. slash_in_name is
// refused although images/icon.png exists, so a subfolder must go in the directory argument, never
// in the name.
INSTANTIATE_TEST_SUITE_P(
    Cases, BundleLookupTest,
    testing::Values(LookupCase{"name_and_type", "Info", "json", "", "Info.json"},
                    LookupCase{"extension_in_name", "Info.json", "", "", "Info.json"},
                    LookupCase{"type_with_dot", "Info", ".json", "", "Info.json"},
                    LookupCase{"in_directory", "icon", "png", "images", "images/icon.png"},
                    LookupCase{"in_directory_trailing_slash", "icon", "png", "images/", "images/icon.png"},
                    LookupCase{"sub_bundle", "Nested", "bundle", "", "Nested.bundle"},
                    LookupCase{"language_folder", "only-fr", "txt", "", "fr.lproj/only-fr.txt"},
                    LookupCase{"missing", "missing", "png", "", std::nullopt},
                    LookupCase{"wrong_directory", "icon", "png", "sounds", std::nullopt},
                    LookupCase{"empty_name", "", "json", "", std::nullopt},
                    // Each of these would reach Outside.txt (or /etc) if taken literally.
                    LookupCase{"parent_in_name", "../Outside", "txt", "", std::nullopt},
                    LookupCase{"slash_in_name", "images/icon", "png", "", std::nullopt},
                    LookupCase{"parent_in_type", "x", "/../../Outside.txt", "", std::nullopt},
                    LookupCase{"dot_dot_name", "..", "", "", std::nullopt},
                    LookupCase{"parent_directory", "Outside", "txt", "..", std::nullopt},
                    LookupCase{"parent_after_directory", "Outside", "txt", "images/../..", std::nullopt},
                    LookupCase{"absolute_directory", "passwd", "", "/etc", std::nullopt}),
    [](const testing::TestParamInfo<LookupCase>& p) { return std::string(p.param.name); });

// A nested bundle reads its own Info dictionary and strings, not its parent's. The last check
// expects the very same shared_ptr for a path spelt with ".." and a trailing slash, so instances
// are keyed by the folder the path resolves to.
TEST(Bundle, SubBundleIsItsOwnBundle) {
    auto bundle = sampleBundle();
    std::optional<std::string> nestedPath = bundle->pathForResource("Nested", "bundle");
    ASSERT_TRUE(nestedPath);
    auto nested = core::Bundle::bundleWithPath(*nestedPath);
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->objectForInfoDictionaryKey("CFBundleName"), core::Value("Nested"));
    EXPECT_EQ(nested->localizedString("Greeting"), "Nested greeting");
    EXPECT_EQ(nested->pathForResource("Info", "json"), *nestedPath + "/Info.json");
    // One folder, one instance, however its path is spelt.
    EXPECT_EQ(core::Bundle::bundleWithPath(*nestedPath + "/../Nested.bundle/"), nested);
}

// A path that doesn't exist and a path to a plain file both give nullptr.
TEST(Bundle, WithPathNeedsAFolder) {
    EXPECT_EQ(core::Bundle::bundleWithPath((kFixtures / "Missing.bundle").string()), nullptr);
    EXPECT_EQ(core::Bundle::bundleWithPath((kFixtures / "Outside.txt").string()), nullptr);
}

// Only the bundle root is searched for the type. The result is compared as an ordered vector, so
// its order, here alphabetical, is part of what is checked. A ".." directory gives nothing, as in
// lookups.
TEST(Bundle, ResourcesOfType) {
    auto bundle = sampleBundle();
    std::string root = (kFixtures / "Sample.bundle").string();
    EXPECT_EQ(
        bundle->pathsForResourcesOfType("strings"),
        (std::vector<std::string>{root + "/Broken.strings", root + "/Localizable.strings", root + "/Other.strings"}));
    EXPECT_TRUE(bundle->pathsForResourcesOfType("strings", "..").empty());
}

// The URL's path is the same string pathForResource would give. A missing resource gives an empty
// optional, not an empty URL.
TEST(Bundle, URLForResourceIsAFileURL) {
    auto bundle = sampleBundle();
    std::optional<core::URL> url = bundle->URLForResource("icon", "png", "images");
    ASSERT_TRUE(url);
    EXPECT_TRUE(url->isFileURL());
    EXPECT_EQ(url->path(), (kFixtures / "Sample.bundle/images/icon.png").string());
    EXPECT_FALSE(bundle->URLForResource("missing", "png"));
}

// An absent key reads as a nil Value rather than failing. The size check ties Sample.bundle's Info
// dictionary to exactly two keys.
TEST(Bundle, InfoDictionary) {
    auto bundle = sampleBundle();
    EXPECT_EQ(bundle->objectForInfoDictionaryKey("Environment"), core::Value("Integration"));
    EXPECT_TRUE(bundle->objectForInfoDictionaryKey("Missing").isNil());
    EXPECT_EQ(bundle->infoDictionary().size(), 2u);
}

// The main bundle is the build's resources/ folder (the project's resources/
// with the interface files gathered in), named to the tests by
// KESTREL_RESOURCES and otherwise found above the test executable.
TEST(Bundle, MainBundleIsTheResourcesFolder) {
    // mainBundle hands back the same instance on every call, as the third check shows.
    auto main = core::Bundle::mainBundle();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(fs::path(main->bundlePath()).filename(), "resources");
    EXPECT_EQ(main->objectForInfoDictionaryKey("CFBundleName"), core::Value("KestrelRadio"));
    EXPECT_EQ(core::Bundle::mainBundle(), main);
    // A key no table holds reads as itself.
    EXPECT_EQ(CORE_LOCALIZED("Pas de traduction pour ce texte"), "Pas de traduction pour ce texte");
}

// Two programs share the resources folder: the name a program gives itself
// wins over the Info dictionary's, and an empty one gives the latter back.
TEST(Bundle, ApplicationDisplayNameIsTheProgramsOwn) {
    // The display name is process-wide state. Setting "" at the end puts the Info dictionary's
    // name back for the tests that follow.
    EXPECT_EQ(core::Bundle::applicationDisplayName(), "Kestrel Radio");
    core::Bundle::setApplicationDisplayName("Kestrel Actualités");
    EXPECT_EQ(core::Bundle::applicationDisplayName(), "Kestrel Actualités");
    core::Bundle::setApplicationDisplayName("");
    EXPECT_EQ(core::Bundle::applicationDisplayName(), "Kestrel Radio");
}

// ---- localised strings -----------------------------------------------------

struct LocalizedCase {
    // defaultValue is returned for a missing key unless it is empty. table names the .strings
    // file, and an empty name means Localizable.
    const char* name;
    std::optional<std::string> language;  // $LANGUAGE
    std::optional<std::string> lang;      // $LANG
    const char* key;
    const char* defaultValue;
    const char* table;
    const char* expected;
};

class LocalizedStringTest : public testing::TestWithParam<LocalizedCase> {};

// Each case sets or unsets both variables, and environment restores them at the end of the case.
TEST_P(LocalizedStringTest, Looks) {
    const LocalizedCase& c = GetParam();
    ScopedEnvironment environment;
    environment.set("LANGUAGE", c.language);
    environment.set("LANG", c.lang);
    EXPECT_EQ(sampleBundle()->localizedString(c.key, c.defaultValue, c.table), c.expected);
}

// LANGUAGE "de:en:fr" is tried in order. de has no texts, so en wins over the French LANG. An
// unset, C or text-less language falls back to French. A missing key gives the default, or the key
// itself when the default is empty. A table name that is missing or climbs out of the bundle also
// gives the key back.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocalizedStringTest,
    testing::Values(
        LocalizedCase{"no_language_reads_french", std::nullopt, std::nullopt, "Greeting", "", "Localizable", "Bonjour"},
        LocalizedCase{"c_locale_reads_french", std::nullopt, "C.UTF-8", "Greeting", "", "Localizable", "Bonjour"},
        LocalizedCase{"lang_english", std::nullopt, "en_GB.UTF-8", "Greeting", "", "Localizable", "Hello"},
        LocalizedCase{"language_list_first_present", "de:en:fr", "fr_FR.UTF-8", "Greeting", "", "Localizable", "Hello"},
        LocalizedCase{"language_without_folder_reads_french", std::nullopt, "de_DE.UTF-8", "Greeting", "",
                      "Localizable", "Bonjour"},
        LocalizedCase{"key_only_at_root", std::nullopt, std::nullopt, "Root only", "", "Localizable", "Racine"},
        LocalizedCase{"missing_key_gives_default", std::nullopt, std::nullopt, "Nope", "Fallback", "Localizable",
                      "Fallback"},
        LocalizedCase{"missing_key_empty_default_gives_key", std::nullopt, std::nullopt, "Nope", "", "Localizable",
                      "Nope"},
        LocalizedCase{"other_table", std::nullopt, std::nullopt, "Greeting", "", "Other", "From the Other table"},
        LocalizedCase{"empty_table_name_is_localizable", std::nullopt, std::nullopt, "Greeting", "", "", "Bonjour"},
        LocalizedCase{"missing_table", std::nullopt, std::nullopt, "Greeting", "", "Absent", "Greeting"},
        LocalizedCase{"table_name_cannot_climb", std::nullopt, std::nullopt, "Greeting", "",
                      "../Sample.bundle/Localizable", "Greeting"}),
    [](const testing::TestParamInfo<LocalizedCase>& p) { return std::string(p.param.name); });

// ---- the texts' locale -----------------------------------------------------

struct LocaleCase {
    const char* name;
    std::optional<std::string> language;  // $LANGUAGE
    std::optional<std::string> lang;      // $LANG
    const char* expected;
};

class BundleLocaleTest : public testing::TestWithParam<LocaleCase> {};

// The locale follows the language the texts are read in, and takes the
// user's region only for that same language.
TEST_P(BundleLocaleTest, FollowsTheTextsLanguage) {
    const LocaleCase& c = GetParam();
    ScopedEnvironment environment;
    environment.set("LANGUAGE", c.language);
    environment.set("LANG", c.lang);
    EXPECT_EQ(core::localeIdentifierForBundle(*sampleBundle()), c.expected);
}

// fr_BE keeps its region because the texts are read in French. With "de:en" and fr_CA the texts
// are English, so the French region is dropped and the result is bare "en".
INSTANTIATE_TEST_SUITE_P(
    Cases, BundleLocaleTest,
    testing::Values(LocaleCase{"no_language_is_french", std::nullopt, std::nullopt, "fr"},
                    LocaleCase{"c_locale_is_french", std::nullopt, "C.UTF-8", "fr"},
                    LocaleCase{"french_region_kept", std::nullopt, "fr_BE.UTF-8", "fr_BE"},
                    LocaleCase{"english_texts_english_dates", std::nullopt, "en_GB.UTF-8", "en_GB"},
                    LocaleCase{"language_without_texts_is_french", std::nullopt, "de_DE.UTF-8", "fr"},
                    LocaleCase{"region_of_another_language_ignored", "de:en", "fr_CA.UTF-8", "en"}),
    [](const testing::TestParamInfo<LocaleCase>& p) { return std::string(p.param.name); });

// The application has French texts only: its dates are French whatever
// LANG says.
TEST(Bundle, MainBundleLocaleIsFrenchUnderAnEnglishLang) {
    // With LANGUAGE unset, an English LANG still gives "fr", so currentLocaleIdentifier follows
    // the main bundle's texts and not LANG alone.
    ScopedEnvironment environment;
    environment.set("LANGUAGE", std::nullopt);
    environment.set("LANG", "en_US.UTF-8");
    EXPECT_EQ(core::currentLocaleIdentifier(), "fr");
}

// A malformed table serves what it held before the fault and says so once,
// even when many threads read it at the same moment.
TEST(Bundle, MalformedTableLogsOnceAndKeepsEarlierEntries) {
    // LogCapture collects the log lines written while it lives.
    testsupport::LogCapture log;
    auto bundle = sampleBundle();
    std::vector<std::thread> threads;
    std::vector<std::string> before(8), after(8);
    // Eight threads read the Broken table at once, so its first load can happen on several threads
    // together. The test expects one log line all the same.
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&, i] {
            // "before" sits ahead of the fault and reads "read". "after" sits past it, so it is
            // missing and the key itself comes back.
            before[i] = bundle->localizedString("before", "", "Broken");
            after[i] = bundle->localizedString("after", "", "Broken");
        });
    }
    for (std::thread& t : threads) t.join();
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(before[i], "read");
        EXPECT_EQ(after[i], "after");
    }
    std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Broken.strings"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("line 3"), std::string::npos) << lines[0];
}

}  // namespace
