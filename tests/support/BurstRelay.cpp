#include "tests/support/BurstRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

// How often the threads look whether the relay ends.
constexpr int kPollMilliseconds = 50;
// The first burst follows the answer's first byte by this much, so that it
// carries what the server sends on connect.
constexpr auto kFirstBurstDelay = std::chrono::milliseconds(250);

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Sends all of `data`; false once the other side is gone.
bool sendAll(int fd, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Waits at most kPollMilliseconds for `fd` to be readable; answers what
// was read ("" when nothing yet) or false in `open` once it hung up.
std::string readSome(int fd, bool& open, int waitMilliseconds = kPollMilliseconds) {
    pollfd watched{fd, POLLIN, 0};
    if (::poll(&watched, 1, waitMilliseconds) <= 0) return {};
    char buffer[16384];
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) {
        open = false;
        return {};
    }
    return std::string(buffer, static_cast<std::size_t>(n));
}

}  // namespace

BurstRelay::BurstRelay(int serverPort, double periodSeconds) : serverPort_(serverPort), periodSeconds_(periodSeconds) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listenFd_, 16) != 0 || ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { accept(); });
}

BurstRelay::~BurstRelay() {
    stopping_ = true;
    if (acceptor_.joinable()) acceptor_.join();
    for (auto& connection : connections_) connection.join();
    if (listenFd_ >= 0) ::close(listenFd_);
}

std::string BurstRelay::urlFor(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void BurstRelay::accept() {
    while (!stopping_) {
        pollfd watched{listenFd_, POLLIN, 0};
        if (::poll(&watched, 1, kPollMilliseconds) <= 0) continue;
        int listener = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (listener >= 0) connections_.emplace_back([this, listener] { relay(listener); });
    }
}

void BurstRelay::relay(int listener) {
    int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(serverPort_);
    bool open = server >= 0 && ::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    // The request passes as it comes, until the answer's first byte.
    std::string held;
    while (open && !stopping_ && held.empty()) {
        std::string request = readSome(listener, open, 0);
        if (!request.empty() && !sendAll(server, request)) open = false;
        held = readSome(server, open);
    }
    auto nextBurst = Clock::now() + kFirstBurstDelay;
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(periodSeconds_));
    while (open && !stopping_) {
        held += readSome(server, open);
        if (Clock::now() < nextBurst) continue;
        if (!held.empty()) {
            if (!sendAll(listener, held)) break;
            ++bursts_;
            held.clear();
        }
        nextBurst += period;
    }
    if (!held.empty() && !stopping_) sendAll(listener, held);  // what the server sent before it ended
    if (server >= 0) ::close(server);
    ::close(listener);
}

}  // namespace testsupport
