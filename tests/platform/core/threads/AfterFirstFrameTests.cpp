// The gate that keeps start-up work behind the first frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/threads/AfterFirstFrame.h"
#include "platform/core/threads/RunLoop.h"
#include "tests/support/RunLoopDrivers.h"

using core::AfterFirstFrame;
using testsupport::runUntil;

TEST(AfterFirstFrameTest, WorkRunsAtOnceWhileNoHostHoldsTheGate) {
    ASSERT_FALSE(AfterFirstFrame::isHeld());
    bool ran = false;
    AfterFirstFrame::perform([&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST(AfterFirstFrameTest, HeldWorkWaitsForTheReleaseThenRunsInTheOrderGiven) {
    std::vector<int> order;
    AfterFirstFrame::hold();
    AfterFirstFrame::perform([&] { order.push_back(1); });
    AfterFirstFrame::perform([&] {
        order.push_back(2);
        // Work given by held work runs after it.
        AfterFirstFrame::perform([&] { order.push_back(4); });
    });
    bool turned = false;
    core::RunLoop::main().post([&] { turned = true; });
    ASSERT_TRUE(runUntil([&] { return turned; }));
    EXPECT_TRUE(order.empty()) << "nothing runs before the first frame";

    AfterFirstFrame::release();
    EXPECT_FALSE(AfterFirstFrame::isHeld());
    // Given after the release but before the held work ran: it queues
    // behind it rather than overtaking it.
    AfterFirstFrame::perform([&] { order.push_back(3); });
    EXPECT_TRUE(order.empty()) << "held work runs from the run loop, not inside release()";
    ASSERT_TRUE(runUntil([&] { return order.size() == 4; }));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));

    // Open again: at once.
    AfterFirstFrame::perform([&] { order.push_back(5); });
    EXPECT_EQ(order.back(), 5);
    AfterFirstFrame::release();  // not held: nothing happens
    EXPECT_FALSE(AfterFirstFrame::isHeld());
}

TEST(AfterFirstFrameTest, EachPieceOfHeldWorkHasATurnOfItsOwn) {
    // What the first piece posts to the run loop runs before the second
    // piece: the loop's other work (the window's frames, a second launch)
    // is served between the pieces, which never add up to one long turn.
    std::vector<std::string> order;
    AfterFirstFrame::hold();
    AfterFirstFrame::perform([&] {
        order.push_back("first");
        core::RunLoop::main().post([&] { order.push_back("posted by the first"); });
    });
    AfterFirstFrame::perform([&] { order.push_back("second"); });
    AfterFirstFrame::release();
    ASSERT_TRUE(runUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<std::string>{"first", "posted by the first", "second"}));
}
