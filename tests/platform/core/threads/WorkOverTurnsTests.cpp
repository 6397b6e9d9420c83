// Work spread over turns of the main loop, a share a turn.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/threads/DispatchQueue.h"
#include "platform/core/threads/WorkOverTurns.h"
#include "tests/support/RunLoopDrivers.h"

using core::WorkOverTurns;
using testsupport::runUntil;

namespace {

// Turns the main loop until what was posted before now has run.
void runPostedWork() {
    // ASSERT_TRUE in a void helper only returns from this helper when it fails, so the calling
    // test keeps running and then reports its own expectation failures as well.
    bool reached = false;
    core::DispatchQueue::main().async([&] { reached = true; });
    ASSERT_TRUE(runUntil([&] { return reached; }));
}

}  // namespace

// Ten items taken four at a time give the shares [0,4), [4,8) and [8,10). The last share is cut to
// the two items left, and each share needs a turn of its own.
TEST(WorkOverTurnsTest, EachShareRunsInATurnOfItsOwnAndTheItemsAreTakenOnce) {
    auto owner = std::make_shared<int>(0);
    WorkOverTurns shares;
    shares.restart(10);
    std::vector<std::pair<std::size_t, std::size_t>> taken;
    // The share posts itself again through the std::function it is stored in, captured by
    // reference, until take has used up all ten items.
    std::function<void()> doSome = [&] {
        auto [begin, end] = shares.take(4);
        taken.emplace_back(begin, end);
        if (!shares.finished()) shares.postShare(owner, doSome);
    };
    shares.postShare(owner, doSome);
    EXPECT_TRUE(taken.empty()) << "a posted share runs in a later turn, never inside postShare";
    ASSERT_TRUE(runUntil([&] { return shares.finished(); }));
    using Shares = std::vector<std::pair<std::size_t, std::size_t>>;
    EXPECT_EQ(taken, (Shares{{0, 4}, {4, 8}, {8, 10}}));

    // Ended now: the rest in one share, whatever the share's size.
    shares.restart(10);
    // Ending early: take(3) gives [0,3), and AllLeft then takes [3,10) in one share instead of
    // four items at a time.
    shares.take(3);
    auto rest = shares.take(WorkOverTurns::AllLeft);
    EXPECT_EQ(rest.begin, 3u);
    EXPECT_EQ(rest.end, 10u);
    EXPECT_TRUE(shares.finished());
    // Once finished, take returns an empty range with begin equal to end, not an error.
    auto none = shares.take(4);
    EXPECT_EQ(none.begin, none.end) << "nothing is left to take";
}

// Each case acts between postShare and the turn that would run the share. The expected result
// depends only on what holds when that turn comes.
TEST(WorkOverTurnsTest, APostedShareDoesNotRunOnceItsWorkOrOwnerIsGoneOrStartedOver) {
    struct Case {
        std::string name;
        std::function<void(std::shared_ptr<int>&, std::unique_ptr<WorkOverTurns>&)> meanwhile;
        bool runs;
    };
    std::vector<Case> cases = {
        {"nothing happens", [](auto&, auto&) {}, true},
        {"the work starts over", [](auto&, auto& work) { work->restart(5); }, false},
        {"the work is destroyed", [](auto&, auto& work) { work.reset(); }, false},
        {"the owner is gone", [](auto& owner, auto&) { owner.reset(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto owner = std::make_shared<int>(0);
        auto work = std::make_unique<WorkOverTurns>();
        work->restart(5);
        bool ran = false;
        work->postShare(owner, [&] { ran = true; });
        // meanwhile may reset either smart pointer, so both are passed by reference to the same
        // locals the share was posted with.
        c.meanwhile(owner, work);
        runPostedWork();
        EXPECT_EQ(ran, c.runs);
    }
}

// The share is posted with a weak owner. The test expects the share to hold the owner alive while
// it runs, even when the last outside holder lets go inside the share.
TEST(WorkOverTurnsTest, TheOwnerLivesWhileItsShareRuns) {
    auto owner = std::make_shared<int>(7);
    std::weak_ptr<int> weak = owner;
    WorkOverTurns shares;
    shares.restart(1);
    bool alive = false;
    shares.postShare(weak, [&] {
        owner.reset();  // the last other holder lets go during the share
        alive = !weak.expired();
    });
    runPostedWork();
    EXPECT_TRUE(alive);
    // After the share returns, its hold on the owner is released, so the weak pointer now expires.
    EXPECT_TRUE(weak.expired());
}
