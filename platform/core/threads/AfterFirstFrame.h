#pragma once
// core::AfterFirstFrame: work that must not delay the first picture on
// screen (preparing a stream, joining the session bus) waits for it.
//
// A host that shows a window holds the gate from its creation until its
// first frame is on screen, then releases it: the work held meanwhile runs
// on the main run loop, in the order it was given, each piece in a turn of
// its own. While the gate is not
// held (the headless host, tools, a host whose first frame is out), work
// runs at once, inside `perform`.
//
//   core::AfterFirstFrame::perform([weak] { if (auto self = weak.lock()) self->start(); });
//
// Main thread only.

#include <functional>

namespace core {

class AfterFirstFrame {
public:
    // Runs `work` now, or after the first frame when the gate is held.
    static void perform(std::function<void()> work);
    // Whether work given now would wait.
    static bool isHeld();
    // Holds the gate (a window host before its first frame).
    static void hold();
    // Opens the gate and posts the held work to the main run loop, in order.
    // Opening a gate that is not held does nothing.
    static void release();
};

}  // namespace core
