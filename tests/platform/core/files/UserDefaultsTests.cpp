// User defaults: every kind of value survives a trip through the real file,
// a damaged file costs nothing but its contents, and writing is atomic.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "platform/core/files/Paths.h"
#include "platform/core/files/UserDefaults.h"
#include "tests/platform/core/ScopedEnvironment.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TemporaryHome.h"

namespace {

namespace fs = std::filesystem;
using testsupport::LogCapture;
using testsupport::TemporaryHome;

// A missing or unreadable file reads as an empty string, so a failing expectation that prints it
// still prints something.
std::string readFile(const fs::path& path) { return core::Paths::readFile(path.string()).value_or(""); }

// Creates the parent folders first, so a test can plant a file before any UserDefaults has made
// the folder.
void writeFile(const fs::path& path, const std::string& contents) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << contents;
}

// Sorted, so a comparison with an expected listing does not depend on the order the directory
// hands its entries back in.
std::vector<std::string> directoryListing(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Each test runs in its own temporary home (tests/support/TemporaryHome.h).
class UserDefaultsTest : public testing::Test {
protected:
    // Built from XDG_CONFIG_HOME when gtest constructs the fixture for each test, so it points
    // into that test's own home; the test of the standard instance checks that it is the very path
    // the standard defaults use.
    std::string file_ = std::string(std::getenv("XDG_CONFIG_HOME")) + "/kestrel-tests/defaults.json";

    // The standard instance is shared; resetting it before and after each test keeps one bound to
    // an earlier test's home from being handed to the next.
    void SetUp() override { core::UserDefaults::resetStandardUserDefaults(); }
    void TearDown() override { core::UserDefaults::resetStandardUserDefaults(); }
};

// ---- round trip of every kind of value --------------------------------------

struct RoundTripCase {
    // Used only to name the instantiated test.
    const char* name;
    core::Value value;
};

class UserDefaultsRoundTripTest : public UserDefaultsTest, public testing::WithParamInterface<RoundTripCase> {};

// The writer is destroyed before the reader is built, so the value can only reach the reader
// through the file.
TEST_P(UserDefaultsRoundTripTest, ReadsBackWhatWasWritten) {
    const core::Value& value = GetParam().value;
    {
        core::UserDefaults writer(file_);
        ASSERT_TRUE(writer.setObject(value, "key"));
        ASSERT_TRUE(writer.synchronize());
    }
    core::UserDefaults reader(file_);
    core::Value read = reader.objectForKey("key");
    // The type is checked apart from equality, so an integer coming back as a double, or a
    // tagged-looking dictionary coming back as a date or data, fails here even if the two values
    // compare equal.
    EXPECT_EQ(read.type(), value.type()) << read.description();
    EXPECT_EQ(read, value) << read.description() << " in " << readFile(file_);
}

// Every byte value from 0 to 255 once, including bytes that are not text, so the data must survive
// being stored in a text file.
core::Data allBytes() {
    core::Data bytes;
    for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<std::uint8_t>(i));
    return bytes;
}

