/*
 * Keeps one process-wide record of the program's end: main holds a ProgramEnd, parts register
 * stops with add, and end runs them in order on the main thread, then calls DispatchQueue::stopAll
 * with the limit given at construction. The phase goes NeverHeld, Running, Ending, Ended, so the
 * stops run at most once.
 */
#include "platform/core/threads/ProgramEnd.h"

#include <mutex>
#include <utility>
#include <vector>

#include "platform/core/diagnostics/Assert.h"
#include "platform/core/threads/DispatchQueue.h"
#include "platform/core/threads/RunLoop.h"

namespace core {

namespace {

enum class EndPhase { NeverHeld, Running, Ending, Ended };

// The program's end, one per process: made once, never destroyed (a part
// may register from a thread while the process exits).
struct EndState {
    std::mutex mutex;
    EndPhase phase = EndPhase::NeverHeld;
    bool held = false;
    double queueLimitSeconds = 10;
    std::vector<std::function<void()>> stops;
};

EndState& endState() {
    // Never deleted, so add stays usable while the process exits.
    static auto* state = new EndState;
    return *state;
}

}  // namespace

ProgramEnd::ProgramEnd(double queueLimitSeconds) {
    CORE_ASSERT(RunLoop::isMainThread(), "a program's end is held by its main, on the main thread");
    EndState& s = endState();
    std::lock_guard lock(s.mutex);
    CORE_ASSERT(!s.held, "a program holds one core::ProgramEnd");
    CORE_ASSERT(s.phase != EndPhase::Ending && s.phase != EndPhase::Ended, "the program has ended already");
    s.held = true;
    s.phase = EndPhase::Running;
    s.queueLimitSeconds = queueLimitSeconds;
}

// Ends the program if end has not run; otherwise end returns at once because the phase is no
// longer Running.
ProgramEnd::~ProgramEnd() {
    end();
    std::lock_guard lock(endState().mutex);
    endState().held = false;
}

void ProgramEnd::add(std::function<void()> stop) {
    EndState& s = endState();
    std::lock_guard lock(s.mutex);
    CORE_ASSERT(s.phase != EndPhase::NeverHeld,
                "a stop for the program's end, in a program whose main holds no core::ProgramEnd: it would never run");
    // After Ended a late stop is dropped; during Ending it is appended and still runs, since the
    // loop rereads the size.
    if (s.phase == EndPhase::Ended) return;
    s.stops.push_back(std::move(stop));
}

void ProgramEnd::end() {
    CORE_ASSERT(RunLoop::isMainThread(), "the program ends on its main thread");
    EndState& s = endState();
    double limit = 0;
    {
        std::lock_guard lock(s.mutex);
        CORE_ASSERT(s.held, "the program ends through the core::ProgramEnd its main holds");
        if (s.phase != EndPhase::Running) return;
        s.phase = EndPhase::Ending;
        limit = s.queueLimitSeconds;
    }
    // By index: a stop may register another, which runs in its turn.
    for (std::size_t i = 0;; ++i) {
        std::function<void()> stop;
        {
            std::lock_guard lock(s.mutex);
            if (i == s.stops.size()) {
                s.phase = EndPhase::Ended;
                s.stops.clear();
                break;
            }
            // Moved out and run without the lock, so a stop can call add without deadlocking.
            stop = std::move(s.stops[i]);
        }
        stop();
    }
    DispatchQueue::stopAll(limit);
}

}  // namespace core
