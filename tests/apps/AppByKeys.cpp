#include "tests/apps/AppByKeys.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "tests/support/RunLoopDrivers.h"

namespace appwalk {

using testsupport::AccessibleElement;

namespace {

double secondsNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

AppByKeys::AppByKeys() : started_(secondsNow()) {}

void AppByKeys::note(const std::string& line) {
    // Each line with the seconds since the walk began, so that a slow step
    // shows in a failure's message.
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "%7.2f ", secondsNow() - started_);
    journal_ += stamp + line + "\n";
}

AppByKeys::~AppByKeys() {
    // The reader first (it talks to the program), then the program, then
    // the server it reads from.
    reader_.reset();
    program_.reset();
    server_.reset();
}

std::string AppByKeys::missing() const {
    if (!x_.isRunning()) return x_.failure();
    if (!bus_.isRunning()) return bus_.failure();
    if (!testsupport::isProgramInstalled("xdotool")) return "xdotool is not installed";
    if (!testsupport::accessibleReaderProgram()) return "the accessibility reader was not built";
    return "";
}

std::optional<std::string> AppByKeys::xdotool(const std::vector<std::string>& arguments) {
    std::vector<std::string> command{"timeout", "30", "xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return bus_.run(command, 35);
}

bool AppByKeys::start(const std::string& program, const std::string& windowClass) {
    if (!missing().empty()) return false;
    // Everything this test starts shows on its X server and speaks on its
    // session bus (the accessibility bus is found through it).
    ::setenv("DISPLAY", x_.display().c_str(), 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus_.address().c_str(), 1);
    ::unsetenv("AT_SPI_BUS_ADDRESS");
    ::unsetenv("WAYLAND_DISPLAY");
    // The program finds its own resources beside it, as when a person runs it.
    ::unsetenv("KESTREL_RESOURCES");

    server_ = std::make_unique<testsupport::AccessibleReader>(
        std::vector<std::string>{KESTREL_DEVSERVER_PROGRAM, "--port", "0"},
        std::vector<std::pair<std::string, std::string>>{});
    std::optional<std::string> serving = server_->waitForLine("devserver: serving", 30);
    auto at = serving ? serving->rfind("http://") : std::string::npos;
    if (at == std::string::npos) {
        note("the development server did not start: " + server_->output());
        return false;
    }
    std::string base = serving->substr(at);
    note("server " + base);

    note("the program starts");
    program_ = std::make_unique<testsupport::AccessibleReader>(
        std::vector<std::string>{program},
        std::vector<std::pair<std::string, std::string>>{{"KESTREL_SITE_BASE_URL", base},
                                                         {"KESTREL_MEDIA_BASE_URL", base},
                                                         // No ad at the start: nothing answers there.
                                                         {"KESTREL_ADSERVER_BASE_URL", "http://127.0.0.1:9"},
                                                         {"GTK_A11Y", "atspi"},
                                                         {"GSK_RENDERER", "cairo"},
                                                         {"GDK_DEBUG", "gl-disable"},
                                                         {"GST_REGISTRY", KESTREL_GST_REGISTRY},
                                                         {"KESTREL_AUDIO_SINK", "fakesink sync=true"}});
    if (!program_->failure().empty()) {
        note(program_->failure());
        return false;
    }
    // Its window, given the keyboard as a window manager gives it.
    std::string windows = xdotool({"search", "--sync", "--onlyvisible", "--classname", windowClass}).value_or("");
    window_ = windows.substr(0, windows.find('\n'));
    if (window_.empty()) {
        note("no window of class " + windowClass);
        return false;
    }
    note("window " + window_);
    xdotool({"windowfocus", "--sync", window_});
    note("focused; the reader starts");
    reader_ = std::make_unique<testsupport::AccessibleReader>(program_->pid(),
                                                              std::vector<std::string>{"--follow", "--timeout", "30"});
    if (!reader_->waitForLine("{\"nodes\"", 60)) {
        note("the reader did not read the program: " + reader_->output());
        return false;
    }
    note("the reader read the program");
    // Its first screen takes keys (the start's loading screen takes none).
    bool takesKeys = waitRead(
        [](const std::vector<AccessibleElement>& elements) {
            for (const AccessibleElement& element : elements)
                if (element.has("focusable")) return true;
            return false;
        },
        60);
    note(takesKeys ? "a screen takes keys" : "no screen takes keys");
    return takesKeys;
}

bool AppByKeys::press(const std::string& keys) {
    note("keys " + keys);
    // What follows waits for what these keys bring.
    if (reader_) reader_->skipReceived();
    std::vector<std::string> arguments{"key", "--clearmodifiers", "--delay", "40"};
    std::size_t begin = 0;
    while (begin < keys.size()) {
        std::size_t end = keys.find(' ', begin);
        if (end == std::string::npos) end = keys.size();
        if (end > begin) arguments.push_back(keys.substr(begin, end - begin));
        begin = end + 1;
    }
    return xdotool(arguments).has_value();
}

bool AppByKeys::type(const std::string& text) {
    note("types " + text);
    return xdotool({"type", "--delay", "40", text}).has_value();
}

std::optional<std::string> AppByKeys::nextFocus(double timeout) {
    std::optional<std::string> line = reader_->waitForLine("focus ", timeout);
    if (!line) return std::nullopt;
    note("  " + *line);
    return line->substr(6);
}

namespace {

// "ROLE NAME" from the reader: whether NAME holds `name`.
bool focusNamed(const std::string& focus, const std::string& name) {
    return focus.find(name, focus.find(' ')) != std::string::npos;
}

}  // namespace

bool AppByKeys::waitFocus(const std::string& name, double timeout) {
    double end = secondsNow() + timeout;
    while (true) {
        double left = end - secondsNow();
        if (left <= 0) return false;
        std::optional<std::string> focus = nextFocus(left);
        if (!focus) return false;
        if (focusNamed(*focus, name)) return true;
    }
}

namespace {

// "ROLE NAME" of the element that holds the focus in `elements`, or "".
std::string focusedIn(const std::vector<AccessibleElement>& elements) {
    for (const AccessibleElement& element : elements)
        if (element.has("focused")) return element.role + " " + element.name;
    return "";
}

}  // namespace

bool AppByKeys::tabTo(const std::string& name, int most, const std::string& key) {
    // Which element holds the focus is read from the tree after each key:
    // the focus events say that it moved, but one GTK sends of itself (an
    // element going away) or one read late would put a count of events a
    // key behind the screen. A key that moves nothing (a single stop)
    // changes nothing in the tree, and the next key goes after a while.
    std::string before = focusedIn(tree(false));
    for (int i = 0; i < most; ++i) {
        if (!press(key)) return false;
        std::string now;
        testsupport::runUntil(
            [&] {
                now = focusedIn(tree(false));
                return !now.empty() && now != before;
            },
            3);
        note("  focus in the tree: " + (now.empty() ? std::string("none") : now));
        if (!now.empty() && focusNamed(now, name)) return true;
        before = now;
    }
    return false;
}

std::optional<bool> AppByKeys::nextToggle(const std::string& name, double timeout) {
    double end = secondsNow() + timeout;
    while (true) {
        double left = end - secondsNow();
        if (left <= 0) return std::nullopt;
        // "checked ROLE NAME 1|0"
        std::optional<std::string> line = reader_->waitForLine("checked ", left);
        if (!line) return std::nullopt;
        note("  " + *line);
        if (line->size() > 10 && focusNamed(line->substr(8, line->size() - 10), name)) return line->back() == '1';
    }
}

std::vector<AccessibleElement> AppByKeys::tree(bool settled) {
    std::vector<AccessibleElement> elements = read(settled ? "tree" : "peek");
    if (settled) note("  tree read");
    return elements;
}

std::vector<AccessibleElement> AppByKeys::read(const char* command) {
    if (!reader_->send(command)) return {};
    std::optional<std::string> line = reader_->waitForLine("{\"nodes\"", 60);
    return line ? testsupport::parseAccessibleElements(*line) : std::vector<AccessibleElement>{};
}

bool AppByKeys::waitRead(const std::function<bool(const std::vector<AccessibleElement>&)>& holds, double timeout) {
    // Read now, then again each time the program tells a change.
    const char* command = "peek";
    return testsupport::runUntil(
        [&] {
            std::vector<AccessibleElement> elements = read(command);
            command = "next";
            return holds(elements);
        },
        timeout);
}

bool AppByKeys::waitShown(const std::string& name, const std::string& role, bool shown, double timeout) {
    bool found = waitRead(
        [&](const std::vector<AccessibleElement>& elements) {
            bool there = false;
            for (const AccessibleElement& element : elements)
                there = there || (element.name == name && (role.empty() || element.role == role));
            return there == shown;
        },
        timeout);
    note(std::string(found ? "  " : "  NOT ") + (shown ? "shown " : "gone ") + role + " " + name);
    return found;
}

bool AppByKeys::waitShownHolding(const std::string& part, double timeout) {
    bool found = waitRead(
        [&](const std::vector<AccessibleElement>& elements) {
            for (const AccessibleElement& element : elements)
                if (element.name.find(part) != std::string::npos) return true;
            return false;
        },
        timeout);
    note(std::string(found ? "  " : "  NOT ") + "shown holding " + part);
    return found;
}

std::optional<double> AppByKeys::valueOf(const std::string& role) {
    for (const AccessibleElement& element : tree())
        if (element.role == role) return element.value;
    return std::nullopt;
}

bool AppByKeys::waitLog(const std::string& text, double timeout) {
    return testsupport::runUntil([&] { return program_->output().find(text, logTaken_) != std::string::npos; },
                                 timeout);
}

bool AppByKeys::quit() {
    press("ctrl+q");
    bool ended = program_->waitForExit(30);
    note(ended ? "ended with 0" : "did not end with 0");
    return ended;
}

std::string AppByKeys::report() const {
    std::string text = journal_;
    if (program_) {
        std::string output = program_->output();
        if (output.size() > 4000) output = "..." + output.substr(output.size() - 4000);
        text += "--- the program's last lines:\n" + output;
    }
    if (reader_) {
        std::string output = reader_->output();
        // Trees are long: the reader's other lines only.
        std::string lines;
        std::size_t begin = 0;
        while (begin < output.size()) {
            std::size_t end = output.find('\n', begin);
            if (end == std::string::npos) end = output.size();
            if (output.compare(begin, 2, "{\"") != 0) lines += output.substr(begin, end - begin) + "\n";
            begin = end + 1;
        }
        text += "--- the reader:\n" + lines;
    }
    return text;
}

std::string describeAccessible(const std::vector<AccessibleElement>& elements) {
    std::string text;
    for (const AccessibleElement& e : elements) {
        text += std::string(static_cast<std::size_t>(e.depth) * 2, ' ') + e.role + " \"" + e.name + "\"";
        if (e.has("focused")) text += " (focused)";
        text += "\n";
    }
    return text;
}

std::string accessibleFaults(const std::vector<AccessibleElement>& elements) {
    std::string faults;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const AccessibleElement& e = elements[i];
        // A view a tap opens is named by the texts it shows (a song, a
        // title, whatever controls sit among them): data, as a row's name is.
        bool namedByItsTexts = testsupport::isNamedByItsTexts(elements, i);
        if (testsupport::isControlRole(e.role) && !testsupport::isNamed(e.name)) faults += "nameless " + e.role + "\n";
        if (e.role != "application" && !e.name.empty() && !testsupport::isNamed(e.name))
            faults += "a type's name: " + e.role + " \"" + e.name + "\"\n";
        // A row's or a text's name is the data it shows (a song's title may
        // be English); what the screens name are the controls.
        if (testsupport::looksEnglish(e.name) && !namedByItsTexts && e.role != "list item" && e.role != "label" &&
            e.role != "application" && e.role != "link" && e.role != "document web" && e.role != "heading")
            faults += "English: " + e.role + " \"" + e.name + "\"\n";
    }
    return faults;
}

}  // namespace appwalk
