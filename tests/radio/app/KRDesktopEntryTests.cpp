// The desktop entry and the icon: the build puts them under <build>/share
// (the entry runs the program of the build), and `cmake --install` of the
// component "desktop" puts them under the prefix it is given (here the
// test's home), the entry then running the installed program. The entry's
// name is the one the media controls give as DesktopEntry.
#include <gtest/gtest.h>
#include <glib.h>

#include <filesystem>
#include <string>

#include "radio/app/KestrelRadioAppDelegate.h"
#include "tests/support/TemporaryHome.h"

namespace {

namespace fs = std::filesystem;

// The entry's values of the keys a desktop reads; `exec` empty when the file cannot be read.
struct Entry {
    std::string name, icon, exec, categories, type;
};

Entry readEntry(const fs::path& path) {
    Entry entry;
    GKeyFile* file = g_key_file_new();
    if (g_key_file_load_from_file(file, path.c_str(), G_KEY_FILE_NONE, nullptr)) {
        auto value = [&](const char* key) {
            gchar* text = g_key_file_get_string(file, G_KEY_FILE_DESKTOP_GROUP, key, nullptr);
            std::string result = text ? text : "";
            g_free(text);
            return result;
        };
        entry = {value("Name"), value("Icon"), value("Exec"), value("Categories"), value("Type")};
    }
    g_key_file_free(file);
    return entry;
}

void expectEntry(const fs::path& share, const fs::path& program) {
    std::string name = std::string(KestrelRadioAppDelegate::ApplicationName);
    Entry entry = readEntry(share / "applications" / (name + ".desktop"));
    EXPECT_EQ(entry.type, "Application");
    EXPECT_EQ(entry.name, "Kestrel Radio");
    EXPECT_EQ(entry.icon, name);
    EXPECT_EQ(entry.categories, "AudioVideo;Audio;Player;");
    EXPECT_EQ(entry.exec, program.string());
    EXPECT_TRUE(fs::is_regular_file(share / "icons/hicolor/128x128/apps" / (name + ".png")));
}

TEST(KRDesktopEntryTest, TheBuildPutsTheEntryAndTheIconInPlaceRunningItsProgram) {
    fs::path program = fs::path(KESTREL_BINARY_DIR) / "radio/app/kestrel-radio";
    expectEntry(fs::path(KESTREL_BINARY_DIR) / "share", program);
    EXPECT_TRUE(fs::is_regular_file(program));
}

TEST(KRDesktopEntryTest, InstallingPutsTheEntryAndTheIconUnderThePrefix) {
    fs::path prefix = fs::path(testsupport::TemporaryHome::path()) / "prefix";
    std::string command = std::string("\"") + KESTREL_CMAKE_COMMAND + "\" --install \"" + KESTREL_BINARY_DIR +
                          "\" --prefix \"" + prefix.string() + "\" --component desktop";
    gint status = 0;
    gchar* err = nullptr;
    ASSERT_TRUE(g_spawn_command_line_sync(command.c_str(), nullptr, &err, &status, nullptr));
    std::string errors = err ? err : "";
    g_free(err);
    ASSERT_TRUE(g_spawn_check_wait_status(status, nullptr)) << errors;
    expectEntry(prefix / "share", prefix / "libexec/kestrel-radio/kestrel-radio");
}

}  // namespace
