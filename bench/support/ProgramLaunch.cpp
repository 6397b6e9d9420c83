/*
 * Launches and measures the programs the benches time. It runs shell commands and reads figures
 * from their output, reruns the bench under xvfb-run, sets the GTK and XDG environment for a
 * configuration, and starts a development server whose port it reads from the server's log. Memory
 * figures come from /proc: processes() reads every /proc/PID/stat to get parent links, memoryOf
 * follows them down from one pid and sums smaps_rollup per group, and residentByMapping splits one
 * process's smaps by mapping name. HeldProgram forks a shell that execs the command with its stdin
 * and stdout on pipes, so waitFor can read until a report line appears, and finish closes stdin,
 * drains the output, and reaps the program or kills it at a deadline.
 */
#include "bench/support/ProgramLaunch.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace benchsupport {

// Only stdout is captured; stderr passes through. When popen fails, the result is empty and
// `status` is left unwritten.
std::string run(const std::string& command, int* status) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    int s = pclose(pipe);
    // pclose answers a wait status. A program ended by a signal gives -1.
    if (status) *status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    return output;
}

double valueAfter(const std::string& text, const char* key) {
    auto at = text.find(key);
    // strtod starts right after the key, so "load: 12.5 ms" with key "load: " gives 12.5. A key
    // followed by no number gives 0, not -1.
    return at == std::string::npos ? -1 : std::strtod(text.c_str() + at + std::strlen(key), nullptr);
}

double bootMilliseconds() {
    timespec now{};
    // CLOCK_BOOTTIME keeps counting through suspend.
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<double>(now.tv_sec) * 1000 + static_cast<double>(now.tv_nsec) / 1e6;
}

double median(std::vector<double> values) {
    // -1 marks a missing figure and is matched exactly before sorting.
    values.erase(std::remove(values.begin(), values.end(), -1.0), values.end());
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    // An even count takes the upper middle: {4,1,3,2} sorts to 1,2,3,4 and index 2 gives 3.
    return values[values.size() / 2];
}

std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    // Each quote becomes '\'', which closes the quoting, adds an escaped quote and reopens, so
    // it's becomes 'it'\''s'.
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::optional<int> rerunUnderXvfb(const char* marker, int argc, char** argv) {
    // The marker is set only in the rerun, so its presence tells the caller to go on and measure.
    if (std::getenv(marker)) return std::nullopt;
    // It is set before std::system so the child inherits it and does not rerun itself again.
    setenv(marker, "1", 1);
    std::string self = argv[0];
    char path[4096];
    // readlink does not NUL-terminate, so the length bounds the copy. On failure argv[0] is kept.
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length > 0) self.assign(path, static_cast<std::size_t>(length));
    // A desktop's session bus, as a person's programs have (GTK's
    // accessibility joins it), when there is none.
    std::string command =
        std::getenv("DBUS_SESSION_BUS_ADDRESS") || std::system("command -v dbus-run-session >/dev/null 2>&1") != 0
            ? ""
            : "dbus-run-session -- ";
    // -a makes xvfb-run pick a free display number.
    command += "xvfb-run -a -s '-screen 0 1024x768x24' " + shellQuoted(self);
    for (int i = 1; i < argc; ++i) command += ' ' + shellQuoted(argv[i]);
    int status = std::system(command.c_str());
    // A run that did not exit normally reports 1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