// The lambda names each instance after its name field, so failures read as
// Kinds/UserDefaultsRoundTripTest.ReadsBackWhatWasWritten/date_before_1970 and the like.
INSTANTIATE_TEST_SUITE_P(
    Kinds, UserDefaultsRoundTripTest,
    testing::Values(
        RoundTripCase{"string", core::Value("dernière radio \"écoutée\"\n")},
        RoundTripCase{"empty_string", core::Value("")}, RoundTripCase{"integer", core::Value(12)},
        RoundTripCase{"largest_integer", core::Value(std::numeric_limits<std::int64_t>::max())},
        RoundTripCase{"negative_integer", core::Value(-7)}, RoundTripCase{"double", core::Value(0.1)},
        RoundTripCase{"true", core::Value(true)}, RoundTripCase{"false", core::Value(false)},
        RoundTripCase{"null", core::Value::null()}, RoundTripCase{"date", core::Value(core::Date{1700000000.25})},
        RoundTripCase{"date_before_1970", core::Value(core::Date{-86400.5})},
        RoundTripCase{"data", core::Value(allBytes())}, RoundTripCase{"empty_data", core::Value(core::Data{})},
        RoundTripCase{"array_of_kinds",
                      core::Value(core::Array{core::Value(1), core::Value("a"), core::Value(core::Date{5}),
                                              core::Value(core::Data{1, 2})})},
        RoundTripCase{"nested_dictionary",
                      core::Value(core::Dictionary{
                          {core::Value("42"),
                           core::Value(core::Dictionary{{core::Value("expires"), core::Value(core::Date{1800000000})},
                                                        {core::Value("bytes"), core::Value(core::Data{0, 255})}})}})},
        // Dictionaries of the user's that look like the file's own tags stay dictionaries.
        RoundTripCase{"dictionary_like_a_date_tag",
                      core::Value(core::Dictionary{{core::Value("$date"), core::Value(5)}})},
        RoundTripCase{"dictionary_like_a_data_tag",
                      core::Value(core::Dictionary{{core::Value("$data"), core::Value("AAEC")}})},
        RoundTripCase{
            "dictionary_like_a_dictionary_tag",
            core::Value(core::Dictionary{
                {core::Value("$dictionary"), core::Value(core::Dictionary{{core::Value("$date"), core::Value(1)}})}})}),
    [](const testing::TestParamInfo<RoundTripCase>& p) { return std::string(p.param.name); });

TEST_F(UserDefaultsTest, TypedAccessors) {
    core::UserDefaults defaults(file_);
    defaults.setInteger(12, "integer");
    defaults.setDouble(2.5, "double");
    defaults.setBool(true, "bool");
    defaults.setObject(core::Value("34"), "numeric string");
    defaults.setObject(core::Value(core::Date{100}), "date");
    defaults.setObject(core::Value(core::Array{core::Value(1)}), "array");

    EXPECT_EQ(defaults.integerForKey("integer"), 12);
    EXPECT_EQ(defaults.doubleForKey("double"), 2.5);
    // The double 2.5 stored under "double" comes back as 2 through the integer accessor.
    EXPECT_EQ(defaults.integerForKey("double"), 2);
    EXPECT_TRUE(defaults.boolForKey("bool"));
    // Conversions go both ways between kinds: the string "34" reads as the integer 34 and the
    // integer 12 as the string "12".
    EXPECT_EQ(defaults.integerForKey("numeric string"), 34);
    EXPECT_EQ(defaults.stringForKey("integer"), "12");
    EXPECT_EQ(defaults.dateForKey("date"), core::Date{100});
    EXPECT_EQ(defaults.arrayForKey("array")->size(), 1u);

    // Absent keys and keys of another kind.
    EXPECT_EQ(defaults.integerForKey("absent"), 0);
    EXPECT_FALSE(defaults.boolForKey("absent"));
    EXPECT_EQ(defaults.stringForKey("absent"), std::nullopt);
    // A kind with no conversion gives nullopt from the optional accessors and 0 or false from the
    // scalar ones, as an absent key does.
    EXPECT_EQ(defaults.stringForKey("array"), std::nullopt);
    EXPECT_EQ(defaults.integerForKey("array"), 0);
    EXPECT_EQ(defaults.dictionaryForKey("array"), std::nullopt);
    EXPECT_EQ(defaults.dateForKey("integer"), std::nullopt);
    EXPECT_TRUE(defaults.objectForKey("absent").isNil());
}

TEST_F(UserDefaultsTest, RemovalReachesTheFile) {
    {
        core::UserDefaults defaults(file_);
        defaults.setInteger(1, "removed");
        defaults.setInteger(2, "set to nil");
        defaults.setInteger(3, "kept");
        ASSERT_TRUE(defaults.synchronize());
        defaults.removeObjectForKey("removed");
        // Setting an empty Value is checked to behave like removeObjectForKey: after the second
        // synchronize only "kept" is left in the file.
        defaults.setObject(core::Value(), "set to nil");
        ASSERT_TRUE(defaults.synchronize());
    }
    core::UserDefaults reader(file_);
    EXPECT_EQ(reader.dictionaryRepresentation(), (core::Dictionary{{core::Value("kept"), core::Value(3)}}));
}

