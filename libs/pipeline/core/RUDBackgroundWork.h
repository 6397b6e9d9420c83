#pragma once
// RUDBackgroundWork: the pipelines' work off the main thread (parse, decode,
// map, merge), counted while it is queued or runs, so that a test can wait
// until no stage works any more before it takes down what the work uses.
//
//   RUDBackgroundWork::run(core::DispatchQueue::global(), [=] { ... });
//
// At the program's end (core::ProgramEnd) the queues stop: work not yet
// begun is dropped, and long work (a stage's loop over the items of an
// answer) ends at its next item, at core::DispatchQueue::stopping(). Stopped
// runs never complete.

#include <functional>

#include "platform/core/threads/DispatchQueue.h"

class RUDBackgroundWork {
public:
    // Runs `work` on `queue`, counted until it has run and let go of
    // everything it held.
    static void run(const core::DispatchQueue& queue, std::function<void()> work);
    // How many works are queued or running (for tests, which wait for none
    // before they take down what the works use).
    static long inFlight();
};