std::optional<DevServer> startDevServer(const std::string& program, const std::string& log) {
    DevServer server;
    // The shell backgrounds the server and echoes $!, its pid, which is the only output run sees.
    server.pid = std::strtol(run("'" + program + "' --port 0 > '" + log + "' 2>&1 & echo $!").c_str(), nullptr, 10);
    // Its port is in its first line.
    std::string port;
    // Up to 100 reads, 100 ms apart, give the server about 10 seconds to print its address.
    for (int i = 0; i < 100 && port.empty(); ++i) {
        std::string text = run("cat '" + log + "'");
        auto at = text.find("http://127.0.0.1:");
        if (at != std::string::npos) port = std::to_string(std::atoi(text.c_str() + at + 17));
        if (port.empty()) usleep(100000);
    }
    if (port.empty()) {
        // The server may be running without having printed its port, so it is killed before
        // failing.
        stop(server);
        return std::nullopt;
    }
    server.baseURL = "http://127.0.0.1:" + port;
    pointServicesAt(server.baseURL);
    return server;
}

std::vector<Configuration> configurationsFor(int argc, char** argv) {
    // Each "--gl" argument appends one more GL entry after the two fixed ones.
    std::vector<Configuration> configurations = {Configuration::Defaults, Configuration::Cairo};
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gl") == 0) configurations.push_back(Configuration::GL);
    return configurations;
}

const char* nameOf(Configuration configuration) {
    switch (configuration) {
        case Configuration::Defaults:
            return "defaults";
        case Configuration::Cairo:
            return "cairo";
        case Configuration::GL:
            return "gl";
    }
    // Reached only for a value outside the three enumerators.
    return "";
}

void setApplicationEnvironment(Configuration configuration) {
    // Clearing first keeps one configuration's variables from carrying into the next launch.
    unsetenv("GSK_RENDERER");
    unsetenv("GDK_DEBUG");
    unsetenv("GTK_A11Y");
    if (configuration == Configuration::Cairo) {
        setenv("GSK_RENDERER", "cairo", 1);
        setenv("GDK_DEBUG", "gl-disable", 1);
        setenv("GTK_A11Y", "none", 1);
    } else if (configuration == Configuration::GL) {
        setenv("GSK_RENDERER", "gl", 1);
    }
    setenv("KESTREL_AUDIO_SINK", "fakesink sync=true", 1);
}

namespace {

// The kB of the fields of /proc/PID/smaps_rollup: Rss, and the private ones.
void addMemoryOf(long pid, Memory& memory) {
    // A process that has already exited has no file, so it adds nothing and is not counted. The
    // fields are in kB, hence the division by 1024.
    std::FILE* file = std::fopen(("/proc/" + std::to_string(pid) + "/smaps_rollup").c_str(), "r");
    if (!file) return;
    char line[256];
    while (std::fgets(line, sizeof line, file)) {
        if (std::strncmp(line, "Rss:", 4) == 0) memory.residentMB += std::strtod(line + 4, nullptr) / 1024;
        if (std::strncmp(line, "Private_Clean:", 14) == 0) memory.privateMB += std::strtod(line + 14, nullptr) / 1024;
        if (std::strncmp(line, "Private_Dirty:", 14) == 0) memory.privateMB += std::strtod(line + 14, nullptr) / 1024;
    }
    std::fclose(file);
    ++memory.processes;
}

// The parent and name of every process.
struct ProcessEntry {
    long pid, parent;
    std::string name;
};
std::vector<ProcessEntry> processes() {
    std::vector<ProcessEntry> all;
    DIR* proc = opendir("/proc");
    if (!proc) return all;
    while (dirent* entry = readdir(proc)) {
        char* end = nullptr;
        long pid = std::strtol(entry->d_name, &end, 10);
        // Skips entries that are not wholly a positive number, such as "self".
        if (pid <= 0 || *end) continue;
        std::FILE* file = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
        if (!file) continue;
        char text[1024] = {};
        std::size_t n = std::fread(text, 1, sizeof text - 1, file);
        std::fclose(file);
        // n is at most 1023, so the terminator fits.
        text[n] = 0;
        // "pid (name) state ppid ...": the name may hold spaces and parentheses.
        char* open = std::strchr(text, '(');
        // The last ')' closes the name even when the name itself holds one.
        char* close = std::strrchr(text, ')');
        if (!open || !close || close < open) continue;
        // +4 steps over ") S " (parenthesis, space, one-letter state, space) to the parent pid: in
        // "42 (sh) S 7 …" it lands on 7.
        long parent = std::strtol(close + 4, nullptr, 10);
        all.push_back({pid, parent, std::string(open + 1, close)});
    }
    closedir(proc);
    return all;
}

}  // namespace

