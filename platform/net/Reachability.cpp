#include "platform/net/Reachability.h"

#include <gio/gio.h>

#include <algorithm>
#include <vector>

#include "platform/core/objects/NotificationCenter.h"

namespace net {

CORE_DEFINE_CLASS(Reachability, core::Object)

namespace {

std::optional<NetworkStatus>& simulatedStatus() {
    static std::optional<NetworkStatus> status;
    return status;
}

// The monitors whose notifier runs, for the simulated changes.
std::vector<Reachability*>& notifyingMonitors() {
    static std::vector<Reachability*> monitors;
    return monitors;
}

NetworkStatus systemStatus() {
    GNetworkMonitor* monitor = g_network_monitor_get_default();
    if (!g_network_monitor_get_network_available(monitor)) return NotReachable;
    // A network that reaches only the local segment is no way to the internet.
    if (g_network_monitor_get_connectivity(monitor) == G_NETWORK_CONNECTIVITY_LOCAL) return NotReachable;
    return g_network_monitor_get_network_metered(monitor) ? ReachableViaWWAN : ReachableViaWiFi;
}

}  // namespace

Reachability::~Reachability() { stopNotifier(); }

core::Ref<Reachability> Reachability::reachabilityForInternetConnection() { return std::make_shared<Reachability>(); }

NetworkStatus Reachability::currentReachabilityStatus() const {
    CORE_CHECK_THREAD(threadChecker_);
    if (simulatedStatus()) return *simulatedStatus();
    return systemStatus();
}

bool Reachability::startNotifier() {
    CORE_CHECK_THREAD(threadChecker_);
    if (notifying_) return true;
    notifying_ = true;
    lastStatus_ = currentReachabilityStatus();
    notifyingMonitors().push_back(this);
    GNetworkMonitor* monitor = g_network_monitor_get_default();
    handlers_[0] = g_signal_connect(monitor, "network-changed", G_CALLBACK(&Reachability::networkChanged), this);
    handlers_[1] =
        g_signal_connect(monitor, "notify::network-metered", G_CALLBACK(&Reachability::propertyChanged), this);
    handlers_[2] = g_signal_connect(monitor, "notify::connectivity", G_CALLBACK(&Reachability::propertyChanged), this);
    return true;
}

void Reachability::stopNotifier() {
    // The destructor stops the notifier: a monitor that never notified may
    // be let go on any thread.
    if (!notifying_) return;
    CORE_CHECK_THREAD(threadChecker_);
    notifying_ = false;
    auto& monitors = notifyingMonitors();
    monitors.erase(std::remove(monitors.begin(), monitors.end(), this), monitors.end());
    GNetworkMonitor* monitor = g_network_monitor_get_default();
    for (unsigned long& handler : handlers_) {
        if (handler) g_signal_handler_disconnect(monitor, handler);
        handler = 0;
    }
}

// GIO emits its signals on the main context, where the monitor was made.
void Reachability::networkChanged(void*, int, void* self) { static_cast<Reachability*>(self)->statusMayHaveChanged(); }

void Reachability::propertyChanged(void*, void*, void* self) {
    static_cast<Reachability*>(self)->statusMayHaveChanged();
}

void Reachability::statusMayHaveChanged() {
    CORE_CHECK_THREAD(threadChecker_);
    NetworkStatus status = currentReachabilityStatus();
    if (status == lastStatus_) return;
    lastStatus_ = status;
    core::NotificationCenter::defaultCenter().post(kNetworkHSReachabilityChangedNotification, this);
}

void Reachability::setSimulatedStatusForTesting(std::optional<NetworkStatus> status) {
    simulatedStatus() = status;
    // An observer may stop or release a monitor while this runs: work on a
    // copy and skip the monitors that left the list meanwhile.
    std::vector<Reachability*> monitors = notifyingMonitors();
    for (Reachability* monitor : monitors) {
        const auto& current = notifyingMonitors();
        if (std::find(current.begin(), current.end(), monitor) != current.end()) monitor->statusMayHaveChanged();
    }
}

}  // namespace net
