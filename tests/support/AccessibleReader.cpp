/*
 * Parses the reader's JSON tree into AccessibleElement values, checks names and roles, and runs a
 * child process whose standard output is read one line at a time without blocking. Native holds
 * the process, a line stream over its output, a cancellable, every line received and a cursor
 * `taken`. Each finished read stores its line and starts the next one, until a null line sets
 * `ended`. waitForLine and waitForExit turn the main run loop so these reads complete. The
 * destructor cancels the pending read and waits for it to end before it ends the process and frees
 * the stream.
 */
#include "tests/support/AccessibleReader.h"

#include <cctype>
#include <cstdlib>

#include <gio/gio.h>

#include "platform/core/formats/JSON.h"
#include "platform/core/objects/Value.h"
#include "platform/core/threads/RunLoop.h"
#include "tests/support/ChildProcess.h"

namespace testsupport {

// Each entry of "nodes" becomes one element, in the same order. A text that stringOr cannot read
// gives "", a missing or non-numeric coordinate gives 0, and value stays unset unless "value" is a
// number.
std::vector<AccessibleElement> parseAccessibleElements(const std::string& line) {
    std::vector<AccessibleElement> elements;
    core::Value root = core::JSON::parse(line);
    const core::Value& nodes = root["nodes"];
    for (std::size_t i = 0; i < nodes.count(); ++i) {
        const core::Value& node = nodes[i];
        AccessibleElement element;
        element.role = node["role"].stringOr("");
        element.name = node["name"].stringOr("");
        element.description = node["description"].stringOr("");
        for (std::size_t s = 0; s < node["states"].count(); ++s) element.states.insert(node["states"][s].stringOr(""));
        // The box keys are the short "w" and "h"; integerValue is narrowed to int.
        auto number = [&](const char* key) {
            return node[key].isNumber() ? static_cast<int>(node[key].integerValue()) : 0;
        };
        element.depth = number("depth");
        element.x = number("x");
        element.y = number("y");
        element.width = number("w");
        element.height = number("h");
        for (std::size_t a = 0; a < node["actions"].count(); ++a)
            element.actions.push_back(node["actions"][a].stringOr(""));
        if (node["value"].isNumber()) element.value = node["value"].doubleValue();
        elements.push_back(std::move(element));
    }
    return elements;
}

// Splits the name into runs of letters, lowercased, and matches whole words only. "Sign in"
// matches on "sign", but "Backup" matches nothing because "backup" is not in the list.
bool looksEnglish(std::string_view name) {
    // Words of English that a French screen never shows (none that French
    // shares: "page", "image", "volume", "menu", "radio", "pause" are both).
    static const char* const kWords[] = {
        "back",   "cancel",  "done",     "play",     "share",   "search", "settings", "close",    "edit",
        "delete", "loading", "previous", "next",     "login",   "sign",   "password", "username", "profile",
        "home",   "more",    "button",   "untitled", "unnamed", "the",    "and",      "your",     "open",
        "save",   "send",    "screen",   "list",     "welcome", "error",  "retry"};
    std::string word;
    auto check = [&] {
        bool english = false;
        for (const char* candidate : kWords) english = english || word == candidate;
        // Cleared before returning, so the next run of letters starts a new word.
        word.clear();
        return english;
    };
    for (char c : name) {
        if (std::isalpha(static_cast<unsigned char>(c))) {
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else if (!word.empty() && check()) {
            return true;
        }
    }
    // The last word has no separator after it, as in "Retry".
    return !word.empty() && check();
}

bool isNamed(std::string_view name) {
    // Empty or whitespace-only names are unnamed.
    if (name.find_first_not_of(" \n\t") == std::string_view::npos) return false;
    // A type's name: one word, "Gtk..." or the node widget's.
    bool oneWord = name.find(' ') == std::string_view::npos;
    // Only a single word with one of these prefixes counts as a type's name. "GtkOverlay" is
    // unnamed, while "Gtk overlay" contains a space and counts as named.
    return !(oneWord &&
             (name.rfind("Gtk", 0) == 0 || name.rfind("KestrelAccessible", 0) == 0 || name.rfind("WebKit", 0) == 0));
}

bool isControlRole(std::string_view role) {
    // Matching is exact; "label" and "heading" are not controls.
    static const char* const kRoles[] = {"push button", "toggle button", "switch", "check box",
                                         "text",        "password text", "slider", "list item",
                                         "page tab",    "link",          "entry"};
    for (const char* candidate : kRoles)
        if (role == candidate) return true;
    return false;
}

namespace {

// The texts under elements[index] (its descendants end where the depth
// comes back to its own), joined by ", ".
std::string textsUnder(const std::vector<AccessibleElement>& elements, std::size_t index) {
    std::string texts;
    int depth = elements[index].depth;
    // Visits only the direct children of elements[index]; `next` jumps past each child's own
    // descendants. For a button at depth 1 holding a label "Track" at depth 2 and a panel at depth
    // 2 with a label "Artist" at depth 3, the result is "Track, Artist".
    for (std::size_t i = index + 1; i < elements.size() && elements[i].depth > depth;) {
        const AccessibleElement& e = elements[i];
        std::size_t next = i + 1;
        while (next < elements.size() && elements[next].depth > e.depth) ++next;
        // A control child is skipped together with its whole subtree, so texts inside a nested
        // control never join the result.
        if (!isControlRole(e.role)) {
            // A label or heading gives its own name and its children are not read; any other
            // container gives the texts under it, found recursively.
            std::string text = (e.role == "label" || e.role == "heading") ? e.name : textsUnder(elements, i);
            if (!text.empty()) texts += (texts.empty() ? "" : ", ") + text;
        }
        i = next;
    }
    return texts;
}

}  // namespace

bool isNamedByItsTexts(const std::vector<AccessibleElement>& elements, std::size_t index) {
    // Out-of-range indexes, non-control roles and empty names give false before any texts are
    // gathered.
    if (index >= elements.size() || !isControlRole(elements[index].role) || elements[index].name.empty()) return false;
    // Compares by exact string equality, so order, separators and spacing must match.
    return textsUnder(elements, index) == elements[index].name;
}

const char* accessibleReaderProgram() {
#ifdef KESTREL_READ_ACCESSIBLE_PROGRAM
    // The program path is fixed when this file is compiled.
    return KESTREL_READ_ACCESSIBLE_PROGRAM;
#else
    return nullptr;
#endif
}

// The process and the lines it wrote so far.
struct AccessibleReader::Native {
    // Owned here and released by endChildProcess in the destructor.
    GSubprocess* process = nullptr;
    GDataInputStream* lines = nullptr;
    // Cancelling it makes the pending read finish with a null line.
    GCancellable* cancellable = nullptr;
    std::vector<std::string> received;
    // Index of the first line waitForLine has not yet looked at.
    std::size_t taken = 0;
    // Set once a read returns no line, whether because of end of output, an error or cancellation.
    bool ended = false;

    void readNext() {
        // Only one read is pending at any time; its callback runs while the main run loop turns.
        g_data_input_stream_read_line_async(lines, G_PRIORITY_DEFAULT, cancellable, &Native::lineRead, this);
    }

    static void lineRead(GObject* source, GAsyncResult* result, gpointer data) {
        auto* self = static_cast<Native*>(data);
        gsize length = 0;
        // No GError is requested, so every failure shows up only as a null line.
        char* line = g_data_input_stream_read_line_finish(G_DATA_INPUT_STREAM(source), result, &length, nullptr);
        if (!line) {
            self->ended = true;
            return;
        }
        self->received.emplace_back(line, length);
        g_free(line);
        // The next read starts only after this line is stored, which keeps the lines in order.
        self->readNext();
    }
};

AccessibleReader::AccessibleReader(int pid, const std::vector<std::string>& arguments)
    : native_(std::make_unique<Native>()) {
    const char* program = accessibleReaderProgram();
    // With no program, failure_ is set and no process exists; every method then sees a null
    // process.
    if (!program) {
        failure_ = "the accessibility reader was not built (libatspi2.0-dev is missing)";
        return;
    }
    std::vector<std::string> command{program, "--pid", std::to_string(pid)};
    command.insert(command.end(), arguments.begin(), arguments.end());
    // Only this constructor opens a standard input pipe, so send works only for the reader.
    start(command, {}, true);
}

AccessibleReader::AccessibleReader(const std::vector<std::string>& command,
                                   const std::vector<std::pair<std::string, std::string>>& environment)
    : native_(std::make_unique<Native>()) {
    start(command, environment, false);
}

void AccessibleReader::start(const std::vector<std::string>& command,
                             const std::vector<std::pair<std::string, std::string>>& environment, bool withInput) {
    // Standard error is merged into standard output, so output() also carries the child's errors.
    native_->process =
        startChildProcess(command,
                          {.flags = GSubprocessFlags(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_MERGE |
                                                     (withInput ? G_SUBPROCESS_FLAGS_STDIN_PIPE : 0)),
                           .outputFile = {},
                           .environment = environment},
                          failure_);
    // On failure startChildProcess has already filled failure_; the stream and cancellable stay
    // null.
    if (!native_->process) return;
    native_->lines = g_data_input_stream_new(g_subprocess_get_stdout_pipe(native_->process));
    native_->cancellable = g_cancellable_new();
    native_->readNext();
}

int AccessibleReader::pid() const {
    const char* identifier = native_->process ? g_subprocess_get_identifier(native_->process) : nullptr;
    // GIO gives no identifier once the process has been reaped, so this also returns 0 after it
    // exits.
    return identifier ? std::atoi(identifier) : 0;
}

AccessibleReader::~AccessibleReader() {
    if (native_->cancellable) g_cancellable_cancel(native_->cancellable);
    // The pending read ends (cancelled) before the stream goes.
    if (native_->lines) core::RunLoop::main().runUntil([&] { return native_->ended; }, 5);
    endChildProcess(native_->process);
    if (native_->lines) g_object_unref(native_->lines);
    if (native_->cancellable) g_object_unref(native_->cancellable);
}

std::optional<std::string> AccessibleReader::waitForLine(std::string_view prefix, double timeout) {
    if (!native_->process) return std::nullopt;
    std::optional<std::string> found;
    core::RunLoop::main().runUntil(
        [&] {
            // Every line examined is consumed, matching or not, so a later wait never sees lines
            // passed over here. Example: with received {"a", "{x"}, taken 0 and prefix "{", the
            // result is "{x" and taken becomes 2.
            for (; native_->taken < native_->received.size(); ++native_->taken) {
                if (native_->received[native_->taken].rfind(prefix, 0) == 0) {
                    found = native_->received[native_->taken++];
                    return true;
                }
            }
            // Returns nullopt once the output has ended and no line matches.
            return native_->ended;
        },
        timeout);
    return found;
}

void AccessibleReader::skipReceived() { native_->taken = native_->received.size(); }

bool AccessibleReader::send(std::string_view line) {
    // GIO gives no pipe when none was requested, which makes this false for the general
    // constructor.
    GOutputStream* input = native_->process ? g_subprocess_get_stdin_pipe(native_->process) : nullptr;
    if (!input) return false;
    std::string text = std::string(line) + "\n";
    // Writes and flushes while blocking the caller.
    return g_output_stream_write_all(input, text.data(), text.size(), nullptr, nullptr, nullptr) &&
           g_output_stream_flush(input, nullptr, nullptr);
}

bool AccessibleReader::waitForExit(double timeout) {
    if (!native_->process) return false;
    // Two stages, each given the full timeout, so the whole wait can take up to twice `timeout`.
    if (!core::RunLoop::main().runUntil([&] { return native_->ended; }, timeout)) return false;
    // GIO reaps the process on the main context; it has no identifier then.
    if (!core::RunLoop::main().runUntil([&] { return g_subprocess_get_identifier(native_->process) == nullptr; },
                                        timeout))
        return false;
    // A process killed by a signal counts as a failure.
    return g_subprocess_get_if_exited(native_->process) && g_subprocess_get_exit_status(native_->process) == 0;
}

std::string AccessibleReader::output() const {
    std::string text;
    // Includes lines already consumed by waitForLine.
    for (const std::string& line : native_->received) text += line + "\n";
    return text;
}

}  // namespace testsupport
