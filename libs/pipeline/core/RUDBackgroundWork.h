#pragma once
// RUDBackgroundWork: the pipelines' work off the main thread (parse, decode,
// map, merge), counted so that the application's end can stop it and wait
// for it before anything of the process is destroyed.
//
//   RUDBackgroundWork::run(core::DispatchQueue::global(), [=] { ... });
//   ...
//   RUDBackgroundWork::stopAll(10);  // main, at the end: no stage's thread runs after it

#include <functional>

#include "platform/core/threads/DispatchQueue.h"

class RUDBackgroundWork {
public:
    // Runs `work` on `queue`, counted until it has run and let go of
    // everything it held; once the pipelines are stopped, work not yet
    // started is dropped.
    static void run(const core::DispatchQueue& queue, std::function<void()> work);
    // Whether the pipelines are stopped: long work (a stage's loop over the
    // items of an answer) ends at its next item.
    static bool isStopping();
    // For the application's end: stops every run and waits, turning the main
    // run loop (which the stages' hand-overs need), until no stage's work
    // runs any more, at most `timeoutSeconds`; answers whether it all ended.
    // Stopped runs never complete. After it no pipeline thread reads
    // anything, so the process may destroy its statics.
    static bool stopAll(double timeoutSeconds);
    // Lets runs go on after stopAll (for tests).
    static void resume();
    // How many works are queued or running (for tests, which wait for none
    // before they take down what the works use).
    static long inFlight();
};
