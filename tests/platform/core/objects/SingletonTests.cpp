// Library singletons: made once, a second instance or a copy is an assertion.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/core/objects/Object.h"
#include "platform/core/objects/Singleton.h"

namespace {

std::atomic<int> gCoordinatorsMade{0};

// A library singleton as the libraries write one: an object, made only
// through sharedInstance().
class SyncCoordinator : public core::Object, public core::Singleton<SyncCoordinator> {
public:
    static const core::Ref<SyncCoordinator>& sharedCoordinator() { return sharedInstance(); }
    double offset = 0;

private:
    friend class core::Singleton<SyncCoordinator>;
    SyncCoordinator() { ++gCoordinatorsMade; }
};

// A singleton with a public constructor, to try a second allocation.
class Environment : public core::Object, public core::Singleton<Environment> {
public:
    Environment() = default;
};

// A copyable (non-Object) singleton, to try a copy.
class Counter : public core::Singleton<Counter> {
public:
    Counter() = default;
    int value = 0;
};

// A singleton whose constructor reaches for its own shared instance.
class Recursive : public core::Object, public core::Singleton<Recursive> {
public:
    Recursive() { Recursive::sharedInstance(); }
};

}  // namespace

TEST(SingletonTest, SharedInstanceIsMadeOnceAndAnsweredEveryTime) {
    const auto& first = SyncCoordinator::sharedCoordinator();
    ASSERT_TRUE(first);
    EXPECT_EQ(SyncCoordinator::sharedInstance().get(), first.get());
    EXPECT_TRUE(SyncCoordinator::hasInstance());
    EXPECT_EQ(gCoordinatorsMade.load(), 1);
    // An object singleton takes part in weak references like any object.
    EXPECT_EQ(first->weakRef().lock().get(), first.get());
}

TEST(SingletonTest, ConcurrentFirstCallsMakeOneInstance) {
    std::vector<std::thread> threads;
    std::vector<const Counter*> seen(16);
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = Counter::sharedInstance().get(); });
    for (auto& thread : threads) thread.join();
    for (const auto* instance : seen) EXPECT_EQ(instance, seen.front());
}

TEST(SingletonDeathTest, ASecondAllocationIsAnAssertion) {
    EXPECT_DEATH(
        {
            Environment::sharedInstance();
            auto second = std::make_shared<Environment>();
        },
        "Attempted to allocate a second instance of a singleton\\.");
}

TEST(SingletonDeathTest, AnAllocationBeforeSharedInstanceMakesSharedInstanceASecondOne) {
    EXPECT_DEATH(
        {
            auto first = std::make_shared<Environment>();
            Environment::sharedInstance();
        },
        "Attempted to allocate a second instance of a singleton\\.");
}

TEST(SingletonDeathTest, ACopyIsAnAssertion) {
    EXPECT_DEATH(
        {
            const Counter& counter = *Counter::sharedInstance();
            Counter copy = counter;
            (void)copy;
        },
        "Attempted to copy the singleton\\.");
}

TEST(SingletonDeathTest, CopyIsAnAssertion) {
    EXPECT_DEATH(SyncCoordinator::sharedInstance()->copy(), "Attempted to copy the singleton\\.");
}

TEST(SingletonDeathTest, AConstructorThatAsksForItsOwnSharedInstanceIsAnAssertion) {
    EXPECT_DEATH(Recursive::sharedInstance(), "Attempted to allocate a second instance of a singleton\\.");
}
