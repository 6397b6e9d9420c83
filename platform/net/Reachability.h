#pragma once
// net::Reachability: the monitor of the network connection, over GIO's
// network monitor. Its status says whether the internet can be reached and
// how: not at all, over Wi-Fi (an unmetered network) or over cellular (a
// metered one). Once its notifier is started, each change of its status
// posts kNetworkHSReachabilityChangedNotification with the monitor as
// object, on the main thread.
//
// A machine with loopback only (a build machine, a container) reports
// NotReachable. A monitor of one host (reachabilityWithHost) instead tries a
// connection to the host's port every few seconds while its notifier runs:
// reachable (ReachableViaWiFi) while a connection opens, NotReachable
// otherwise; before its first try it reports the system's status. It serves
// a web service on a machine's own loopback, which the system's status
// does not see come and go. Tests fix the status of every monitor with
// setSimulatedStatusForTesting().
//
// Main thread only (checked: use from another thread stops the program).

#include <optional>
#include <string>

#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"
#include "platform/core/threads/ThreadChecker.h"

namespace net {

inline constexpr const char* kNetworkHSReachabilityChangedNotification = "kNetworkHSReachabilityChangedNotification";

enum NetworkStatus : int {
    NotReachable = 0,
    ReachableViaWiFi = 1,
    ReachableViaWWAN = 2,
};

class Reachability : public core::Object {
    CORE_OBJECT(Reachability)

public:
    Reachability() = default;
    ~Reachability() override;
    // A monitor of the internet connection.
    static core::Ref<Reachability> reachabilityForInternetConnection();
    // A monitor of `host`:`port` (see above); `probeInterval` in seconds.
    static core::Ref<Reachability> reachabilityWithHost(std::string host, int port, double probeInterval = 2.0);
    const std::string& host() const noexcept { return host_; }

    NetworkStatus currentReachabilityStatus() const;

    // Starts posting change notifications; answers true (also when already started).
    bool startNotifier();
    void stopNotifier();
    bool isNotifying() const noexcept { return notifying_; }

    // For tests only (the application never calls it; see README.md, "Test
    // hooks"): every monitor reports `status` instead of the system's, and
    // the notifying ones post their change at once. Nullopt returns to the
    // system's status.
    static void setSimulatedStatusForTesting(std::optional<NetworkStatus> status);

private:
    void statusMayHaveChanged();
    // GIO's signal handlers ("network-changed" and the property notices).
    static void networkChanged(void* monitor, int available, void* self);
    static void propertyChanged(void* monitor, void* property, void* self);

    void probe();
    void probeFinished(bool reached);

    std::string host_;
    int port_ = 0;
    double probeInterval_ = 2.0;
    std::optional<NetworkStatus> probedStatus_;
    unsigned probeTimer_ = 0;
    void* probeCancellable_ = nullptr;
    bool notifying_ = false;
    NetworkStatus lastStatus_ = NotReachable;
    unsigned long handlers_[3] = {};
    core::ThreadChecker threadChecker_{core::ThreadChecker::mainThread};
};

}  // namespace net
