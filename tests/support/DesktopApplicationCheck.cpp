#include "tests/support/DesktopApplicationCheck.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

#include "tests/support/PrivateSessionBus.h"

namespace testsupport {

namespace {

namespace fs = std::filesystem;

// Runs a command; its exit status and what it printed (both outputs).
int runCommand(const std::vector<std::string>& arguments, std::string* output) {
    std::vector<gchar*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<gchar*>(argument.c_str()));
    argv.push_back(nullptr);
    gchar* out = nullptr;
    gchar* err = nullptr;
    gint status = 0;
    GError* error = nullptr;
    if (!g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out, &err, &status,
                      &error)) {
        if (output) *output = error->message;
        g_clear_error(&error);
        return -1;
    }
    if (output) *output = std::string(out ? out : "") + (err ? err : "");
    g_free(out);
    g_free(err);
    return g_spawn_check_wait_status(status, nullptr) ? 0 : (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

// The width and height of a PNG file, from its header; {0, 0} when it is none.
std::pair<int, int> pngSize(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    unsigned char header[24] = {};
    if (!file.read(reinterpret_cast<char*>(header), sizeof header)) return {0, 0};
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!std::equal(std::begin(signature), std::end(signature), header)) return {0, 0};
    auto word = [&](int at) {
        return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3];
    };
    return {word(16), word(20)};
}

std::string readText(const fs::path& path) {
    std::ifstream file(path);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

}  // namespace

std::string missingDesktopTools() {
    std::string missing;
    for (const char* tool : {"desktop-file-validate", "appstreamcli"})
        if (!isProgramInstalled(tool)) missing += std::string(missing.empty() ? "" : ", ") + tool;
    return missing.empty() ? "" : missing + " not installed (scripts/install-deps.sh installs them)";
}

bool installComponent(const std::string& cmake, const std::string& buildDir, const std::string& component,
                      const std::string& prefix, std::string* errors) {
    return runCommand({cmake, "--install", buildDir, "--prefix", prefix, "--component", component}, errors) == 0;
}

std::vector<std::string> desktopApplicationProblems(const DesktopApplication& application, const std::string& share,
                                                    const std::string& program) {
    std::vector<std::string> problems;
    fs::path root(share);

    // The entry: valid, accepted by GIO (which refuses an entry whose
    // program is not there), running the program, named and drawn as the
    // application.
    fs::path entry = root / "applications" / (application.name + ".desktop");
    std::string output;
    if (runCommand({"desktop-file-validate", entry.string()}, &output) != 0 || !output.empty())
        problems.push_back("desktop-file-validate: " + output);
    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(entry.c_str());
    if (!info) {
        problems.push_back("GIO refuses the entry " + entry.string());
    } else {
        auto value = [&](const char* key) {
            gchar* text = g_desktop_app_info_get_string(info, key);
            std::string result = text ? text : "";
            g_free(text);
            return result;
        };
        // Exec read back as the desktops split it: the program's path as one
        // argument, whatever characters the prefix holds.
        gchar** argv = nullptr;
        std::vector<std::string> arguments;
        if (g_shell_parse_argv(value("Exec").c_str(), nullptr, &argv, nullptr))
            for (gchar** argument = argv; *argument; ++argument) arguments.emplace_back(*argument);
        g_strfreev(argv);
        if (arguments != std::vector<std::string>{program})
            problems.push_back("Exec is " + value("Exec") + ", not " + program);
        if (value("Name") != application.displayName) problems.push_back("Name is " + value("Name"));
        if (value("Icon") != application.name) problems.push_back("Icon is " + value("Icon"));
        if (value("StartupWMClass") != application.name)
            problems.push_back("StartupWMClass is " + value("StartupWMClass"));
        g_object_unref(info);
    }
    if (access(program.c_str(), X_OK) != 0) problems.push_back("no program to run at " + program);

    // The icon: the SVG, and each size drawn from it at that size.
    fs::path icons = root / "icons/hicolor";
    if (!fs::is_regular_file(icons / "scalable/apps" / (application.name + ".svg")))
        problems.push_back("no scalable icon");
    for (int size : kDesktopIconSizes) {
        std::string folder = std::to_string(size) + "x" + std::to_string(size);
        auto [width, height] = pngSize(icons / folder / "apps" / (application.name + ".png"));
        if (width != size || height != size)
            problems.push_back("the " + folder + " icon is " + std::to_string(width) + "x" + std::to_string(height));
    }

    // The AppStream metadata, beside the entry: valid, launching the entry.
    fs::path metainfo = root / "metainfo" / (application.componentId + ".metainfo.xml");
    // Validated as a software centre does, fetching what it names: only
    // what answers from anywhere passes.
    if (runCommand({"appstreamcli", "validate", metainfo.string()}, &output) != 0)
        problems.push_back("appstreamcli validate: " + output);
    std::string text = readText(metainfo);
    // Each program it says it provides is on PATH once installed (the
    // prefix's bin beside its share).
    for (std::size_t at = text.find("<binary>"); at != std::string::npos; at = text.find("<binary>", at + 1)) {
        std::size_t start = at + std::string_view("<binary>").size();
        std::string binary = text.substr(start, text.find("</binary>", start) - start);
        if (access((root.parent_path() / "bin" / binary).c_str(), X_OK) != 0)
            problems.push_back("it provides " + binary + ", which is not in " + (root.parent_path() / "bin").string());
    }
    // The program's own main bundle, found as the program finds it (the
    // first "resources" folder beside it or above it), names the
    // application, and its newest release (the first listed) is the version
    // that bundle gives.
    fs::path bundle;
    for (fs::path dir = fs::path(program).parent_path(); !dir.empty(); dir = dir.parent_path()) {
        if (fs::is_directory(dir / "resources")) {
            bundle = dir / "resources";
            break;
        }
        if (dir == dir.root_path()) break;
    }
    std::string infoJson = bundle.empty() ? "" : readText(bundle / "Info.json");
    auto infoText = [&](std::string_view name) {
        std::size_t key = infoJson.find("\"" + std::string(name) + "\"");
        std::size_t open = key == std::string::npos ? key : infoJson.find('"', infoJson.find(':', key));
        return open == std::string::npos ? std::string()
                                         : infoJson.substr(open + 1, infoJson.find('"', open + 1) - open - 1);
    };
    if (infoText("CFBundleDisplayName") != application.displayName)
        problems.push_back("the main bundle beside " + program + " (" + bundle.string() + ") names " +
                           infoText("CFBundleDisplayName") + ", not " + application.displayName);
    std::string version = infoText("CFBundleShortVersionString");
    if (version.empty() || text.find("<releases>\n    <release version=\"" + version + "\"") == std::string::npos)
        problems.push_back(metainfo.string() + " does not list the release " + version + " first");
    for (const std::string& expected :
         {"<id>" + application.componentId + "</id>",
          "<launchable type=\"desktop-id\">" + application.name + ".desktop</launchable>",
          "<name>" + application.displayName + "</name>", std::string("<lang percentage=\"100\">fr</lang>")})
        if (text.find(expected) == std::string::npos) problems.push_back(metainfo.string() + " lacks " + expected);
    return problems;
}

}  // namespace testsupport
