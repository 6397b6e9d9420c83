// The application's directories follow the XDG variables of the moment.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/files/Paths.h"
#include "platform/core/files/SingleInstance.h"
#include "platform/core/files/UserDefaults.h"
#include "tests/platform/core/ScopedEnvironment.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TemporaryHome.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TemporaryHome;

struct PathsCase {
    const char* name;
    const char* variable;
    std::optional<std::string> value;  // relative to the scratch home; nullopt unsets
    // Each directory function takes a bool that asks it to create the folder. With false it only
    // returns the path.
    std::string (*directory)(bool);
    const char* expected;  // relative to the scratch home
};

class PathsTest : public testing::TestWithParam<PathsCase> {};

// A value starting with "/" is joined onto the scratch home. Any other value, including
// "relative/config" and "", is set as it stands, so the relative and empty cases reach the
// fallback.
TEST_P(PathsTest, FollowsTheEnvironment) {
    const PathsCase& c = GetParam();
    const std::string& home = TemporaryHome::path();
    std::optional<std::string> value;
    if (c.value) value = c.value->starts_with("/") ? home + *c.value : *c.value;
    ScopedEnvironment environment;
    environment.set(c.variable, value);

    std::string expected = home + c.expected;
    // The first call must not create the folder. The second creates it, owner-only with mode 0700,
    // and returns the same path.
    EXPECT_EQ(c.directory(false), expected);
    EXPECT_FALSE(fs::exists(expected));
    EXPECT_EQ(c.directory(true), expected);
    struct stat st {};
    ASSERT_EQ(::stat(expected.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// A trailing slash doesn't double the separator. An unset, empty or relative variable falls back
// under the home: .config, .cache or .local/share.
INSTANTIATE_TEST_SUITE_P(Cases, PathsTest,
                         testing::Values(PathsCase{"config", "XDG_CONFIG_HOME", "/xdg-config",
                                                   core::Paths::configDirectory, "/xdg-config/kestrel-tests"},
                                         PathsCase{"config_trailing_slash", "XDG_CONFIG_HOME", "/xdg-config/",
                                                   core::Paths::configDirectory, "/xdg-config/kestrel-tests"},
                                         PathsCase{"config_fallback", "XDG_CONFIG_HOME", std::nullopt,
                                                   core::Paths::configDirectory, "/.config/kestrel-tests"},
                                         PathsCase{"config_relative_ignored", "XDG_CONFIG_HOME", "relative/config",
                                                   core::Paths::configDirectory, "/.config/kestrel-tests"},
                                         PathsCase{"caches", "XDG_CACHE_HOME", "/xdg-cache",
                                                   core::Paths::cachesDirectory, "/xdg-cache/kestrel-tests"},
                                         PathsCase{"caches_fallback", "XDG_CACHE_HOME", "",
                                                   core::Paths::cachesDirectory, "/.cache/kestrel-tests"},
                                         PathsCase{"data", "XDG_DATA_HOME", "/xdg-data", core::Paths::dataDirectory,
                                                   "/xdg-data/kestrel-tests"},
                                         PathsCase{"data_fallback", "XDG_DATA_HOME", std::nullopt,
                                                   core::Paths::dataDirectory, "/.local/share/kestrel-tests"}),
                         [](const testing::TestParamInfo<PathsCase>& p) { return std::string(p.param.name); });

// Each folder, the user defaults' file and the single-instance lock are
// named after the program (the test programs name themselves
// "kestrel-tests"); a name that is no plain file-name part is refused and
// changes nothing.
TEST(Paths, TheFoldersAreNamedAfterTheProgram) {
    EXPECT_EQ(core::Paths::applicationFolderName(), "kestrel-tests");
    // runtimeDirectory joins the loop here, although the environment cases above don't cover it.
    for (auto directory : {core::Paths::configDirectory, core::Paths::cachesDirectory, core::Paths::dataDirectory,
                           core::Paths::runtimeDirectory}) {
        std::string path = directory(true);
        EXPECT_TRUE(path.ends_with("/kestrel-tests")) << path;
        EXPECT_TRUE(fs::is_directory(path)) << path;
    }
    EXPECT_EQ(core::UserDefaults::standardUserDefaults()->filePath(),
              core::Paths::configDirectory(false) + "/" + std::string(core::UserDefaults::FileName));
    // Each refused name returns false and leaves the name already set in place.
    for (const char* refused : {"", ".", "..", "a/b"}) {
        EXPECT_FALSE(core::Paths::setApplicationFolderName(refused)) << refused;
        EXPECT_EQ(core::Paths::applicationFolderName(), "kestrel-tests");
    }
}

// Two applications in one home: a copy of the test program named as
// another application (KESTREL_TEST_APPLICATION, read by the test main)
// keeps its folders, user defaults and lock in folders named after it, and
// makes nothing of this program's.
TEST(PathsDeathTest, AnotherApplicationInTheSameHomeHasFoldersOfItsOwn) {
    constexpr const char* kVariables[] = {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"};
    // The copy runs in a home of its own: it points its folders at this
    // test's, which these variables hand it.
    ScopedEnvironment environment;
    environment.set("KESTREL_TEST_APPLICATION", "kestrel-news");
    for (const char* variable : kVariables) environment.set(std::string("PARENT_") + variable, std::getenv(variable));
    // Read without creating, so the final check can show the copy never made this program's config
    // folder.
    std::string ownConfig = core::Paths::configDirectory(false);
    // The block runs in a child process that puts its XDG variables back from the PARENT_ copies.
    // It folds every check into one flag, prints "yes" or "no" on stderr and leaves with _exit(0).
    // A failed check shows up as a message that doesn't match.
    EXPECT_EXIT(
        {
            for (const char* variable : kVariables)
                ::setenv(variable, std::getenv((std::string("PARENT_") + variable).c_str()), 1);
            bool named = core::Paths::applicationFolderName() == "kestrel-news";
            for (auto directory : {core::Paths::configDirectory, core::Paths::cachesDirectory,
                                   core::Paths::dataDirectory, core::Paths::runtimeDirectory})
                named = named && directory(true).ends_with("/kestrel-news");
            named = named && core::UserDefaults::standardUserDefaults()->filePath() ==
                                 core::Paths::configDirectory(false) + "/" + std::string(core::UserDefaults::FileName);
            core::SingleInstance news;
            named = named && news.acquire({}, nullptr) == core::SingleInstance::Role::Primary &&
                    fs::exists(core::Paths::runtimeDirectory(false) + "/kestrel-news.lock");
            std::fprintf(stderr, "named after it: %s\n", named ? "yes" : "no");
            std::fflush(stderr);
            ::_exit(0);
        },
        testing::ExitedWithCode(0), "named after it: yes");
    // Back in the parent, the copy's folders must exist under this test's own XDG folders.
    for (const char* variable : kVariables)
        EXPECT_TRUE(fs::is_directory(std::string(std::getenv(variable)) + "/kestrel-news")) << variable;
    EXPECT_FALSE(fs::exists(ownConfig)) << "nothing of this program's was made";
}

// A program names itself before anything reads its folders: reading them
// unnamed, or naming it once they were read, stops it with a message that
// says so (what was opened would stay under the old name, or under none).
TEST(PathsDeathTest, AReadUnnamedAndANamingAfterAReadAreAssertions) {
    // The child first reads a folder under the name kestrel-tests, then tries to rename. The
    // message must name both the new and the old name. The rename happens only in the child, so
    // this process keeps its name.
    EXPECT_DEATH(
        {
            core::Paths::cachesDirectory(false);
            core::Paths::setApplicationFolderName("kestrel-news");
        },
        "named \"kestrel-news\" after its folders were read under the name \"kestrel-tests\"");
    ScopedEnvironment environment;
    environment.set("KESTREL_TEST_APPLICATION", "");
    // With KESTREL_TEST_APPLICATION set to empty, reading a folder must stop with the unnamed
    // message.
    EXPECT_DEATH(core::Paths::cachesDirectory(false), "reads its folders unnamed");
}

// A regular file stands where the cache folder should be made, so creation fails. The function
// returns "" and logs exactly one line.
TEST(Paths, UncreatableDirectoryIsEmptyAndLogged) {
    std::string blocker = TemporaryHome::path() + "/file";
    std::ofstream(blocker) << "a file where a folder should be";
    ScopedEnvironment environment;
    environment.set("XDG_CACHE_HOME", blocker);
    testsupport::LogCapture log;
    EXPECT_EQ(core::Paths::cachesDirectory(), "");
    EXPECT_EQ(log.lines().size(), 1u);
}

}  // namespace

namespace {

// The second, longer write must replace the first one whole. The file must end up with mode 0600
// whatever the umask allows.
TEST(PathsWriteFileAtomically, ReplacesTheFileWholeWithMode0600AndLeavesNothingOnFailure) {
    std::string folder = testsupport::TemporaryHome::path() + "/atomic";
    ASSERT_TRUE(core::Paths::createDirectories(folder));
    std::string file = folder + "/settings.json";
    ASSERT_TRUE(core::Paths::writeFileAtomically(file, "first"));
    ASSERT_TRUE(core::Paths::writeFileAtomically(file, "second, longer"));
    EXPECT_EQ(core::Paths::readFile(file), "second, longer");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // errno is cleared so that ENOENT can only come from this call, which fails because its folder
    // doesn't exist. The folder must then hold settings.json alone, so no temporary file is left.
    errno = 0;
    EXPECT_FALSE(core::Paths::writeFileAtomically(folder + "/missing/settings.json", "x"));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1)
        << "no temporary file is left behind";
}

TEST(PathsReadFile, ReadsTheWholeFileOrSaysWhyNot) {
    std::string folder = testsupport::TemporaryHome::path() + "/read";
    ASSERT_TRUE(core::Paths::createDirectories(folder));
    // Longer than one read, with bytes that end a C string.
    std::string bytes(40000, '\0');
    // Byte i is i*7 taken to 8 bits. Since 7 is odd, it is zero exactly when i is a multiple of
    // 256: 0, 256, 512 and so on. The data thus holds many NULs, and a read that stopped at one,
    // or after a single read call, would come back short.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    ASSERT_TRUE(core::Paths::writeFileAtomically(folder + "/bytes", bytes));
    EXPECT_EQ(core::Paths::readFile(folder + "/bytes"), bytes);
    ASSERT_TRUE(core::Paths::writeFileAtomically(folder + "/empty", ""));
    EXPECT_EQ(core::Paths::readFile(folder + "/empty"), "");

    // An empty file reads as "", not nullopt. Only a failure gives nullopt, with errno ENOENT for
    // a missing file and EISDIR for a folder.
    errno = 0;
    EXPECT_EQ(core::Paths::readFile(folder + "/missing"), std::nullopt);
    EXPECT_EQ(errno, ENOENT);
    errno = 0;
    EXPECT_EQ(core::Paths::readFile(folder), std::nullopt);
    EXPECT_EQ(errno, EISDIR);
}

}  // namespace