// A value the file cannot hold would make the whole file unreadable on the
// next start, losing every other setting with it.
TEST_F(UserDefaultsTest, RefusesWhatTheFileCannotHold) {
    LogCapture log;
    core::UserDefaults defaults(file_);
    defaults.setInteger(7, "kept");
    const core::Value refused[] = {
        core::Value(std::nan("")),
        core::Value(std::numeric_limits<double>::infinity()),
        core::Value(std::string("\xC3(")),  // broken UTF-8
        core::Value(core::Set{core::Value(1)}),
        core::Value(core::Array{core::Value(1), core::Value(std::nan(""))}),
        core::Value(core::Dictionary{{core::Value(1), core::Value("integer key")}}),
    };
    for (const core::Value& value : refused) {
        EXPECT_FALSE(defaults.setObject(value, "kept")) << value.typeName();
        EXPECT_EQ(defaults.integerForKey("kept"), 7);
    }
    // One log line per refused value, six in all; a refusal leaves "kept" at 7 both in memory and,
    // after synchronize, in the file.
    EXPECT_EQ(log.lines().size(), std::size(refused));
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_EQ(core::UserDefaults(file_).integerForKey("kept"), 7);
}

// ---- damaged files ------------------------------------------------------------

class UserDefaultsCorruptFileTest : public UserDefaultsTest, public testing::WithParamInterface<const char*> {};

// Each damaged file costs one log line at load and none at the next save, which overwrites it.
TEST_P(UserDefaultsCorruptFileTest, StartsEmptyWithOneLogLine) {
    writeFile(file_, GetParam());
    LogCapture log;
    core::UserDefaults defaults(file_);
    EXPECT_TRUE(defaults.dictionaryRepresentation().empty());
    EXPECT_EQ(log.lines().size(), 1u);

    // The next save replaces the damaged file with a sound one.
    defaults.setBool(true, "flag");
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_TRUE(core::UserDefaults(file_).boolForKey("flag"));
    EXPECT_EQ(log.lines().size(), 1u);
}

// Damaged contents: JSON cut off midway, an empty file, a top level that is an array or a string
// rather than an object, bytes that are not JSON, and a sound object followed by extra text.
INSTANTIATE_TEST_SUITE_P(Contents, UserDefaultsCorruptFileTest,
                         testing::Values("{\"truncated\": ", "", "[1, 2]", "\"a string\"", "\xFF\xFE\x00garbage",
                                         "{\"a\": 1} trailing"));

TEST_F(UserDefaultsTest, UnreadableFileStartsEmptyAndFailsToSave) {
    // A folder in place of the file makes both reading and writing fail at that path.
    fs::create_directories(file_);  // a folder where the file should be
    LogCapture log;
    core::UserDefaults defaults(file_);
    EXPECT_TRUE(defaults.dictionaryRepresentation().empty());
    EXPECT_EQ(log.lines().size(), 1u);

    defaults.setInteger(1, "a");
    // The failed save keeps the change pending and adds a second log line; the listing shows that
    // nothing else, such as a leftover temporary file, was left beside the folder.
    EXPECT_FALSE(defaults.synchronize());
    EXPECT_TRUE(defaults.hasUnsavedChanges());
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(directoryListing(fs::path(file_).parent_path()), std::vector<std::string>{"defaults.json"});
}

// ---- writing ----------------------------------------------------------------------

