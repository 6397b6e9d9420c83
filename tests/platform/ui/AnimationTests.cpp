// Animations on the run loop's clock: the block's changes apply at once, the
// completion comes after delay + duration with finished = true, chains
// follow, and the host's driver finishes everything at once.
#include <gtest/gtest.h>

#include "platform/ui/core/Animator.h"
#include "platform/ui/testing/HeadlessHost.h"
#include "platform/ui/core/View.h"
#include "tests/support/RunLoopDrivers.h"

namespace {

// Each test gets its own headless host and manual clock for its whole run, and a view that starts
// at the origin, 100 by 100.
class AnimationTest : public testing::Test {
protected:
    ui::HeadlessHost host;
    testsupport::ScopedManualClock clock;
    core::Ref<ui::View> view = std::make_shared<ui::View>(gfx::Rect{0, 0, 100, 100});
};

TEST_F(AnimationTest, ChangesApplyAtOnceAndTheCompletionFollowsTheDuration) {
    std::vector<bool> finished;
    ui::View::animate(
        0.3,
        [&] {
            view->setAlpha(0);
            view->setFrame({10, 20, 50, 50});
        },
        [&](bool f) { finished.push_back(f); });
    EXPECT_EQ(view->alpha(), 0);
    EXPECT_EQ(view->frame(), (gfx::Rect{10, 20, 50, 50}));
    EXPECT_TRUE(finished.empty());
    // 0.29 s is 0.01 s short of the duration, so no completion yet; the next 0.02 s brings the
    // total to 0.31 s, past 0.3 s.
    testsupport::runFor(0.29);
    EXPECT_TRUE(finished.empty());
    testsupport::runFor(0.02);
    EXPECT_EQ(finished, std::vector<bool>{true});
}

TEST_F(AnimationTest, ZeroDurationCompletesOnTheNextTurnNotDuringTheCall) {
    bool done = false;
    // Even with no duration, the completion waits for the run loop: runUntil turns it until done
    // is set, and returns true.
    ui::View::animate(
        0, [] {}, [&](bool) { done = true; });
    EXPECT_FALSE(done);
    EXPECT_TRUE(testsupport::runUntil([&] { return done; }));
}

TEST_F(AnimationTest, DelayedAndChainedAnimationsCompleteInOrder) {
    std::vector<std::string> order;
    // This one ends at 0.5 + 1.0 = 1.5 s; the plain one ends at 0.2 s and starts the chained one,
    // which ends at 0.4 s.
    ui::View::animate(
        0.5, 1.0, ui::AnimationOptionNone, [&] { view->setAlpha(0.5); }, [&](bool) { order.push_back("delayed"); });
    ui::View::animate(
        0.2, [&] { view->setHidden(true); },
        [&](bool) {
            order.push_back("first");
            ui::View::animate(
                0.2, [&] { view->setHidden(false); }, [&](bool) { order.push_back("chained"); });
        });
    EXPECT_EQ(view->alpha(), 0.5);  // a delay does not hold back the new values
    testsupport::runFor(0.45);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "chained"}));
    EXPECT_FALSE(view->isHidden());
    // 0.45 + 1.1 = 1.55 s, past the delayed animation's 1.5 s.
    testsupport::runFor(1.1);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "chained", "delayed"}));
}

TEST_F(AnimationTest, FinishingRunsEveryCompletionChainsIncludedAndOnlyOnce) {
    std::vector<std::string> order;
    ui::View::animate(
        10, [] {}, [&](bool f) { order.push_back(f ? "long" : "long unfinished"); });
    ui::View::animate(
        1, [] {},
        [&](bool) {
            order.push_back("short");
            ui::View::animate(
                1, [] {}, [&](bool) { order.push_back("chained"); });
        });
    // Three completions: the chained animation, started inside the short one's completion, is
    // finished in the same call; the long one is told finished = true.
    EXPECT_EQ(host.finishAnimations(), 3u);
    EXPECT_EQ(order, (std::vector<std::string>{"short", "chained", "long"}));
    // Running past the long animation's 10 s shows that no completion runs a second time.
    testsupport::runFor(20);
    EXPECT_EQ(order.size(), 3u);
    EXPECT_EQ(ui::Animator::shared().pendingCount(), 0u);
}

}  // namespace
