#pragma once
// core::SingleInstance: one running instance of an application per user. The
// first launch takes an exclusive lock on "<name>.lock" in the user's runtime
// directory and listens on "<name>.socket" beside it, <name> being the
// program's (core::Paths); a later launch finds the lock taken, hands its
// arguments (what it was asked to open) over the socket to the first, and
// ends. The first hears them on the main run loop.
//
//   int main(int argc, char** argv) {
//       core::Paths::setApplicationFolderName("kestrel-radio");
//       ...
//       core::SingleInstance instance;
//       core::ErrorPtr error;
//       switch (instance.acquire({argv + 1, argv + argc}, &error)) {
//           case core::SingleInstance::Role::HandedOver: return 0;  // the first one shows them
//           case core::SingleInstance::Role::Failed: log error; return 1;
//           case core::SingleInstance::Role::Primary: break;
//       }
//       instance.setHandOverHandler([](const std::vector<std::string>& arguments) { ...open them, raise the window... });
//       ... run the application; the instance lives as long as it ...
//   }
//
// The lock is an flock(2) on an open file: the system lets it go when the
// process ends however it ends, so a crashed first instance never blocks the
// next launch. The directory is the user's own (mode 0700), so no other user
// can reach the socket. Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "platform/core/objects/Error.h"

namespace core {

inline constexpr const char* SingleInstanceErrorDomain = "core.SingleInstance";
enum SingleInstanceError : long {
    SingleInstanceNoDirectory = 2,  // the runtime directory cannot be made or used
    SingleInstanceNoAnswer = 3,     // the running instance took no hand-over
};

class SingleInstance {
public:
    enum class Role {
        Primary,     // this process is the running instance
        HandedOver,  // another one runs and took the arguments: end this one
        Failed,      // neither (the error says why)
    };
    using HandOverHandler = std::function<void(const std::vector<std::string>& arguments)>;

    // Named after the program (Paths::applicationFolderName()). `directory`:
    // where the lock and socket live (Paths::runtimeDirectory() when empty).
    explicit SingleInstance(std::string directory = {});
    // The primary lets go of its lock and removes its socket.
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the lock, or hands `arguments` to the instance that holds it and
    // waits (a few seconds at most) for it to take them.
    Role acquire(const std::vector<std::string>& arguments, ErrorPtr* error);
    Role role() const noexcept { return role_; }

    // The primary's: called on the main run loop with the arguments of each
    // later launch, in the order they came.
    // Hand-overs that came before a handler was set are given to it now.
    void setHandOverHandler(HandOverHandler handler);

    // The hand-over's limit: a later launch's arguments, in bytes.
    static constexpr std::size_t MaximumHandOverSize = 64 * 1024;

private:
    Role becomePrimary(ErrorPtr* error);
    Role handOver(const std::vector<std::string>& arguments, ErrorPtr* error);
    void acceptHandOver();

    std::string name_;
    std::string directory_;
    Role role_ = Role::Failed;
    int lockFd_ = -1;
    int listenFd_ = -1;
    unsigned sourceId_ = 0;
    HandOverHandler handler_;
    std::vector<std::vector<std::string>> pending_;
};

}  // namespace core