ProgramMemory memoryOf(long pid) {
    ProgramMemory memory;
    auto all = processes();
    std::vector<ProcessEntry> tree;
    for (const auto& p : all)
        if (p.pid == pid) tree.push_back(p);
    // Indexing, not iterators, because push_back grows the vector during the walk. Each process
    // has one parent, so each descendant is appended once, breadth-first. An unknown pid leaves
    // every figure zero.
    for (std::size_t i = 0; i < tree.size(); ++i)
        for (const auto& p : all)
            if (p.parent == tree[i].pid) tree.push_back(p);
    for (const auto& p : tree) {
        // The kernel keeps 15 characters of a name.
        if (p.name.starts_with("WebKitWebProces"))
            addMemoryOf(p.pid, memory.web);
        else if (p.name.starts_with("WebKitNetworkPr"))
            addMemoryOf(p.pid, memory.network);
        else
            addMemoryOf(p.pid, memory.application);
    }
    return memory;
}

std::vector<MappingShare> residentByMapping(long pid, std::size_t count) {
    std::vector<MappingShare> shares;
    std::FILE* file = std::fopen(("/proc/" + std::to_string(pid) + "/smaps").c_str(), "r");
    if (!file) return shares;
    // Finds or appends the entry for a name. The reference is used at once, before any later
    // push_back could move it.
    auto shareOf = [&](const std::string& name) -> MappingShare& {
        for (auto& share : shares)
            if (share.name == name) return share;
        shares.push_back({name});
        return shares.back();
    };
    // Lines before the first header are counted under "[anon]".
    std::string current = "[anon]";
    char line[4096];
    while (std::fgets(line, sizeof line, file)) {
        // A mapping's first line: "start-end perms offset dev inode [name]".
        // Its field lines start with a capital and hold no dash before ':'.
        char* colon = std::strchr(line, ':');
        char* dash = std::strchr(line, '-');
        // A header's address range puts a dash before any colon (the device field's colon comes
        // later), while field lines such as "Rss:" start with a colon and no dash.
        if (dash && (!colon || dash < colon)) {
            char* name = line;
            // Skips the five fields before the name. name becomes null when the line has fewer
            // fields.
            for (int field = 0; field < 5 && name; ++field) {
                name = std::strchr(name, ' ');
                if (name) name += std::strspn(name, " ");
            }
            std::string text = name ? name : "";
            while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
            if (text.empty())
                current = "[anon]";
            else if (text.front() == '[')
                current = text.starts_with("[stack") ? "[stack]" : text;
            else
                current = text.substr(text.rfind('/') + 1);
            continue;
        }
        if (std::strncmp(line, "Rss:", 4) == 0) shareOf(current).residentMB += std::strtod(line + 4, nullptr) / 1024;
        if (std::strncmp(line, "Private_Clean:", 14) == 0 || std::strncmp(line, "Private_Dirty:", 14) == 0)
            shareOf(current).privateMB += std::strtod(line + 14, nullptr) / 1024;
    }
    std::fclose(file);
    std::sort(shares.begin(), shares.end(),
              [](const MappingShare& a, const MappingShare& b) { return a.residentMB > b.residentMB; });
    if (shares.size() > count) shares.resize(count);
    return shares;
}

