#pragma once
// A D-Bus session bus of the test's own: a dbus-daemon --session started
// for it (ended by the destructor), so that tests of the desktop's media
// controls never touch the bus of the person running them. Commands such as
// playerctl and gdbus are run against it while the main run loop turns, so
// that a service of the test's process answers them. The daemon and what it
// starts see no display (the accessibility bus's launcher marks none).
//
//   testsupport::PrivateSessionBus bus;
//   if (!bus.isRunning()) GTEST_SKIP() << bus.failure();
//   service->start(bus.address());
//   EXPECT_EQ(bus.run({"playerctl", "-p", "kestrel-radio", "status"}), "Playing");

#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// Whether a program of that name is on the PATH.
bool isProgramInstalled(const char* name);

class PrivateSessionBus {
public:
    // Starts the daemon; failure() says why when it could not.
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    bool isRunning() const { return !address_.empty(); }
    const std::string& address() const { return address_; }
    const std::string& failure() const { return failure_; }

    // Runs a command with this bus as its session bus while the main run
    // loop turns; its standard output without the trailing line break, or
    // nothing when it could not run, failed, or took longer than `timeout`
    // seconds.
    std::optional<std::string> run(const std::vector<std::string>& arguments, double timeout = 60) const;

private:
    std::string address_;
    std::string failure_;
    int pid_ = 0;
};

}  // namespace testsupport
