/*
 * Merges three sources into one status, in this precedence: a process-wide simulated status, a
 * host monitor's last probe result, and GIO's default network monitor. startNotifier records a
 * baseline, joins the list used by simulated changes and connects three GIO signals. A host
 * monitor also probes at once and then on a repeating timer. Signals, probe results and simulated
 * changes all go through statusMayHaveChanged, which posts only when the status differs from the
 * last one recorded. stopNotifier undoes each step and detaches a probe still in flight.
 */
#include "platform/net/Reachability.h"

#include <gio/gio.h>

#include <algorithm>
#include <vector>

#include "platform/core/objects/NotificationCenter.h"

namespace net {

CORE_DEFINE_CLASS(Reachability, core::Object)

namespace {

// Shared by every monitor of the process; nullopt means no simulation is in force.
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
    // Only the metered flag tells cellular from Wi-Fi: a metered network reports ReachableViaWWAN,
    // any other ReachableViaWiFi.
    return g_network_monitor_get_network_metered(monitor) ? ReachableViaWWAN : ReachableViaWiFi;
}

}  // namespace

Reachability::~Reachability() { stopNotifier(); }

core::Ref<Reachability> Reachability::reachabilityForInternetConnection() { return std::make_shared<Reachability>(); }

core::Ref<Reachability> Reachability::reachabilityWithHost(std::string host, int port, double probeInterval) {
    auto monitor = std::make_shared<Reachability>();
    monitor->host_ = std::move(host);
    monitor->port_ = port;
    // Intervals of 0.1 s or less, including zero and negatives, become 0.1 s, so the repeating
    // timer never gets a zero period.
    monitor->probeInterval_ = probeInterval > 0.1 ? probeInterval : 0.1;
    return monitor;
}

namespace {
// What one connection attempt reports back; `monitor` is cleared when the
// monitor stops first (the attempt then ends unheard).
struct ProbeAttempt {
    Reachability* monitor;
};
}  // namespace

void Reachability::probe() {
    if (probeCancellable_) return;  // one attempt at a time
    GCancellable* cancellable = g_cancellable_new();
    probeCancellable_ = cancellable;
    GSocketClient* client = g_socket_client_new();
    // The connect time-out is the interval truncated to whole seconds, at least 1: 2.5 gives 2 s
    // and 0.1 gives 1 s. While an attempt outlasts the timer period, the next ticks return at
    // once.
    g_socket_client_set_timeout(client, static_cast<guint>(probeInterval_ < 1 ? 1 : probeInterval_));
    auto* attempt = new ProbeAttempt{this};
    // The attempt record lives on the cancellable and is deleted with it, which lets stopNotifier
    // cut the tie to this monitor without touching the callback.
    g_object_set_data_full(G_OBJECT(cancellable), "kestrel-probe", attempt,
                           [](gpointer data) { delete static_cast<ProbeAttempt*>(data); });
    g_socket_client_connect_to_host_async(
        client, host_.c_str(), static_cast<guint16>(port_), cancellable,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            GCancellable* pending = G_CANCELLABLE(data);
            GError* error = nullptr;
            GSocketConnection* connection =
                g_socket_client_connect_to_host_finish(G_SOCKET_CLIENT(source), result, &error);
            bool reached = connection != nullptr;
            if (connection) {
                g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
                g_object_unref(connection);
            }
            bool cancelled = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
            if (error) g_error_free(error);
            auto* heard = static_cast<ProbeAttempt*>(g_object_get_data(G_OBJECT(pending), "kestrel-probe"));
            // A cancelled attempt, or one whose monitor stopped, reports nothing.
            if (!cancelled && heard && heard->monitor) heard->monitor->probeFinished(reached);
            // These drop the references taken by g_cancellable_new and g_socket_client_new; the
            // source is the client made in probe().
            g_object_unref(pending);
            g_object_unref(source);
        },
        cancellable);
}

void Reachability::probeFinished(bool reached) {
    if (probeCancellable_) {
        probeCancellable_ = nullptr;  // the callback releases it
    }
    // A reached host always reads as ReachableViaWiFi, never as cellular.
    probedStatus_ = reached ? ReachableViaWiFi : NotReachable;
    statusMayHaveChanged();
}

NetworkStatus Reachability::currentReachabilityStatus() const {
    CORE_CHECK_THREAD(threadChecker_);
    // Simulation wins. A host monitor then uses its last probe once one has answered, and that
    // result is kept across a restart of the notifier; otherwise the system's status applies.
    if (simulatedStatus()) return *simulatedStatus();
    if (!host_.empty() && probedStatus_) return *probedStatus_;
    return systemStatus();
}

bool Reachability::startNotifier() {
    CORE_CHECK_THREAD(threadChecker_);
    // A second start returns early, so the signals are not connected twice.
    if (notifying_) return true;
    notifying_ = true;
    // The baseline means only a later difference posts.
    lastStatus_ = currentReachabilityStatus();
    notifyingMonitors().push_back(this);
    GNetworkMonitor* monitor = g_network_monitor_get_default();
    handlers_[0] = g_signal_connect(monitor, "network-changed", G_CALLBACK(&Reachability::networkChanged), this);
    handlers_[1] =
        g_signal_connect(monitor, "notify::network-metered", G_CALLBACK(&Reachability::propertyChanged), this);
    handlers_[2] = g_signal_connect(monitor, "notify::connectivity", G_CALLBACK(&Reachability::propertyChanged), this);
    if (!host_.empty()) {
        probe();
        // The timer repeats every interval in milliseconds (2.0 gives 2000) until stopNotifier
        // removes it. It holds a raw pointer to this monitor, so stopNotifier must run before the
        // monitor goes, as the destructor does.
        probeTimer_ = g_timeout_add(
            static_cast<guint>(probeInterval_ * 1000),
            [](gpointer self) -> gboolean {
                static_cast<Reachability*>(self)->probe();
                return G_SOURCE_CONTINUE;
            },
            this);
    }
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
    if (probeTimer_) g_source_remove(probeTimer_);
    probeTimer_ = 0;
    if (probeCancellable_) {
        // The attempt under way ends unheard.
        auto* cancellable = static_cast<GCancellable*>(probeCancellable_);
        // The pointer is cleared before the cancel because the callback still runs afterwards,
        // with a cancelled error.
        if (auto* attempt = static_cast<ProbeAttempt*>(g_object_get_data(G_OBJECT(cancellable), "kestrel-probe")))
            attempt->monitor = nullptr;
        g_cancellable_cancel(cancellable);
        probeCancellable_ = nullptr;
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
    // An event that leaves the status as it was, such as a move between two unmetered networks,
    // posts nothing.
    if (status == lastStatus_) return;
    lastStatus_ = status;
    core::NotificationCenter::defaultCenter().post(kNetworkHSReachabilityChangedNotification, this);
}

void Reachability::setSimulatedStatusForTesting(std::optional<NetworkStatus> status) {
    // Monitors that are not notifying pick up the simulation on their next query; only the
    // notifying ones are told now.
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
