// news_article_bench: a tap on the first row of the news kit's article list
// to the article's text shown, the first time in a process and the next
// time, against the bare GTK 4 window's first frame (bare_window, built by
// bench/app) as the machine's reference of the moment. It runs itself again
// under `xvfb-run -a`, starts the development server on a free port and
// runs `kestrel-news` with KESTREL_BENCH_REPORT=article 5 times (a fresh
// home each time), printing the medians with their aims (the first article
// at most 1.5 s, the next at most 300 ms), "met" or "NOT met".
// GTK is told to draw without GL, as the window host's tests run it.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr int kRuns = 5;
constexpr const char* kUnderXvfb = "KESTREL_ARTICLE_BENCH_UNDER_XVFB";

std::string run(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    pclose(pipe);
    return output;
}

double valueAfter(const std::string& text, const char* key) {
    auto at = text.find(key);
    return at == std::string::npos ? -1 : std::strtod(text.c_str() + at + std::strlen(key), nullptr);
}

double median(std::vector<double> values) {
    values.erase(std::remove(values.begin(), values.end(), -1.0), values.end());
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double bootMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<double>(now.tv_sec) * 1000 + static_cast<double>(now.tv_nsec) / 1e6;
}

void report(const char* figure, double value, double reference, double aim) {
    bool met = value >= 0 && value <= aim;
    std::printf("%-40s %8.1f ms  reference %8.1f ms  ratio %5.2f  aim <= %.0f ms  %s\n", figure, value, reference,
                reference > 0 ? value / reference : 0.0, aim, met ? "met" : "NOT met");
}

}  // namespace

int main(int, char** argv) {
    if (!std::getenv(kUnderXvfb)) {
        setenv(kUnderXvfb, "1", 1);
        std::string self = argv[0];
        char path[4096];
        ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
        if (length > 0) self.assign(path, static_cast<std::size_t>(length));
        int status = std::system(("xvfb-run -a -s '-screen 0 1024x768x24' '" + self + "'").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    }
    char home[] = "/tmp/kestrel-article-bench-XXXXXX";
    if (!mkdtemp(home)) {
        std::perror("mkdtemp");
        return 1;
    }
    std::string h = home;
    run("mkdir -p -m 700 '" + h + "/run'");
    setenv("XDG_RUNTIME_DIR", (h + "/run").c_str(), 1);
    setenv("GSK_RENDERER", "cairo", 1);
    setenv("GDK_DEBUG", "gl-disable", 1);
    setenv("GTK_A11Y", "none", 1);

    std::string serverLog = h + "/server.log";
    long serverPid = std::strtol(
        run(std::string("'") + KESTREL_DEVSERVER_PROGRAM + "' --port 0 > '" + serverLog + "' 2>&1 & echo $!").c_str(),
        nullptr, 10);
    std::string port;
    for (int i = 0; i < 100 && port.empty(); ++i) {
        std::string log = run("cat '" + serverLog + "'");
        auto at = log.find("http://127.0.0.1:");
        if (at != std::string::npos) port = std::to_string(std::atoi(log.c_str() + at + 17));
        if (port.empty()) usleep(100000);
    }
    if (port.empty()) {
        std::fprintf(stderr, "news_article_bench: the development server did not start\n");
        return 1;
    }
    std::string base = "http://127.0.0.1:" + port;
    setenv("KESTREL_SITE_BASE_URL", base.c_str(), 1);
    setenv("KESTREL_MEDIA_BASE_URL", base.c_str(), 1);
    setenv("KESTREL_ADSERVER_BASE_URL", base.c_str(), 1);

    std::vector<double> first, next, reference;
    for (int i = 0; i < kRuns; ++i) {
        std::string fresh = h + "/home" + std::to_string(i);
        run("mkdir -p -m 700 '" + fresh + "/config' '" + fresh + "/cache' '" + fresh + "/data'");
        std::string out = run("XDG_CONFIG_HOME='" + fresh + "/config' XDG_CACHE_HOME='" + fresh +
                              "/cache' XDG_DATA_HOME='" + fresh + "/data' KESTREL_BENCH_REPORT=article '" +
                              KESTREL_NEWS_PROGRAM + "' 2>/dev/null");
        first.push_back(valueAfter(out, "article-first-ms "));
        next.push_back(valueAfter(out, "article-next-ms "));
        double start = bootMilliseconds();
        double at = valueAfter(run(std::string("KESTREL_BENCH_REPORT=first-frame '") + KESTREL_BARE_WINDOW_PROGRAM +
                                   "' 2>/dev/null"),
                               "first-frame-at-ms ");
        reference.push_back(at < 0 ? -1 : at - start);
    }
    double bare = median(reference);
    report("first article, tap to text (median of 5)", median(first), bare, 1500);
    report("next article, tap to text (median of 5)", median(next), bare, 300);
    std::printf("(reference: the bare GTK 4 window's first frame, median of 5)\n");

    run("kill " + std::to_string(serverPid) + " 2>/dev/null");
    run("rm -rf '" + h + "'");
    return 0;
}
