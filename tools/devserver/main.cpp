// devserver: serves the sample answers of tools/devserver/data/ on
// 127.0.0.1:8642 (or the port asked for) until interrupted. See README.md
// beside this file.
//
//   devserver [--port N] [--now SECONDS] [DATA-FOLDER]     N = 0: a free port, printed
//
// Every date the server answers counts back from its start (or from SECONDS
// since 1970, also read from KESTREL_DEVSERVER_NOW), so its data reads as
// recent on any day.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/core/files/Paths.h"
#include "platform/core/threads/ProgramEnd.h"
#include "tools/fixtureserver/FixtureServer.h"
#include "tools/devserver/DevServerPresent.h"
#include "tools/devserver/DevServerRoutes.h"

namespace {
constexpr int Port = 8642;
}

int main(int argc, char** argv) {
    // However main ends, it ends as every program does (no queue of the
    // core's runs on while exit() tears down).
    core::Paths::setApplicationFolderName("devserver");
    core::ProgramEnd programEnd;
    std::string root = KESTREL_DEVSERVER_DATA;
    int port = Port;
    std::time_t start = devserver::startMoment();
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--port") {
            char* end = nullptr;
            long n = i + 1 < argc ? std::strtol(argv[i + 1], &end, 10) : -1;
            if (i + 1 >= argc || *end || n < 0 || n > 65535) {
                std::fprintf(stderr, "devserver: --port takes a port number (0: any free port)\n");
                return 2;
            }
            port = static_cast<int>(n);
            ++i;
        } else if (arg == "--now") {
            char* end = nullptr;
            long long seconds = i + 1 < argc ? std::strtoll(argv[i + 1], &end, 10) : -1;
            if (i + 1 >= argc || *end || seconds <= 0) {
                std::fprintf(stderr, "devserver: --now takes a number of seconds since 1970\n");
                return 2;
            }
            start = static_cast<std::time_t>(seconds);
            ++i;
        } else if (arg == "--help" || arg == "-h") {
            std::printf("usage: devserver [--port N] [--now SECONDS] [DATA-FOLDER]\n");
            return 0;
        } else if (arg.starts_with("-")) {
            std::fprintf(stderr, "devserver: unknown option %s\n", arg.c_str());
            return 2;
        } else {
            root = arg;
        }
    }

    // Block the stop signals before the server starts its threads, so that
    // they all inherit the mask and only sigwait below receives the signal.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    fixtureserver::FixtureServer server(root, port);
    if (!server.isListening()) {
        std::fprintf(stderr, "devserver: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    // The data's dates count back from the start; the radio's clock, the
    // track history and the comments follow the clock itself.
    devserver::installAll(server, root, KESTREL_SAMPLE_CLIP, start);
    std::printf("devserver: serving %s on %s\n", root.c_str(), server.baseURL().c_str());
    std::fflush(stdout);

    int received = 0;
    sigwait(&stopSignals, &received);
    server.stop();
    std::printf("devserver: stopped, %zu requests served\n", server.requestCount());
    return 0;
}
