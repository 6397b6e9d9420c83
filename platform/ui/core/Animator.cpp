/*
 * Runs animation blocks at once and times only their completions: schedule files each one under a
 * fresh id with its due time and a one-shot core::Timer that calls fire(id). fire is the only path
 * that runs a completion, from its timer or from finishAll, so each runs at most once.
 */
#include "platform/ui/core/Animator.h"

#include <algorithm>
#include <vector>

#include "platform/core/threads/Clock.h"

namespace ui {

Animator& Animator::shared() {
    // Allocated once and never deleted, so the shared animator stays usable for the whole process.
    static Animator* animator = new Animator;
    return *animator;
}

void Animator::animate(double duration, double delay, std::function<void()> animations, Completion completion) {
    ++depth_;
    if (animations) animations();
    --depth_;
    if (!completion) return;
    // Negative times count as zero: a delay of -1 with a duration of 0.3 fires after 0.3 seconds.
    schedule(std::max(0.0, delay) + std::max(0.0, duration),
             [completion = std::move(completion)] { completion(true); });
}

void Animator::after(double seconds, std::function<void()> completion) {
    if (completion) schedule(std::max(0.0, seconds), std::move(completion));
}

void Animator::schedule(double seconds, std::function<void()> completion) {
    std::uint64_t id = nextId_++;
    double now = core::Clock::current()->monotonicSeconds();
    Pending pending;
    pending.completion = std::move(completion);
    pending.dueAt = now + seconds;
    // The timer runs the completion when it falls due; finishAll runs it
    // sooner and invalidates the timer.
    pending.timer = core::Timer::scheduledTimer(seconds, false, [this, id](core::Timer&) { fire(id); });
    pending_.emplace(id, std::move(pending));
}

void Animator::fire(std::uint64_t id) {
    auto it = pending_.find(id);
    if (it == pending_.end()) return;
    // The entry is taken out before the completion runs, so a completion that schedules or
    // finishes others sees a consistent map, and a later fire for this id returns early.
    auto completion = std::move(it->second.completion);
    if (it->second.timer) it->second.timer->invalidate();
    pending_.erase(it);
    if (completion) completion();
}

std::size_t Animator::finishAll() {
    std::size_t count = 0;
    // The map is checked again on each turn, so completions scheduled by those just run are run
    // too.
    while (!pending_.empty()) {
        // The one that falls due first (by id among equals: the older first).
        auto next = std::min_element(pending_.begin(), pending_.end(), [](const auto& a, const auto& b) {
            return a.second.dueAt < b.second.dueAt || (a.second.dueAt == b.second.dueAt && a.first < b.first);
        });
        fire(next->first);
        ++count;
    }
    return count;
}

void Animator::reset() {
    for (auto& [id, pending] : pending_)
        if (pending.timer) pending.timer->invalidate();
    pending_.clear();
}

}  // namespace ui
