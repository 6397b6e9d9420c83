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
// again, with the same arguments, under xvfb-run (and dbus-run-session
// where there is no session bus), answering its exit status
// (the caller returns it). Answers nothing when this is already the run
// under Xvfb.
std::optional<int> rerunUnderXvfb(const char* marker, int argc, char** argv);

// The configurations the benches launch the programs in:
//   Defaults  what a person gets: GTK's settings left alone (the renderer
//             the program chooses, the accessibility bus);
//   Cairo     GTK drawing with Cairo and without GL and without the
//             accessibility bus, as the window host's tests run it;
//   GL        GTK's GL renderer asked for, the accessibility bus on.
enum class Configuration { Defaults, Cairo, GL };
// The configurations a bench measures: Defaults and Cairo, and GL after
// them when one of its arguments is "--gl".
std::vector<Configuration> configurationsFor(int argc, char** argv);
// A short name for a figure's line ("defaults", "cairo", "gl").
const char* nameOf(Configuration configuration);
// Sets GTK's variables to `configuration` (and the audio to a fake sink
// that keeps time).
void setApplicationEnvironment(Configuration configuration = Configuration::Cairo);

// The memory of a program and its descendants at one moment, from
// /proc/PID/smaps_rollup: resident and private (clean and dirty) in MB,
// WebKit's web and network processes apart from the rest.
struct Memory {
    double residentMB = 0;
    double privateMB = 0;
    int processes = 0;
};
struct ProgramMemory {
    Memory application;  // the program and every other descendant
    Memory web;          // WebKitWebProcess
    Memory network;      // WebKitNetworkProcess
};
ProgramMemory memoryOf(long pid);
// What holds the process's resident memory, from /proc/PID/smaps: the MB of
// each mapped file (by its name) and of "[heap]", "[stack]" and "[anon]"
// (every other anonymous mapping), largest first, at most `count`.
struct MappingShare {
    std::string name;
    double residentMB = 0;
    double privateMB = 0;
};
std::vector<MappingShare> residentByMapping(long pid, std::size_t count);

// A program started through the shell (`exec` of `command`), its standard
// output read here and its standard input a pipe this end holds: with
// KESTREL_BENCH_HOLD=1 the programs wait, after their report line, until
// that pipe closes, so that their memory can be read meanwhile.
class HeldProgram {
public:
    explicit HeldProgram(const std::string& command);
    ~HeldProgram();
    HeldProgram(const HeldProgram&) = delete;
    HeldProgram& operator=(const HeldProgram&) = delete;
    long pid() const { return pid_; }
    // Reads the output until a whole line holds `key` (true) or the
    // output ends or `seconds` pass (false).
    bool waitFor(const char* key, double seconds);
    // What it printed so far.
    const std::string& output() const { return output_; }
    // Closes its input, reads the rest of its output (at most `seconds`,
    // then it is killed) and reaps it.
    void finish(double seconds = 30);

private:
    bool readSome(double seconds);
    long pid_ = -1;
    int in_ = -1, out_ = -1;
    std::string output_;
};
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
