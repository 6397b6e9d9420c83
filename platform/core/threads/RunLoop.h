#pragma once
// core::RunLoop: the main thread's run loop, over the GLib main context of
// the main thread (g_main_context_default()). Everything that runs on the
// main thread later goes through it: work handed back to the main
// thread (post, DispatchQueue::main()), delayed messages to an object
// (performAfterDelay and its cancellation) and timers (core::Timer). Other
// GLib sources on the default context (GStreamer bus watches, GIO monitors)
// are served by the same loop.
//
// Times come from core::Clock, so that a test can replace the clock with a
// ManualClock: the drivers below then move it forward to the next due timer
// whenever there is nothing else to do.
//
// The main thread is the process's initial thread. The drivers (run,
// runOnce, runUntil, runFor) may only be called there; post, the performs
// and the timers may be used from any thread, and always run on the main
// thread.
//
//   core::RunLoop::main().post([] { ... });  // on the next turn
//   core::RunLoop::main().performAfterDelay(*this, "updateTrack", track, 30,
//       [](KRRadioPlayerController& self, const core::Value& track) { self.updateTrack(track); });
//   core::RunLoop::main().cancelPreviousPerformRequests(*this);
//
//   // a test that waits
//   ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return done; }));

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/core/objects/Object.h"
#include "platform/core/objects/Value.h"

namespace core {

class Timer;

class RunLoop {
public:
    // The main thread's run loop (created on first use, never destroyed).
    static RunLoop& main();
    // Whether the calling thread is the main thread (the process's first).
    static bool isMainThread();

    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // ---- work for the main thread ------------------------------------------
    // Runs `fn` on the main thread on a later turn of the loop, after the
    // functions posted before it (first in, first out). Safe from any thread:
    // a post from another thread wakes the loop. Once a turn has run posted
    // functions for 50 ms, the rest of them wait for the next turn, after
    // the loop's other sources (the window, sockets) had theirs.
    void post(std::function<void()> fn);
    // Runs `fn` on the main thread `delay` seconds from now (on the clock in
    // force: a manual clock governs this delay too). Safe from any thread.
    void postAfter(double delay, std::function<void()> fn);

    // A delayed message to an object. Calls `fn` on
    // the main thread `delay` seconds from now, unless `target` is gone by
    // then (it is held weakly, and must be owned through a core::Ref) or the
    // request was cancelled. `action` names the request for cancellation.
    // `fn` takes the target as its own class and, optionally, the argument:
    //   fn(T& target, const Value& argument), fn(T& target) or fn().
    template <class T, class F>
    requires std::derived_from<T, Object>
    void performAfterDelay(T& target, std::string action, Value argument, double delay, F fn);

    // Cancels every pending request of `target`.
    void cancelPreviousPerformRequests(const Object& target);
    // Cancels the pending requests of `target` with this action and an
    // argument equal to `argument` (Value::isEqual; nil matches nil only).
    void cancelPreviousPerformRequests(const Object& target, std::string_view action, const Value& argument);

    // ---- drivers (main thread only) ----------------------------------------
    // Runs until stop() is called: the application's main loop.
    void run();
    // Makes run() return after the current turn. Safe from any thread.
    void stop();
    // One turn without waiting: runs what is ready now. Answers whether
    // anything ran.
    bool runOnce();
    // Turns the loop until `condition` holds, or `timeoutSeconds` of real
    // time have passed (a minute unless told: a limit that only ends a hung
    // wait); answers whether the condition held. The condition is
    // checked before each turn and at least every 10 ms, so it may also watch
    // state that another thread changes. With a manual clock, the clock is
    // moved to the next due timer whenever the loop has nothing ready and no
    // dispatch queue has work pending; the timeout stays in real time.
    bool runUntil(const std::function<bool()>& condition, double timeoutSeconds = 60);
    // Turns the loop for `seconds`: real seconds with the real clock; with a
    // manual clock, the clock is moved forward by exactly `seconds`, firing
    // everything that falls due on the way, in order (waiting at most 60 real
    // seconds for dispatch queues to finish their work between two steps).
    void runFor(double seconds);

