// The news application on the desktop: its entry, its icon in every size
// and its AppStream metadata, as the build puts them under <build>/share
// (the entry runs the program of the build) and as `cmake --install` of the
// component "kestrel-news" alone puts them under the prefix it is given
// (here the test's home): a whole application, its entry running the
// installed program, whose name is the window's class.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/DesktopApplicationCheck.h"
#include "tests/support/TemporaryHome.h"

namespace {

namespace fs = std::filesystem;

const testsupport::DesktopApplication kNews{
    .name = "kestrel-news", .componentId = "diz.tenvora.kestrelnews", .displayName = "Kestrel Actualités"};

class BCDesktopEntryTest : public testing::Test {
protected:
    void SetUp() override {
        if (auto missing = testsupport::missingDesktopTools(); !missing.empty()) GTEST_SKIP() << missing;
    }
};

TEST_F(BCDesktopEntryTest, TheBuildPutsTheApplicationInItsShareFolderRunningItsProgram) {
    EXPECT_EQ(testsupport::desktopApplicationProblems(kNews, KESTREL_BINARY_DIR "/share", KESTREL_NEWS_PROGRAM),
              std::vector<std::string>{});
}

// Under a plain prefix and under one whose path holds a space and the
// characters the entry's Exec reserves: the entry still runs that program.
TEST_F(BCDesktopEntryTest, ItsInstallComponentHoldsTheWholeApplication) {
    for (const char* folder : {"prefix", "mon préfixe $HOME `x` \"y\""}) {
        SCOPED_TRACE(folder);
        fs::path prefix = fs::path(testsupport::TemporaryHome::path()) / folder;
        std::string errors;
        ASSERT_TRUE(testsupport::installComponent(KESTREL_CMAKE_COMMAND, KESTREL_BINARY_DIR, kNews.name,
                                                  prefix.string(), &errors))
            << errors;
        fs::path program = prefix / "libexec/kestrel-news/kestrel-news";
        EXPECT_EQ(testsupport::desktopApplicationProblems(kNews, (prefix / "share").string(), program.string()),
                  std::vector<std::string>{});
        EXPECT_TRUE(fs::is_directory(prefix / "libexec/kestrel-news/resources")) << "the program's bundle";
        // Nothing of another application.
        EXPECT_FALSE(fs::exists(prefix / "libexec/kestrel-radio"));
    }
}

}  // namespace
