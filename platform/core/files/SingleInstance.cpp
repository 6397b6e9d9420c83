/*
 * Keeps one running instance per user by pairing an flock on a lock file with a Unix stream socket
 * beside it. acquire opens the lock file and calls handOver, which loops. A launch that gets the
 * lock calls becomePrimary, which listens on the socket and registers acceptHandOver with the GLib
 * main loop. Any other launch connects, sends its arguments as NUL-terminated strings, and waits
 * for a one-byte acknowledgement. The primary reads each connection to end-of-file, answers it,
 * and gives the arguments to the handler, or queues them until setHandOverHandler is called.
 */
#include "platform/core/files/SingleInstance.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <glib-unix.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/core/diagnostics/Log.h"
#include "platform/core/files/Paths.h"

namespace core {

namespace {

// How long a later launch waits for the first one: to start listening (it
// may have just taken the lock) and to take the arguments.
constexpr int ConnectAttempts = 100;
// Together these give about 100 × 20 = 2000 ms of connect retries before a lock holder that never
// listens is given up on.
constexpr int ConnectPauseMilliseconds = 20;
constexpr int AnswerTimeoutMilliseconds = 5000;
// How long the first instance waits for a connected launch's arguments.
constexpr int ReadTimeoutMilliseconds = 2000;
// Any other byte, or none, means the hand-over was not taken.
constexpr char Acknowledgement = 'k';

SingleInstance::Role failed(ErrorPtr* error, long code, const std::string& why) {
    if (error) *error = Error::make(SingleInstanceErrorDomain, code, why);
    return SingleInstance::Role::Failed;
}

// This reads errno at once, so callers build the message before closing descriptors, which could
// change errno.
std::string systemError(const std::string& what) { return what + ": " + std::strerror(errno); }

// Returns false when the path and its NUL do not fit in sun_path. acquire checks this once, so
// later callers ignore the result.
bool socketAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

void closeIfOpen(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Waits for `fd` to be ready for `events` (poll's), at most `milliseconds`.
bool waitFor(int fd, short events, int milliseconds) {
    // Only an interrupted poll is retried, and it gets the full timeout again. A timeout or any
    // other error gives false.
    pollfd entry{fd, events, 0};
    for (;;) {
        int ready = ::poll(&entry, 1, milliseconds);
        if (ready < 0 && errno == EINTR) continue;
        return ready > 0;
    }
}

}  // namespace

SingleInstance::SingleInstance(std::string directory)
    : name_(Paths::applicationFolderName()), directory_(std::move(directory)) {}

// A non-primary has listenFd_ set to -1, so it never unlinks the running instance's socket.
SingleInstance::~SingleInstance() {
    if (sourceId_) g_source_remove(sourceId_);
    if (listenFd_ >= 0) {
        closeIfOpen(listenFd_);
        // Removed while the lock is still held, so never another's socket.
        ::unlink((directory_ + "/" + name_ + ".socket").c_str());
    }
    closeIfOpen(lockFd_);  // lets go of the lock
}

// A primary returns at once; after HandedOver or Failed, the whole attempt runs again.
SingleInstance::Role SingleInstance::acquire(const std::vector<std::string>& arguments, ErrorPtr* error) {
    if (role_ == Role::Primary) return role_;
    if (directory_.empty()) directory_ = Paths::runtimeDirectory(true);
    if (directory_.empty() || !Paths::createDirectories(directory_))
        return role_ = failed(error, SingleInstanceNoDirectory, systemError("cannot make the runtime directory"));
    sockaddr_un address;
    if (!socketAddress(directory_ + "/" + name_ + ".socket", address))
        return role_ = failed(error, SingleInstanceNoDirectory, "the runtime directory's path is too long");
    std::string lockPath = directory_ + "/" + name_ + ".lock";
    // O_NOFOLLOW makes open fail when the lock path is a symbolic link. The descriptor must stay
    // open while this instance is primary, since closing it releases the flock.
    lockFd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd_ < 0) return role_ = failed(error, SingleInstanceNoDirectory, systemError("cannot open " + lockPath));
    return role_ = handOver(arguments, error);
}

SingleInstance::Role SingleInstance::becomePrimary(ErrorPtr* error) {
    std::string path = directory_ + "/" + name_ + ".socket";
    sockaddr_un address;
    socketAddress(path, address);
    // A socket left by an instance that ended without removing it.
    ::unlink(path.c_str());
    // The socket is non-blocking so acceptHandOver can drain pending connections and stop at
    // EAGAIN rather than block the main loop.
    listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenFd_, 8) != 0) {
        std::string why = systemError("cannot listen on " + path);
        closeIfOpen(listenFd_);
        closeIfOpen(lockFd_);
        return failed(error, SingleInstanceNoDirectory, why);
    }
    // `this` is passed raw to the callback, so the destructor removes sourceId_ before closing
    // anything.
    sourceId_ = g_unix_fd_add(
        listenFd_, G_IO_IN,
        [](int, GIOCondition, gpointer self) -> gboolean {
            static_cast<SingleInstance*>(self)->acceptHandOver();
            return G_SOURCE_CONTINUE;
        },
        this);
    return Role::Primary;
}

