#pragma once
// The checks of an application's files on the desktop, as a desktop and a
// software centre read them: its entry (desktop-file-validate passes, GIO
// accepts it, its Exec splits into the program given, whatever the path
// holds), its icon (the SVG and the PNG sizes of the icon theme) and its
// AppStream metadata (appstreamcli validate passes, fetching what it names;
// its launchable is the entry; each binary it provides is in the prefix's
// bin; its newest release is the version of the program's own main bundle,
// which names the application), under a share
// folder: the build's (<build>/share) or an installed prefix's
// (installComponent).
//
//   if (auto missing = testsupport::missingDesktopTools(); !missing.empty()) GTEST_SKIP() << missing;
//   ASSERT_TRUE(testsupport::installComponent(KESTREL_CMAKE_COMMAND, KESTREL_BINARY_DIR, "kestrel-radio", prefix, &errors));
//   EXPECT_EQ(testsupport::desktopApplicationProblems(app, prefix + "/share", prefix + "/libexec/kestrel-radio/kestrel-radio"),
//             std::vector<std::string>{});

#include <string>
#include <vector>

namespace testsupport {

struct DesktopApplication {
    // The program's, the entry's, the icon's and the install component's name.
    std::string name;
    // The AppStream component's identifier (its metainfo file's name).
    std::string componentId;
    // The name a person reads (the entry's Name and the metainfo's name).
    std::string displayName;
};

// The sizes of the icon theme every application's icon comes in.
inline const std::vector<int> kDesktopIconSizes{48, 64, 128, 256};

// Why the files cannot be checked: the validators that are not installed
// (scripts/install-deps.sh installs them), or "" when both are.
std::string missingDesktopTools();

// Installs one component of the build at `buildDir` under `prefix` (cmake
// --install --component); false, with cmake's words in `errors`, when it failed.
bool installComponent(const std::string& cmake, const std::string& buildDir, const std::string& component,
                      const std::string& prefix, std::string* errors);

// Every fault of the application's files under `share`, one line each, the
// entry running `program`; none when all is right.
std::vector<std::string> desktopApplicationProblems(const DesktopApplication& application, const std::string& share,
                                                    const std::string& program);

}  // namespace testsupport
