#pragma once
// A real streaming server for the live radio's tests: Debian's icecast2,
// started by the test itself as a plain process on a free loopback port
// (no system service), with a configuration file of its own in the test's
// home, and fed by a real source: gst-launch-1.0 encoding a tone to MP3 and
// sending it with shout2send, as a station's encoder does. Each listener
// gets a burst of the last 64 KB on connect, as the server's default is.
//
//   if (!testsupport::IcecastServer::isInstalled()) GTEST_SKIP() << "icecast2 is not installed";
//   testsupport::IcecastServer icecast;
//   ASSERT_TRUE(icecast.start()) << icecast.failure();
//   ASSERT_TRUE(icecast.startSource()) << icecast.failure();
//   radio->setSourceURL(icecast.streamURL());
//   icecast.stopSource();   // the stream ends for its listeners
//   icecast.pause();        // SIGSTOP: the server stalls; resume() goes on
//   icecast.kill();         // gone: connections are refused; start() again
//
// The waits (the server answering, the mount going live) turn the main run
// loop; every process started is ended by the destructor. Running as root,
// the server gives up its rights for nobody's, as it asks to.

#include <string>

typedef struct _GSubprocess GSubprocess;

namespace testsupport {

class IcecastServer {
public:
    // Whether the icecast2 program is on the PATH (scripts/install-deps.sh installs it).
    static bool isInstalled();

    // Picks a free loopback port and writes the configuration; starts nothing.
    IcecastServer();
    ~IcecastServer();
    IcecastServer(const IcecastServer&) = delete;
    IcecastServer& operator=(const IcecastServer&) = delete;

    // Starts the server (again, on the same port) and waits until it
    // answers. False, with failure() saying why, when it does not.
    bool start();
    // Ends the server at once (SIGKILL), as a crash would.
    void kill();
    // Stalls the server (SIGSTOP), and lets it go on (SIGCONT).
    void pause();
    void resume();

    // Starts the source on the mount (an MP3 tone at `kbps`, at the pace it
    // plays) and waits until the server lists it.
    bool startSource(int kbps = 64);
    // Ends the source's process: the stream ends for its listeners.
    void stopSource();
    bool sourceRuns() const;

    int port() const { return port_; }
    // http://127.0.0.1:<port>/live.mp3
    std::string streamURL() const;
    const std::string& failure() const { return failure_; }

private:
    bool mountIsLive();
    bool answers();

    int port_ = 0;
    std::string folder_;
    std::string password_;
    std::string failure_;
    std::string lastAnswer_;
    GSubprocess* server_ = nullptr;
    GSubprocess* source_ = nullptr;
    bool paused_ = false;
};

}  // namespace testsupport
