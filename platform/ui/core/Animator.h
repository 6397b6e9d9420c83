#pragma once
// ui::Animator: the animations in flight, on the run loop's clock.
//
// An animation's block runs at once, so its changes are the views' new
// values straight away (what observers, layout and tests see); the drawing
// shows the end state. What is timed is the completion: it runs with
// finished = true when `delay + duration` seconds of the run loop's clock
// have passed (core::Clock, so a manual clock in tests drives it), or on the
// next turn for a zero duration. Chained animations (started from a
// completion) follow in turn. finishAll() runs every pending completion now,
// in the order they fall due, including those of animations started by
// them; tests and the headless host's driver use it.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "platform/core/threads/Timer.h"

namespace ui {

class Animator {
public:
    using Completion = std::function<void(bool finished)>;

    static Animator& shared();

    // Runs `animations` now and schedules `completion` (may be empty).
    void animate(double duration, double delay, std::function<void()> animations, Completion completion);
    // Schedules `completion` in `seconds` (a transition of a container).
    void after(double seconds, std::function<void()> completion);

    // Runs every pending completion now, chained ones included; answers how many ran.
    std::size_t finishAll();
    std::size_t pendingCount() const { return pending_.size(); }
    // Whether an animation block is running (its changes are animated).
    bool isInsideAnimationBlock() const { return depth_ > 0; }
    // Forgets every pending completion without running it (a new host).
    void reset();

private:
    struct Pending {
        std::shared_ptr<core::Timer> timer;
        std::function<void()> completion;
        double dueAt;
    };
    void schedule(double seconds, std::function<void()> completion);
    void fire(std::uint64_t id);

    std::map<std::uint64_t, Pending> pending_;
    std::uint64_t nextId_ = 1;
    int depth_ = 0;
};

}  // namespace ui
