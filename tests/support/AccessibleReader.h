#pragma once
// The accessibility tests' side of kestrel-read-accessible
// (accessibility/ReadAccessible.cpp): it runs the reader against a process
// on the accessibility bus of the session bus in the environment
// (DBUS_SESSION_BUS_ADDRESS, a PrivateSessionBus's), takes its lines while
// the main run loop turns (so that a window of the test's own process
// answers it) and reads its tree.
//
//   testsupport::AccessibleReader reader(getpid(), {"--wait-focus", "Adresse e-mail"});
//   std::optional<std::string> tree = reader.waitForLine("{");
//   auto elements = testsupport::parseAccessibleElements(*tree);
//   field->becomeFirstResponder();
//   EXPECT_TRUE(reader.waitForExit());

#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// One accessible object as the reader read it, in reading order.
struct AccessibleElement {
    int depth = 0;
    std::string role;  // AT-SPI's name of it: "push button", "label", "list item", ...
    std::string name;
    std::string description;
    std::set<std::string> states;  // "focused", "focusable", "selected", "checked", "pressed", "sensitive", "busy", ...
    int x = 0, y = 0, width = 0, height = 0;  // in the window
    std::vector<std::string> actions;
    std::optional<double> value;

    bool has(const char* state) const { return states.count(state) > 0; }
};

// The elements of the reader's JSON line; empty when it is no such line.
std::vector<AccessibleElement> parseAccessibleElements(const std::string& line);

// Whether a name holds an English word a French screen would not show
// ("Back", "Cancel", "Play", "Loading", ...).
bool looksEnglish(std::string_view name);

// Whether a name names something: not empty, and not the name GTK makes up
// from a widget's type for a widget nobody named ("GtkOverlay", ...).
bool isNamed(std::string_view name);

// AT-SPI roles a person acts on (what must have a name).
bool isControlRole(std::string_view role);

// Whether elements[index], a control, is named by the texts it holds (a
// view a tap opens that shows the track on air): its name is exactly the
// names of the labels and headings under it, not inside a control of their
// own, joined by ", ". Such a name is the data it shows, judged as those
// texts are; a name the screen gave it is not theirs.
bool isNamedByItsTexts(const std::vector<AccessibleElement>& elements, std::size_t index);

// The path of the reader program, null when it was not built.
const char* accessibleReaderProgram();

// A child process whose output lines are taken while the main run loop
// turns: the reader, or a program a test reads.
class AccessibleReader {
public:
    // kestrel-read-accessible on process `pid`, with more arguments.
    AccessibleReader(int pid, const std::vector<std::string>& arguments = {});
    // Any program (first), with variables set in its environment.
    AccessibleReader(const std::vector<std::string>& command,
                     const std::vector<std::pair<std::string, std::string>>& environment);
    ~AccessibleReader();
    AccessibleReader(const AccessibleReader&) = delete;
    AccessibleReader& operator=(const AccessibleReader&) = delete;

    // Why it could not start (empty when it started).
    const std::string& failure() const { return failure_; }
    // Turns the main run loop until a line starting with `prefix` came
    // (answered), or the reader ended or `timeout` passed (nullopt).
    std::optional<std::string> waitForLine(std::string_view prefix, double timeout = 45);
    // Passes over every line received so far: a wait that follows looks
    // only at what comes after (what a key typed now brings, not an event
    // of an earlier one).
    void skipReceived();
    // Turns the main run loop until the reader ended; whether it ended
    // with 0 within `timeout`.
    bool waitForExit(double timeout = 45);
    // Writes `line` and a line break on the reader's input (--follow reads
    // its commands there); whether it went.
    bool send(std::string_view line);
    // Everything it wrote (its output and errors), for failure messages.
    std::string output() const;
    // Its process id, 0 when it did not start.
    int pid() const;

private:
    struct Native;
    void start(const std::vector<std::string>& command,
               const std::vector<std::pair<std::string, std::string>>& environment, bool withInput);

    std::unique_ptr<Native> native_;
    std::string failure_;
};

}  // namespace testsupport
