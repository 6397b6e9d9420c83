// The reachability monitor's change notification.

#include <gtest/gtest.h>

#include "platform/core/objects/NotificationCenter.h"
#include "platform/net/Reachability.h"

namespace {

// SetUp fixes the simulated status at NotReachable before any monitor exists, so each test starts
// from a known status. It then records every change notification as its object paired with that
// monitor's current status, or -1 when the object is not a Reachability. TearDown removes the
// observer and passes nullopt to end the simulation.
class ReachabilityTest : public testing::Test {
protected:
    void SetUp() override {
        net::Reachability::setSimulatedStatusForTesting(net::NotReachable);
        token_ = core::NotificationCenter::defaultCenter().addObserver(
            net::kNetworkHSReachabilityChangedNotification, nullptr, [this](const core::Notification& n) {
                auto* monitor = n.objectAs<net::Reachability>();
                seen.emplace_back(n.object, monitor ? monitor->currentReachabilityStatus() : -1);
            });
    }
    void TearDown() override {
        core::NotificationCenter::defaultCenter().removeObserver(token_);
        net::Reachability::setSimulatedStatusForTesting(std::nullopt);
    }

    std::vector<std::pair<const core::Object*, int>> seen;

private:
    core::NotificationCenter::Token token_;
};

TEST_F(ReachabilityTest, StartedMonitorPostsEachChangeOfItsStatusWithItselfAsObject) {
    auto monitor = net::Reachability::reachabilityForInternetConnection();
    // This monitor's status still follows the simulation, as its later read shows, but it posts
    // nothing.
    auto silent = net::Reachability::reachabilityForInternetConnection();  // notifier never started
    EXPECT_EQ(monitor->currentReachabilityStatus(), net::NotReachable);
    ASSERT_TRUE(monitor->startNotifier());

    net::Reachability::setSimulatedStatusForTesting(net::ReachableViaWiFi);
    // Setting the same status twice gives one notice, not two.
    net::Reachability::setSimulatedStatusForTesting(net::ReachableViaWiFi);  // no change, no notice
    net::Reachability::setSimulatedStatusForTesting(net::ReachableViaWWAN);

    using Seen = std::vector<std::pair<const core::Object*, int>>;
    // Only the started monitor appears, once for each real change.
    EXPECT_EQ(seen, (Seen{{monitor.get(), net::ReachableViaWiFi}, {monitor.get(), net::ReachableViaWWAN}}));
    EXPECT_EQ(silent->currentReachabilityStatus(), net::ReachableViaWWAN);

    seen.clear();
    // After stopNotifier a change is no longer posted.
    monitor->stopNotifier();
    net::Reachability::setSimulatedStatusForTesting(net::NotReachable);
    EXPECT_TRUE(seen.empty());
}

// Releasing a started monitor must stop its notices, with no stopNotifier call.
TEST_F(ReachabilityTest, ReleasedMonitorIsNoLongerNotified) {
    auto monitor = net::Reachability::reachabilityForInternetConnection();
    monitor->startNotifier();
    monitor.reset();

    net::Reachability::setSimulatedStatusForTesting(net::ReachableViaWiFi);

    EXPECT_TRUE(seen.empty());
}

}  // namespace
