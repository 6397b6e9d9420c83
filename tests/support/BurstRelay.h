#pragma once
// A relay on loopback in front of a stream, passing it on in bursts, as
// proxies and mobile links do: each listener's request goes to the server
// behind it as it came, and the answer comes back held and sent every
// `periodSeconds` (the first burst, the answer's start with what the server
// sent on connect, a quarter of a second after its first byte).
//
//   testsupport::BurstRelay relay(icecast.port(), 4);
//   ASSERT_TRUE(relay.isListening());
//   player = AudioPlayer::playerWithURL(relay.urlFor("/live.mp3"));
//
// Plain threads and sockets: a listener's connection lives on a thread of
// its own until either side hangs up or the relay ends (its destructor).

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class BurstRelay {
public:
    BurstRelay(int serverPort, double periodSeconds);
    ~BurstRelay();
    BurstRelay(const BurstRelay&) = delete;
    BurstRelay& operator=(const BurstRelay&) = delete;

    bool isListening() const { return port_ > 0; }
    int port() const { return port_; }
    // http://127.0.0.1:<port><path>
    std::string urlFor(const std::string& path) const;
    // The bursts sent to listeners so far.
    int bursts() const { return bursts_.load(); }

private:
    void accept();
    void relay(int listener);

    int serverPort_;
    double periodSeconds_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> bursts_{0};
    std::thread acceptor_;
    std::vector<std::thread> connections_;  // the acceptor's only
};

}  // namespace testsupport
