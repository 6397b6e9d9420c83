/*
 * Opens a controller in a headless host's window, turns the run loop with a layout before each
 * check, compares the host's view tree with JSON goldens, and keeps PNG snapshots. goldenText
 * writes a tree in an indented layout; treeMatchesGolden compares that text with the saved file,
 * or rewrites the file when KESTREL_UPDATE_GOLDENS is "1". On a mismatch, both trees are flattened
 * into sorted maps keyed by each value's place, and treeDifferences merges the two maps into lines
 * of what changed. The host is made lazily by host() or by open(), and is replaced when the device
 * changes. It is reset last in TearDown.
 */
#include "tests/support/screens/ScreenFixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

#include "platform/core/formats/JSON.h"
#include "platform/core/files/Paths.h"
#include "platform/ui/core/Application.h"
#include "tests/support/RunLoopDrivers.h"

namespace testsupport {

namespace {

// Only the exact text "1" turns on rewriting; any other value, or none, compares.
bool updatingGoldens() {
    const char* update = std::getenv("KESTREL_UPDATE_GOLDENS");
    return update != nullptr && std::string_view(update) == "1";
}

// Answers true for an empty array as well, but writeGolden checks for emptiness first.
bool isScalarArray(const core::Value& value) {
    for (const core::Value& element : value.array())
        if (element.isArray() || element.isDictionary()) return false;
    return true;
}

// The members at `depth` are indented (depth+1)*2 spaces and the closing bracket depth*2. For
// example, at depth 1 the members get 4 spaces and the closing brace gets 2.
void writeGolden(std::ostringstream& out, const core::Value& value, int depth) {
    std::string indent(static_cast<std::size_t>(depth + 1) * 2, ' ');
    std::string closing(static_cast<std::size_t>(depth) * 2, ' ');
    // An empty dictionary falls through to the last branch and is written by JSON::write.
    if (value.isDictionary() && !value.dictionary().empty()) {
        out << "{\n";
        bool first = true;
        for (const auto& [key, member] : value.dictionary()) {
            if (!first) out << ",\n";
            first = false;
            out << indent << core::JSON::write(key) << ": ";
            writeGolden(out, member, depth + 1);
        }
        out << "\n" << closing << "}";
    } else if (value.isArray() && !value.array().empty() && !isScalarArray(value)) {
        out << "[\n";
        bool first = true;
        for (const core::Value& element : value.array()) {
            if (!first) out << ",\n";
            first = false;
            out << indent;
            writeGolden(out, element, depth + 1);
        }
        out << "\n" << closing << "]";
    } else if (value.isArray()) {
        // Short arrays of plain values (frames) stay on one line.
        out << "[";
        bool first = true;
        for (const core::Value& element : value.array()) {
            if (!first) out << ", ";
            first = false;
            out << core::JSON::write(element);
        }
        out << "]";
    } else {
        out << core::JSON::write(value);
    }
}

// The members of a tree, one per place: "ui::Window > 0 ui::View > 1 ui::Label:
// text" -> "\"Hello\"". A view's place names every view above it by its index
// and class, so a difference reads as where it is on the screen.
using Members = std::map<std::string, std::string>;

// A subviews array is recorded as its count, then each child recurses with its place extended by "
// > index class". The "class" key is skipped because the place already names it. For example, a
// window with two subviews gives "ui::Window: subviews" = "2 views" and a child at "ui::Window > 1
// ui::Label".
void flatten(const core::Value& node, const std::string& place, Members& members) {
    if (!node.isDictionary()) {
        members[place] = core::JSON::write(node);
        return;
    }
    for (const auto& [key, member] : node.dictionary()) {
        std::string name = key.stringOr("");
        if (name == "subviews" && member.isArray()) {
            const core::Array& subviews = member.array();
            members[place + ": subviews"] = std::to_string(subviews.size()) + " views";
            for (std::size_t i = 0; i < subviews.size(); ++i) {
                // A subview without a class string is named "?" in its place.
                std::string child = place + " > " + std::to_string(i) + " " + subviews[i]["class"].stringOr("?");
                flatten(subviews[i], child, members);
            }
        } else if (name != "class") {
            members[place + ": " + name] = core::JSON::write(member);
        }
    }
}

// A tree that is no dictionary becomes a single member under "(top)".
Members flatten(const core::Value& tree) {
    Members members;
    if (tree.isDictionary())
        flatten(tree, tree["class"].stringOr("?"), members);
    else
        members["(top)"] = core::JSON::write(tree);
    return members;
}

}  // namespace

std::string goldenScreensDirectory() { return KESTREL_FIXTURES_DIR "/screens"; }

std::string goldenText(const core::Value& tree) {
    std::ostringstream out;
    writeGolden(out, tree, 0);
    out << "\n";
    return out.str();
}

// Both maps are sorted by key, so one merge-like walk pairs them. A key only in the golden gives
// "-", a key only in the tree gives "+", and a key in both with different text gives "~". For
// example, 25 lines with maxLines 20 give 20 lines plus "... and 5 more".
std::string treeDifferences(const core::Value& golden, const core::Value& tree, std::size_t maxLines) {
    Members before = flatten(golden);
    Members after = flatten(tree);
    std::vector<std::string> lines;
    auto b = before.begin();
    auto a = after.begin();
    while (b != before.end() || a != after.end()) {
        if (a == after.end() || (b != before.end() && b->first < a->first)) {
            lines.push_back("- " + b->first + " = " + b->second + "  (only in the golden)");
            ++b;
        } else if (b == before.end() || a->first < b->first) {
            lines.push_back("+ " + a->first + " = " + a->second + "  (not in the golden)");
            ++a;
        } else {
            if (a->second != b->second)
                lines.push_back("~ " + a->first + ": golden " + b->second + ", now " + a->second);
            ++a;
            ++b;
        }
    }
    std::string out;
    for (std::size_t i = 0; i < lines.size() && i < maxLines; ++i) out += lines[i] + "\n";
    if (lines.size() > maxLines) out += "... and " + std::to_string(lines.size() - maxLines) + " more\n";
    return out;
}

::testing::AssertionResult treeMatchesGolden(const core::Value& tree, const std::string& path) {
    if (tree.isNil()) return ::testing::AssertionFailure() << "no tree to compare with " << path << " (no window?)";
    std::string text = goldenText(tree);
    // In update mode the file is rewritten even when it already matches, and the test passes
    // unless the write fails.
    if (updatingGoldens()) {
        std::error_code ec;
        // An error here is not checked on its own; a directory that could not be made shows up as
        // the stream's failure below.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << text;
        file.close();
        if (!file) return ::testing::AssertionFailure() << "could not write the golden " << path;
        return ::testing::AssertionSuccess() << "rewrote " << path;
    }
    std::optional<std::string> saved = core::Paths::readFile(path);
    if (!saved)
        return ::testing::AssertionFailure()
               << "no golden at " << path << "; run the test with KESTREL_UPDATE_GOLDENS=1 to write it, then review it";
    // Equal text is the quick path; the golden is parsed only when the texts differ.
    if (*saved == text) return ::testing::AssertionSuccess();
    core::ErrorPtr error;
    core::Value golden = core::JSON::parse(*saved, &error);
    if (error) return ::testing::AssertionFailure() << "the golden " << path << " is no JSON: " << error->description();
    std::string differences = treeDifferences(golden, tree);
    // The texts differ but every flattened member agrees, for example when the golden was
    // formatted by hand.
    if (differences.empty()) differences = "(same members; only the golden's layout differs)\n";
    return ::testing::AssertionFailure() << "the tree differs from the golden " << path << ":\n"
                                         << differences
                                         << "(KESTREL_UPDATE_GOLDENS=1 rewrites the golden; review its diff)";
}

void keepSnapshot(const gfx::ImagePtr& image, std::string_view name) {
    const char* dir = std::getenv("UI_TEST_SNAPSHOT_DIR");
    // A snapshot is written only when UI_TEST_SNAPSHOT_DIR is set and not empty; a null image is
    // skipped without a failure.
    if (dir == nullptr || *dir == '\0' || !image) return;
    std::string path = std::string(dir) + "/" + std::string(name) + ".png";
    if (core::ErrorPtr error = image->writePNG(path))
        ADD_FAILURE() << "could not keep " << path << ": " << error->description();
}

void keepSnapshot(ui::HeadlessHost& host, ui::View* view, std::string_view name) {
    const char* dir = std::getenv("UI_TEST_SNAPSHOT_DIR");
    // The directory is checked before the host renders, so no snapshot is taken when there is
    // nowhere to keep it.
    if (dir == nullptr || *dir == '\0') return;
    keepSnapshot(host.snapshot(view), name);
}

// ---- ScreenFixture -------------------------------------------------------------

ui::HeadlessHost& ScreenFixture::host() {
    // Made with the default constructor; open() makes its own host for the device it is asked for.
    if (!host_) host_ = std::make_unique<ui::HeadlessHost>();
    return *host_;
}

const core::Ref<ui::Window>& ScreenFixture::open(const core::Ref<ui::ViewController>& controller, Options options) {
    // The device is given to the host only when it is made, so a different device drops the
    // window, the navigation and then the host, in that order, before a new host is made.
    if (host_ && options.device != device_) {
        window_.reset();
        navigation_.reset();
        host_.reset();
    }
    if (!host_)
        host_ = std::make_unique<ui::HeadlessHost>(options.device == Device::Tablet ? ui::ScreenConfiguration::tablet()
                                                                                    : ui::ScreenConfiguration::phone());
    device_ = options.device;
    // Every screen opens with the status bar shown: a screen of an earlier
    // test that hid it by code may have gone with its window, never told
    // it disappeared. The screen opened here hides it again if it wants to.
    ui::Application::sharedApplication()->setStatusBarHidden(false);
    // With `navigation`, the controller is wrapped in a new navigation stack, which becomes the
    // window's root.
    navigation_ = options.navigation ? std::make_shared<ui::NavigationController>(controller) : nullptr;
    window_ = host_->makeWindow(navigation_ ? core::Ref<ui::ViewController>(navigation_) : controller);
    // Pending main-loop work runs before the first layout, so the tree read next reflects the
    // opened screen.
    drainMainLoop();
    host_->layout();
    return window_;
}

bool ScreenFixture::runUntil(const std::function<bool()>& condition, double timeoutSeconds) {
    return testsupport::runUntil(
        [&] {
            // Lays out on each turn before the check, so the condition sees current frames.
            if (host_) host_->layout();
            return condition();
        },
        timeoutSeconds);
}

::testing::AssertionResult ScreenFixture::matchesGolden(std::string_view family, std::string_view screen,
                                                        std::string_view state) {
    // For example, family "news", screen "X" and state "data" give
    // <fixtures>/screens/news/X.data.json.
    std::string path = goldenScreensDirectory() + "/" + std::string(family) + "/" + std::string(screen) + "." +
                       std::string(state) + ".json";
    // host() makes a host if none was opened, so a test that opened nothing still gets a tree or
    // the "no tree" failure.
    return treeMatchesGolden(host().treeOf(nullptr), path);
}

void ScreenFixture::keepSnapshot(std::string_view screen, std::string_view state) {
    testsupport::keepSnapshot(host(), nullptr, std::string(screen) + "." + std::string(state));
}

// Overwrites any value already set, passing ScreenMoment as whole seconds; the destructor removes
// it.
ScreenFixture::ScreenFixture() {
    ::setenv("KESTREL_DEVSERVER_NOW", std::to_string(static_cast<long long>(ScreenMoment)).c_str(), 1);
}

ScreenFixture::~ScreenFixture() { ::unsetenv("KESTREL_DEVSERVER_NOW"); }

void ScreenFixture::TearDown() {
    // The windows and controllers go before their host.
    window_.reset();
    // The navigation stack goes after the window that shows it and before the host.
    navigation_.reset();
    host_.reset();
}

}  // namespace testsupport
