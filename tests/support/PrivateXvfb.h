#pragma once
// Window tests run on a virtual X server of their own (xvfb-run -a), never
// on the display of the person running them (a click moves the pointer)
// and also on a machine with no display at all, as CI is.
//
// A test that opens windows in its own process runs itself again, alone,
// in a child under xvfb-run; the parent reports the child's outcome:
//
//   TEST(WindowHostTest, TakesAClick) {
//       if (testsupport::rerunUnderPrivateXvfb()) return;  // the child's outcome is reported
//       std::string reason;
//       if (!ui::WindowHost::openDisplay(&reason)) GTEST_SKIP() << reason;
//       testsupport::announceDisplayOpened();
//       ...  // on the private X server
//   }
//
// A test that runs a program in a window puts privateXvfbCommand() before
// the program's command line:
//
//   std::optional<std::string> xvfb = testsupport::privateXvfbCommand();
//   if (!xvfb) GTEST_SKIP() << "xvfb-run is not installed";
//   std::system((*xvfb + " '" PROGRAM "' --window-snapshot out.png").c_str());
//
// A test that drives programs from outside (keys through the X server) keeps
// an X server of its own for as long as it lives: Xvfb started with
// -displayfd picks a free display itself, so tests running side by side
// never take the same one (xvfb-run -a can, when two start at once).
//
//   testsupport::PrivateXServer x;
//   if (!x.isRunning()) GTEST_SKIP() << x.failure();
//   ... {"DISPLAY", x.display()} in the program's environment
//
// Both give the toolkit its quick start without GL (GTK starts in about a
// tenth of a second that way; pictures come from its Cairo renderer).

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct PrivateXvfbOptions {
    // Texts of the child's output that make the test a skip rather than a
    // failure (a part the machine lacks, such as the web engine).
    std::vector<std::string> skipWhenOutputHas;
};

// In the test's process: runs the current test again in a child process
// under xvfb-run, prints the child's output, records its outcome (a
// failure with the output when the child failed; a skip with the reason
// when xvfb-run is missing, no X server started, or the output holds one of
// the options' texts) and answers true; the test then returns. In the
// child: answers false, and the test goes on on the private X server.
bool rerunUnderPrivateXvfb(const PrivateXvfbOptions& options = {});

// Whether this process is such a child.
bool isUnderPrivateXvfb();

// Said by the child once its display answered: the parent tells a child that
// had an X server from one that never got one by this line.
void announceDisplayOpened();

class PrivateXServer {
public:
    // Starts Xvfb on a free display; failure() says why when it could not.
    PrivateXServer();
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    bool isRunning() const { return !display_.empty(); }
    // ":N", the value of DISPLAY for a program shown on it.
    const std::string& display() const { return display_; }
    const std::string& failure() const { return failure_; }

private:
    struct Native;
    std::unique_ptr<Native> native_;
    std::string display_;
    std::string failure_;
};

// The command prefix that runs a program in a window on a private X server
// ("env GSK_RENDERER=cairo ... xvfb-run -a", words a shell splits), or
// nothing when xvfb-run is not installed.
std::optional<std::string> privateXvfbCommand();

}  // namespace testsupport