SingleInstance::Role SingleInstance::handOver(const std::vector<std::string>& arguments, ErrorPtr* error) {
    sockaddr_un address;
    socketAddress(directory_ + "/" + name_ + ".socket", address);
    for (int attempt = 0; attempt < ConnectAttempts; ++attempt) {
        // The lock is asked for again at each turn: the running instance may
        // have just ended.
        if (::flock(lockFd_, LOCK_EX | LOCK_NB) == 0) return becomePrimary(error);
        // EINTR counts as a busy lock, so the turn still tries the socket.
        if (errno != EWOULDBLOCK && errno != EINTR) {
            std::string why = systemError("cannot lock");
            closeIfOpen(lockFd_);
            return failed(error, SingleInstanceNoDirectory, why);
        }
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) break;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            // The running instance took the lock and is not listening yet.
            ::poll(nullptr, 0, ConnectPauseMilliseconds);
            continue;
        }
        // From here this process ends as HandedOver or Failed, never as primary, so the lock is no
        // longer needed.
        closeIfOpen(lockFd_);
        std::string message;
        // {"a", ""} becomes the three bytes a\0\0. No arguments sends zero bytes, which the
        // primary reads as an empty list.
        for (const std::string& argument : arguments) message.append(argument).push_back('\0');
        bool sent = message.size() <= MaximumHandOverSize;
        for (std::size_t at = 0; sent && at < message.size();) {
            // MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE; partial sends
            // advance `at`.
            ssize_t n = ::send(fd, message.data() + at, message.size() - at, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0)
                sent = false;
            else
                at += static_cast<std::size_t>(n);
        }
        ::shutdown(fd, SHUT_WR);
        // The write half was shut down just above so the primary sees end-of-file, which is how it
        // knows the message is whole.
        char answer = 0;
        bool taken = sent && waitFor(fd, POLLIN, AnswerTimeoutMilliseconds) && ::read(fd, &answer, 1) == 1 &&
                     answer == Acknowledgement;
        ::close(fd);
        if (!taken) return failed(error, SingleInstanceNoAnswer, "the running instance did not take the hand-over");
        return Role::HandedOver;
    }
    closeIfOpen(lockFd_);
    return failed(error, SingleInstanceNoAnswer, "another instance holds the lock but does not answer");
}

// Accepts until accept4 fails and handles each connection synchronously on the main loop.
void SingleInstance::acceptHandOver() {
    for (;;) {
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR) continue;
            return;  // none left (EAGAIN), or a failed one that the next turn meets again
        }
        std::string message;
        bool complete = false;
        char buffer[4096];
        // At most MaximumHandOverSize plus one 4096-byte read is held. A timeout leaves complete
        // false.
        while (message.size() <= MaximumHandOverSize && waitFor(fd, POLLIN, ReadTimeoutMilliseconds)) {
            ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                complete = n == 0;
                break;
            }
            message.append(buffer, static_cast<std::size_t>(n));
        }
        // A trailing NUL guarantees that each find below succeeds. An empty message passes and
        // gives no arguments.
        if (!complete || message.size() > MaximumHandOverSize || (!message.empty() && message.back() != '\0')) {
            CORE_LOG("%s: a hand-over that was cut short or too long is dropped", name_.c_str());
            ::close(fd);
            continue;
        }
        std::vector<std::string> arguments;
        for (std::size_t at = 0; at < message.size();) {
            std::size_t end = message.find('\0', at);
            arguments.emplace_back(message, at, end - at);
            at = end + 1;
        }
        ::send(fd, &Acknowledgement, 1, MSG_NOSIGNAL);
        ::close(fd);
        // Queued lists keep their arrival order for setHandOverHandler.
        if (handler_)
            handler_(arguments);
        else
            pending_.push_back(std::move(arguments));
    }
}

void SingleInstance::setHandOverHandler(HandOverHandler handler) {
    handler_ = std::move(handler);
    // An empty handler only clears the current one; the queue waits for a real handler.
    if (!handler_) return;
    // A moved-from vector's contents are unspecified, hence the clear(); each queued list is then
    // delivered once.
    auto pending = std::move(pending_);
    pending_.clear();
    for (const auto& arguments : pending) handler_(arguments);
}

}  // namespace core