HeldProgram::HeldProgram(const std::string& command) {
    int input[2], output[2];
    // O_CLOEXEC keeps the shell from inheriting the pipe ends it should not hold. dup2 in the
    // child makes copies on 0 and 1 without that flag.
    if (pipe2(input, O_CLOEXEC) != 0) return;
    if (pipe2(output, O_CLOEXEC) != 0) {
        close(input[0]);
        close(input[1]);
        return;
    }
    // env runs the command in the same process, after its variables.
    std::string line = "exec env " + command;
    pid_t child = fork();
    if (child == 0) {
        dup2(input[0], 0);
        dup2(output[1], 1);
        // The shell execs env, and env execs the command, so pid_ ends up being the program
        // itself.
        execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
        // 127 when the shell could not be exec'd.
        _exit(127);
    }
    // The parent drops the child's ends so that EOF on out_ means the child closed stdout, and
    // closing in_ gives the child EOF on stdin.
    close(input[0]);
    close(output[1]);
    in_ = input[1];
    out_ = output[0];
    pid_ = child;
    // When fork fails, finish(0) closes both pipes at once and skips reaping.
    if (child < 0) finish(0);
}

HeldProgram::~HeldProgram() { finish(); }

bool HeldProgram::readSome(double seconds) {
    if (out_ < 0) return false;
    pollfd entry{out_, POLLIN, 0};
    // A timeout or poll error answers false but leaves out_ open. Only EOF or a read error closes
    // it.
    if (poll(&entry, 1, static_cast<int>(seconds * 1000)) <= 0) return false;
    char buffer[4096];
    ssize_t n = read(out_, buffer, sizeof buffer);
    if (n <= 0) {
        close(out_);
        out_ = -1;
        return false;
    }
    output_.append(buffer, static_cast<std::size_t>(n));
    return true;
}

bool HeldProgram::waitFor(const char* key, double seconds) {
    double end = bootMilliseconds() + seconds * 1000;
    for (;;) {
        auto at = output_.find(key);
        // The newline after the key ensures the whole line is in output_ before true is answered.
        if (at != std::string::npos && output_.find('\n', at) != std::string::npos) return true;
        double left = (end - bootMilliseconds()) / 1000;
        // A false read with time left and output still open (such as an interrupted poll) just
        // loops again.
        if (left <= 0 || !readSome(left)) {
            if (out_ < 0 || left <= 0) return false;
        }
    }
}

void HeldProgram::finish(double seconds) {
    if (in_ >= 0) close(in_);
    in_ = -1;
    // One deadline covers both draining the output and waiting for the exit.
    double end = bootMilliseconds() + seconds * 1000;
    while (out_ >= 0) {
        double left = (end - bootMilliseconds()) / 1000;
        if (left <= 0) break;
        readSome(left);
    }
    if (out_ >= 0) close(out_);
    out_ = -1;
    if (pid_ > 0) {
        int status = 0;
        // Polls every 10 ms. At the deadline it sends SIGTERM and then waits without a limit.
        while (waitpid(static_cast<pid_t>(pid_), &status, WNOHANG) == 0) {
            if (bootMilliseconds() >= end) {
                kill(static_cast<pid_t>(pid_), SIGTERM);
                waitpid(static_cast<pid_t>(pid_), &status, 0);
                break;
            }
            usleep(10000);
        }
    }
    pid_ = -1;
}

void useHome(const std::string& home) {
    // With -p, the 700 mode applies to the last folder of each path.
    for (const char* sub : {"/config", "/cache", "/data", "/run"}) run("mkdir -p -m 700 '" + home + sub + "'");
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home + "/run").c_str(), 1);
}

void pointServicesAt(const std::string& baseURL) {
    for (const char* variable : {"KESTREL_SITE_BASE_URL", "KESTREL_MEDIA_BASE_URL", "KESTREL_ADSERVER_BASE_URL"})
        setenv(variable, baseURL.c_str(), 1);
}

void stop(const DevServer& server) {
    // A pid of 0 (strtol found no number) sends nothing. kill's errors are discarded.
    if (server.pid > 0) run("kill " + std::to_string(server.pid) + " 2>/dev/null");
}

}  // namespace benchsupport
