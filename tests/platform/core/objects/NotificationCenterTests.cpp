// The notification center: synchronous delivery in registration order,
// filters by name and sender, removal during a post, threads.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/objects/NotificationCenter.h"
#include "platform/core/objects/Object.h"

using core::Notification;
using core::NotificationCenter;

namespace {

// Notification names are plain strings compared for equality; the value of these strings has no
// meaning beyond that.
constexpr const char* kUpdateTrack = "diz.tenvora.kestrelradio.KRRadioPlayerControllerUpdateTrackNotificationName";
constexpr const char* kLogout = "BCClientDidLogoutNotification";

// An empty Object subclass used only as an identifiable sender.
class Sender : public core::Object {};

// Each test uses a center of its own, so that no registration leaks between
// tests; the default center is the same class.
class NotificationCenterTest : public testing::Test {
protected:
    // A fresh member center for every test starts with no observers.
    NotificationCenter center;
};

}  // namespace

TEST(NotificationCenterDefaultTest, TheDefaultCenterIsOneForTheProcess) {
    // defaultCenter() returns the same instance on every call.
    EXPECT_EQ(&NotificationCenter::defaultCenter(), &NotificationCenter::defaultCenter());
    int calls = 0;
    auto token =
        NotificationCenter::defaultCenter().addObserver(kLogout, nullptr, [&](const Notification&) { ++calls; });
    NotificationCenter::defaultCenter().post(kLogout);
    NotificationCenter::defaultCenter().removeObserver(token);
    // After removal the token's observer is gone, so only the first post counts.
    NotificationCenter::defaultCenter().post(kLogout);
    EXPECT_EQ(calls, 1);
}

TEST_F(NotificationCenterTest, DeliversSynchronouslyInRegistrationOrder) {
    std::vector<std::string> calls;
    for (const char* observer : {"first", "second", "third"})
        center.addObserver(kUpdateTrack, nullptr, [&, observer](const Notification&) { calls.push_back(observer); });
    center.post(kUpdateTrack);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "third"}));
}

TEST_F(NotificationCenterTest, DeliversTheNameTheSenderAndTheUserInfo) {
    auto sender = std::make_shared<Sender>();
    Notification received;
    center.addObserver(kUpdateTrack, nullptr, [&](const Notification& n) { received = n; });
    // The notification passes the sender as a raw pointer and carries userInfo as a dictionary of
    // values.
    center.post(kUpdateTrack, sender.get(), core::Dictionary{{"radio", core::Value(3)}, {"track", core::Value("t")}});
    EXPECT_EQ(received.name, kUpdateTrack);
    EXPECT_EQ(received.object, sender.get());
    // objectAs<Sender>() gives the sender typed as a Sender.
    EXPECT_EQ(received.objectAs<Sender>(), sender.get());
    EXPECT_EQ(received.userInfo["radio"], core::Value(3));
    EXPECT_EQ(received.userInfo["track"], core::Value("t"));
}

TEST_F(NotificationCenterTest, FiltersByNameAndAnEmptyNameHearsEveryName) {
    std::vector<std::string> named, any;
    center.addObserver(kLogout, nullptr, [&](const Notification& n) { named.push_back(n.name); });
    // An empty name subscribes to every notification name, and the order of posts is kept.
    center.addObserver("", nullptr, [&](const Notification& n) { any.push_back(n.name); });
    center.post(kUpdateTrack);
    center.post(kLogout);
    EXPECT_EQ(named, (std::vector<std::string>{kLogout}));
    EXPECT_EQ(any, (std::vector<std::string>{kUpdateTrack, kLogout}));
}

TEST_F(NotificationCenterTest, FiltersBySenderAndANullSenderHearsEverySender) {
    auto a = std::make_shared<Sender>();
    auto b = std::make_shared<Sender>();
    int fromA = 0, fromAny = 0;
    center.addObserver(kUpdateTrack, a.get(), [&](const Notification&) { ++fromA; });
    center.addObserver(kUpdateTrack, nullptr, [&](const Notification&) { ++fromAny; });
    center.post(kUpdateTrack, a.get());
    center.post(kUpdateTrack, b.get());
    // A post with no sender reaches only the observers registered with a null sender.
    center.post(kUpdateTrack, nullptr);
    EXPECT_EQ(fromA, 1);
    EXPECT_EQ(fromAny, 3);
}

TEST_F(NotificationCenterTest, AnObserverRemovedDuringAPostIsNotCalledAfterwards) {
    std::vector<std::string> calls;
    NotificationCenter::Token second;
    center.addObserver(kLogout, nullptr, [&](const Notification&) {
        calls.push_back("first");
        // Removes the second observer before its turn comes, so the same post already skips it.
        center.removeObserver(second);
    });
    second = center.addObserver(kLogout, nullptr, [&](const Notification&) { calls.push_back("second"); });
    center.addObserver(kLogout, nullptr, [&](const Notification&) { calls.push_back("third"); });
    center.post(kLogout);
    // The third observer is still called in that post.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"}));
    center.post(kLogout);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third", "first", "third"}));
}

