#pragma once
// One application run as a person runs it, driven by the keyboard alone:
// an X server and a session bus of its own (so that tests run side by side
// never meet), the development server on a free port, the program in a
// window with its accessibility on, the keys typed through the X server
// (xdotool) into its window, and a reader that follows it over the
// accessibility bus as a screen reader does (every object that takes the
// focus, every toggle that changes, the tree when asked).
//
//   AppByKeys app;
//   ASSERT_TRUE(app.start(KESTREL_RADIO_PROGRAM, "kestrel-radio")) << app.report();
//   ASSERT_TRUE(app.tabTo("Lecture")) << app.report();
//   app.press("space");
//   EXPECT_EQ(app.nextToggle("Lecture"), true) << app.report();
//   EXPECT_TRUE(app.quit()) << app.report();

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/AccessibleReader.h"
#include "tests/support/PrivateSessionBus.h"
#include "tests/support/PrivateXvfb.h"

namespace appwalk {

class AppByKeys {
public:
    AppByKeys();
    ~AppByKeys();

    // Why the machine cannot run it (no Xvfb, no D-Bus, no xdotool, no
    // reader); empty when it can. A test skips on it.
    std::string missing() const;
    // Starts the server and `program` (its window class `windowClass`),
    // and waits until its window has the keyboard and the reader reads it.
    bool start(const std::string& program, const std::string& windowClass);

    // Types keys as xdotool names them ("Tab", "shift+Tab", "space",
    // "Return", "Escape", "alt+Left", "ctrl+q", "F10"), one after another.
    bool press(const std::string& keys);
    // Types `text` as a person does, key by key.
    bool type(const std::string& text);
    // The next object that takes the focus ("ROLE NAME"), or nothing
    // within `timeout` seconds.
    std::optional<std::string> nextFocus(double timeout = 30);
    // Waits until an object whose name holds `name` takes the focus.
    bool waitFocus(const std::string& name, double timeout = 30);
    // Presses `key` (Tab by default) until an object whose name holds
    // `name` takes the focus, at most `most` times.
    bool tabTo(const std::string& name, int most = 40, const std::string& key = "Tab");
    // The next change of the toggle named `name`: whether it is now
    // checked (pressed), or nothing within `timeout`.
    std::optional<bool> nextToggle(const std::string& name, double timeout = 30);
    // The program's tree now, as the reader reads it once it settled (or,
    // `settled` false, as it is: for reading again until something shows).
    std::vector<testsupport::AccessibleElement> tree(bool settled = true);
    // Reads the tree until an element of `role` (any when empty) named
    // `name` is in it (or, with `shown` false, none is).
    bool waitShown(const std::string& name, const std::string& role = "", bool shown = true, double timeout = 30);
    // Reads the tree until an element whose name holds `part` is in it.
    bool waitShownHolding(const std::string& part, double timeout = 30);
    // The value of the first element of `role` in the tree now.
    std::optional<double> valueOf(const std::string& role);
    // Waits for a line of the program's log that holds `text`.
    bool waitLog(const std::string& text, double timeout = 30);

    // Ctrl+Q; whether the program then ended with status 0 within 30 s.
    bool quit();

    // What happened, for a failure's message: the keys, the focus, the
    // program's last lines.
    std::string report() const;

private:
    std::optional<std::string> xdotool(const std::vector<std::string>& arguments);
    void note(const std::string& line);
    // The reader's answer to `command` ("tree", "peek" or "next").
    std::vector<testsupport::AccessibleElement> read(const char* command);
    // Reads the tree until `holds` it, at each change the program tells.
    bool waitRead(const std::function<bool(const std::vector<testsupport::AccessibleElement>&)>& holds, double timeout);

    testsupport::PrivateXServer x_;
    testsupport::PrivateSessionBus bus_;
    std::unique_ptr<testsupport::AccessibleReader> server_;
    std::unique_ptr<testsupport::AccessibleReader> program_;
    std::unique_ptr<testsupport::AccessibleReader> reader_;
    std::string window_;
    std::string journal_;
    std::size_t logTaken_ = 0;
    double started_ = 0;
};

// Faults of a tree a person hears: a control with no name, a name in
// English, none of the controls taking the focus; empty when none.
std::string accessibleFaults(const std::vector<testsupport::AccessibleElement>& elements);
// The tree as lines (role and name, indented), for failure messages.
std::string describeAccessible(const std::vector<testsupport::AccessibleElement>& elements);

}  // namespace appwalk
