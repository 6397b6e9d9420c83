#pragma once
// benchsupport: the pieces of the benches that time whole programs
// (bench/app, bench/news): a command's output, a figure read from it, the
// boot-time clock, a run again under a private Xvfb, the applications'
// environment and home, and the development
// server on a free port.

#include <optional>
#include <string>
#include <vector>

namespace benchsupport {

// The command's standard output (through the shell); `status`, when given,
// gets its exit status (-1 when it did not exit).
std::string run(const std::string& command, int* status = nullptr);
// The number after `key` in `text`, or -1 when the key is not there.
double valueAfter(const std::string& text, const char* key);
// Milliseconds of CLOCK_BOOTTIME, the clock the programs report on.
double bootMilliseconds();
// The median of the figures, those of -1 ("no figure") left out; -1 when
// none is left.
double median(std::vector<double> values);
// `text` as one word of a shell command, whatever it holds.
std::string shellQuoted(const std::string& text);
// Unless `marker` is set in the environment: sets it and runs this program
// again, with the same arguments, under xvfb-run, answering its exit status
// (the caller returns it). Answers nothing when this is already the run
// under Xvfb.
std::optional<int> rerunUnderXvfb(const char* marker, int argc, char** argv);

// The environment the benches launch the applications in: GTK drawing
// without GL and without the accessibility bus (as the window host's tests
// run it), the audio to a fake sink that keeps time.
void setApplicationEnvironment();
// Makes `home`'s config, cache, data and run folders (private) and sets
// the XDG variables to them, so the programs launched next keep their
// files there.
void useHome(const std::string& home);
// Points the applications' site, media and ad server (KESTREL_*_BASE_URL)
// at `baseURL`.
void pointServicesAt(const std::string& baseURL);

struct DevServer {
    long pid = 0;
    std::string baseURL;  // "http://127.0.0.1:<port>"
};
// Starts the development server `program` on a free port, its log in
// `log`, and points the programs' site, media and ad server at it
// (KESTREL_*_BASE_URL). Nothing when it did not start within 10 s.
std::optional<DevServer> startDevServer(const std::string& program, const std::string& log);
void stop(const DevServer& server);

}  // namespace benchsupport