    // Drops every pending posted function, timer and perform request, and
    // answers how many there were. Tests call it between two tests (see
    // tests/support) so that no test sees another's leftovers.
    std::size_t discardPendingWork();
    // Runs the posted work that another thread waits for
    // (DispatchQueue::main().sync from a thread other than main) and leaves
    // the rest of the posted work for later turns; answers how many ran.
    // Main thread only: for a wait of the main thread that must not run
    // arbitrary work, such as the dispatch queues' stop at the program's end.
    std::size_t runAwaitedWork();

    // Delayed work that is kept outside the run loop but falls due on the
    // clock's time line (the delayed work of the dispatch queues other than
    // main). The drivers ask every registered source for its next deadline
    // when they move a manual clock, and discardPendingWork drops the
    // sources' work too. The sources know the run loop; the run loop knows
    // only this interface.
    class DelayedWorkSource {
    public:
        virtual ~DelayedWorkSource() = default;
        // The earliest deadline of the pending work (monotonic seconds of the
        // current clock), if there is any.
        virtual std::optional<double> nextDelayedDeadline() = 0;
        // Drops every piece of pending work; answers how many there were.
        virtual std::size_t discardDelayedWork() = 0;
    };
    // Registers `source` for the rest of the process: a source must never be
    // destroyed. Safe from any thread.
    void addDelayedWorkSource(DelayedWorkSource& source);

    // While a PendingWork object lives, the program counts as busy: a manual
    // clock is not moved forward by the drivers. Dispatch queues count their
    // own work; hold one for work that runs elsewhere (a network transfer on
    // a library's own thread) and ends by handing something back.
    class PendingWork {
    public:
        PendingWork();
        ~PendingWork();
        PendingWork(const PendingWork&) = delete;
        PendingWork& operator=(const PendingWork&) = delete;
    };
    // Whether any PendingWork lives: queued or running work of the dispatch
    // queues, a fetch under way. Tests wait for none before they take down
    // what that work uses.
    static bool hasWorkInFlight();

    class Impl;

private:
    RunLoop();
    ~RunLoop();

    friend class Timer;

    // A scheduled call on the main thread at a point of the clock's
    // monotonic time line. Opaque outside RunLoop.cpp.
    struct Scheduled;
    using PerformFunction = std::function<void(Object& target, const Value& argument)>;

    void schedulePerform(Object& target, std::string action, Value argument, double delay, PerformFunction fn);
    // Schedules `fn` at `deadline` (monotonic seconds of the current clock).
    std::shared_ptr<Scheduled> scheduleAt(double deadline, std::function<void()> fn);
    // Cancels a scheduled call; a call already made or cancelled is ignored.
    void cancel(const std::shared_ptr<Scheduled>& scheduled);
    // The deadline of a scheduled call, moved along when the clock is replaced.
    double deadlineOf(const std::shared_ptr<Scheduled>& scheduled) const;

    // Work in flight (counted by PendingWork), for the manual clock.
    static void workBegan();
    static void workEnded();

    std::unique_ptr<Impl> impl_;
};

template <class T, class F>
requires std::derived_from<T, Object>
void RunLoop::performAfterDelay(T& target, std::string action, Value argument, double delay, F fn) {
    PerformFunction call;
    if constexpr (std::is_invocable_v<F&, T&, const Value&>) {
        call = [fn = std::move(fn)](Object& t, const Value& a) mutable { fn(static_cast<T&>(t), a); };
    } else if constexpr (std::is_invocable_v<F&, T&>) {
        call = [fn = std::move(fn)](Object& t, const Value&) mutable { fn(static_cast<T&>(t)); };
    } else {
        static_assert(std::is_invocable_v<F&>, "performAfterDelay: fn takes (T&, const Value&), (T&) or ()");
        call = [fn = std::move(fn)](Object&, const Value&) mutable { fn(); };
    }
    schedulePerform(target, std::move(action), std::move(argument), delay, std::move(call));
}

}  // namespace core
