// devserver: serves the sample answers of tools/devserver/data/ on
// 127.0.0.1:8642 until interrupted. See README.md beside this file.
//
//   devserver [DATA-FOLDER]

#include <csignal>
#include <cstdio>
#include <string>

#include "tools/fixtureserver/FixtureServer.h"
#include "tools/devserver/DevServerNewsSession.h"
#include "tools/devserver/DevServerRadioClock.h"
#include "tools/devserver/DevServerShows.h"
#include "tools/devserver/DevServerNewsComments.h"

namespace {
constexpr int Port = 8642;
}

int main(int argc, char** argv) {
    std::string root = argc > 1 ? argv[1] : KESTREL_DEVSERVER_DATA;

    // Block the stop signals before the server starts its threads, so that
    // they all inherit the mask and only sigwait below receives the signal.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    fixtureserver::FixtureServer server(root, Port);
    if (!server.isListening()) {
        std::fprintf(stderr, "devserver: cannot listen on 127.0.0.1:%d\n", Port);
        return 1;
    }
    devserver::installNewsSession(server, root, devserver::samplePassword());
    devserver::installRadioClock(server, root, server.baseURL());
    devserver::installShows(server, server.baseURL());
    devserver::installNewsComments(server);
    std::printf("devserver: serving %s on %s\n", root.c_str(), server.baseURL().c_str());
    std::fflush(stdout);

    int received = 0;
    sigwait(&stopSignals, &received);
    server.stop();
    std::printf("devserver: stopped, %zu requests served\n", server.requestCount());
    return 0;
}