TEST_F(NotificationCenterTest, AnObserverMayRemoveItselfDuringAPost) {
    int calls = 0;
    NotificationCenter::Token token;
    // The handler reads the token through the reference capture, and the assignment to token
    // finishes before any post runs.
    token = center.addObserver(kLogout, nullptr, [&](const Notification&) {
        ++calls;
        center.removeObserver(token);
    });
    center.post(kLogout);
    center.post(kLogout);
    EXPECT_EQ(calls, 1);
    // The self-removal takes effect, so the center is left empty.
    EXPECT_EQ(center.observerCount(), 0u);
}

TEST_F(NotificationCenterTest, AnObserverAddedDuringAPostHearsTheNextPost) {
    int lateCalls = 0;
    bool added = false;
    center.addObserver(kLogout, nullptr, [&](const Notification&) {
        if (!added) {
            added = true;
            // Added while the first post is running, so it takes part only from the next post on.
            center.addObserver(kLogout, nullptr, [&](const Notification&) { ++lateCalls; });
        }
    });
    center.post(kLogout);
    EXPECT_EQ(lateCalls, 0);
    center.post(kLogout);
    EXPECT_EQ(lateCalls, 1);
}

TEST_F(NotificationCenterTest, AnObserverMayPostFromItsHandler) {
    std::vector<std::string> calls;
    center.addObserver(kLogout, nullptr, [&](const Notification&) {
        calls.push_back("logout");
        // The nested post is delivered at once, inside this handler, so "update" is recorded
        // before the outer post returns.
        center.post(kUpdateTrack);
    });
    center.addObserver(kUpdateTrack, nullptr, [&](const Notification&) { calls.push_back("update"); });
    center.post(kLogout);
    EXPECT_EQ(calls, (std::vector<std::string>{"logout", "update"}));
}

TEST_F(NotificationCenterTest, RemovingAnUnknownTokenDoesNothing) {
    // A default-constructed token matches no registration.
    center.removeObserver(NotificationCenter::Token());
    auto token = center.addObserver(kLogout, nullptr, [](const Notification&) {});
    center.removeObserver(token);
    // Removing the same token a second time does nothing.
    center.removeObserver(token);
    EXPECT_EQ(center.observerCount(), 0u);
}

TEST_F(NotificationCenterTest, ARegistrationForASenderThatIsGoneMatchesNothing) {
    auto sender = std::make_shared<Sender>();
    int calls = 0;
    center.addObserver(kLogout, sender.get(), [&](const Notification&) { ++calls; });
    sender.reset();
    // A new object may take the dead sender's address; the center still must not treat it as the
    // old sender.
    auto other = std::make_shared<Sender>();  // may take the same address
    center.post(kLogout, other.get());
    EXPECT_EQ(calls, 0);
    // The registration for the destroyed sender is dropped, not just skipped.
    EXPECT_EQ(center.observerCount(), 0u);
}

TEST_F(NotificationCenterTest, DeliversOnThePostingThread) {
    std::thread::id deliveredOn;
    center.addObserver(kLogout, nullptr, [&](const Notification&) { deliveredOn = std::this_thread::get_id(); });
    std::thread::id postedOn;
    std::thread poster([&] {
        postedOn = std::this_thread::get_id();
        // post calls its handlers on the thread that posts; it does not hand them to another
        // thread.
        center.post(kLogout);
    });
    poster.join();
    EXPECT_EQ(deliveredOn, postedOn);
}

TEST_F(NotificationCenterTest, RegistrationIsSafeFromManyThreadsWhilePosting) {
    std::atomic<int> delivered{0};
    std::atomic<bool> stop{false};
    std::thread poster([&] {
        while (!stop) center.post(kUpdateTrack);
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                // Each of the 8 threads adds and removes an observer 200 times, then keeps one, so
                // exactly 8 remain at the end.
                auto token = center.addObserver(kUpdateTrack, nullptr, [&](const Notification&) { ++delivered; });
                center.removeObserver(token);
            }
            center.addObserver(kUpdateTrack, nullptr, [&](const Notification&) { ++delivered; });
        });
    }
    for (auto& thread : threads) thread.join();
    stop = true;
    poster.join();
    EXPECT_EQ(center.observerCount(), 8u);
    // Counts from zero again so the check sees only the single post that follows, which reaches
    // each of the 8 kept observers once.
    delivered = 0;
    center.post(kUpdateTrack);
    EXPECT_EQ(delivered.load(), 8);
}
