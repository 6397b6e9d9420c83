// The radio on the desktop: its entry, its icon in every size and its
// AppStream metadata, as the build puts them under <build>/share (the entry
// runs the program of the build) and as `cmake --install` of the component
// "kestrel-radio" alone puts them under the prefix it is given (here the
// test's home): a whole application, its entry running the installed
// program, which GIO accepts. The entry's name is the one the media controls
// give as DesktopEntry and the window has as its class.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "radio/app/KestrelRadioAppDelegate.h"
#include "tests/support/DesktopApplicationCheck.h"
#include "tests/support/TemporaryHome.h"

namespace {

namespace fs = std::filesystem;

const testsupport::DesktopApplication kRadio{.name = KestrelRadioAppDelegate::ApplicationName,
                                             .componentId = "diz.tenvora.kestrelradio",
                                             .displayName = KestrelRadioAppDelegate::DisplayName};

class KRDesktopEntryTest : public testing::Test {
protected:
    void SetUp() override {
        if (auto missing = testsupport::missingDesktopTools(); !missing.empty()) GTEST_SKIP() << missing;
    }
};

TEST_F(KRDesktopEntryTest, TheBuildPutsTheApplicationInItsShareFolderRunningItsProgram) {
    fs::path program = fs::path(KESTREL_BINARY_DIR) / "radio/app/kestrel-radio";
    EXPECT_EQ(testsupport::desktopApplicationProblems(kRadio, KESTREL_BINARY_DIR "/share", program.string()),
              std::vector<std::string>{});
}

// Under a plain prefix and under one whose path holds a space and the
// characters the entry's Exec reserves: the entry still runs that program.
TEST_F(KRDesktopEntryTest, ItsInstallComponentHoldsTheWholeApplication) {
    for (const char* folder : {"prefix", "mon préfixe $HOME `x` \"y\""}) {
        SCOPED_TRACE(folder);
        fs::path prefix = fs::path(testsupport::TemporaryHome::path()) / folder;
        std::string errors;
        ASSERT_TRUE(testsupport::installComponent(KESTREL_CMAKE_COMMAND, KESTREL_BINARY_DIR, kRadio.name,
                                                  prefix.string(), &errors))
            << errors;
        fs::path program = prefix / "libexec/kestrel-radio/kestrel-radio";
        EXPECT_EQ(testsupport::desktopApplicationProblems(kRadio, (prefix / "share").string(), program.string()),
                  std::vector<std::string>{});
        EXPECT_TRUE(fs::is_directory(prefix / "libexec/kestrel-radio/resources")) << "the program's bundle";
        // Nothing of another application.
        EXPECT_FALSE(fs::exists(prefix / "libexec/kestrel-news"));
    }
}

}  // namespace