TEST_F(UserDefaultsTest, WriteReplacesTheFileAndLeavesNoTemporaryFile) {
    core::UserDefaults defaults(file_);
    // A 100000-character value is written first and then replaced by "short", so the smaller
    // second file must fully replace the first one rather than leave the old tail behind.
    defaults.setObject(core::Value(std::string(100000, 'x')), "long");
    ASSERT_TRUE(defaults.synchronize());
    defaults.setObject(core::Value("short"), "long");
    ASSERT_TRUE(defaults.synchronize());

    fs::path dir = fs::path(file_).parent_path();
    EXPECT_EQ(directoryListing(dir), std::vector<std::string>{"defaults.json"});
    EXPECT_EQ(core::UserDefaults(file_).stringForKey("long"), "short");
    struct stat st {};
    ASSERT_EQ(::stat(file_.c_str(), &st), 0);
    // The saved file is readable and writable by its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Nothing changed: nothing written (the file is not touched again).
    fs::remove(file_);
    // With no change since the last save, synchronize reports success without recreating the
    // deleted file.
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_FALSE(fs::exists(file_));
}

// Four threads each set 200 distinct keys and save at i = 0, 50, 100 and 150; all 800 keys, up to
// the last one of the last thread, "k3.199", must reach the file.
TEST_F(UserDefaultsTest, ConcurrentWritersLoseNothing) {
    core::UserDefaults defaults(file_);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&defaults, t] {
            for (int i = 0; i < 200; ++i) {
                defaults.setInteger(i, "k" + std::to_string(t) + "." + std::to_string(i));
                if (i % 50 == 0) defaults.synchronize();
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    ASSERT_TRUE(defaults.synchronize());
    core::UserDefaults reader(file_);
    EXPECT_EQ(reader.dictionaryRepresentation().size(), 800u);
    EXPECT_EQ(reader.integerForKey("k3.199"), 199);
}

// ---- the standard instance ----------------------------------------------------------

TEST_F(UserDefaultsTest, StandardDefaultsLiveInTheConfigFolder) {
    auto defaults = core::UserDefaults::standardUserDefaults();
    EXPECT_EQ(defaults->filePath(), file_);
    // Repeated calls hand back the same shared instance while XDG_CONFIG_HOME is unchanged.
    EXPECT_EQ(core::UserDefaults::standardUserDefaults(), defaults);
    defaults->setInteger(5, "diz.tenvora.kLastPickedRadioKey");
    ASSERT_TRUE(defaults->synchronize());
    EXPECT_EQ(core::UserDefaults(file_).integerForKey("diz.tenvora.kLastPickedRadioKey"), 5);

    // Another home, other defaults.
    ScopedEnvironment environment;
    // The standard instance follows XDG_CONFIG_HOME: pointing it elsewhere gives a new instance
    // whose file is under the new folder and holds none of the earlier keys.
    environment.set("XDG_CONFIG_HOME", TemporaryHome::path() + "/other-config");
    auto fresh = core::UserDefaults::standardUserDefaults();
    EXPECT_NE(fresh, defaults);
    EXPECT_EQ(fresh->filePath(), TemporaryHome::path() + "/other-config/kestrel-tests/defaults.json");
    EXPECT_EQ(fresh->integerForKey("diz.tenvora.kLastPickedRadioKey"), 0);
}

TEST_F(UserDefaultsTest, UnsavedChangesAreWrittenAtExit) {
    // The child process of a death test may run in a home of its own; this
    // variable, inherited from the parent, tells it where the parent looks.
    static constexpr const char* kParentConfig = "KESTREL_TEST_PARENT_CONFIG_HOME";
    ScopedEnvironment environment;
    // Set only when absent: a death-test child inherits the parent's value and must keep it rather
    // than replace it with its own home.
    if (!std::getenv(kParentConfig)) environment.set(kParentConfig, std::string(std::getenv("XDG_CONFIG_HOME")));
    std::string parentConfig = std::getenv(kParentConfig);
    // The child never calls synchronize; it only sets a value and calls std::exit, so the value
    // reaches the file only if it is saved during exit.
    EXPECT_EXIT(
        {
            ::setenv("XDG_CONFIG_HOME", parentConfig.c_str(), 1);
            core::UserDefaults::standardUserDefaults()->setObject(core::Value("at exit"), "pending");
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    // Read in the parent, from the folder the child was pointed at.
    EXPECT_EQ(core::UserDefaults(parentConfig + "/kestrel-tests/defaults.json").stringForKey("pending"), "at exit");
}

}  // namespace
