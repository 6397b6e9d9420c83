#include "platform/core/threads/Clock.h"

#include <chrono>
#include <mutex>
#include <vector>

namespace core {

namespace {

class RealClock final : public Clock {
public:
    Date now() const override {
        auto since = std::chrono::system_clock::now().time_since_epoch();
        return Date{std::chrono::duration<double>(since).count()};
    }
    double monotonicSeconds() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
};

// The clock in force and the schedulers listening to it. Both are leaked on
// purpose: they are read by threads that may still run during static
// destruction at exit.
struct ClockState {
    std::mutex mutex;
    std::shared_ptr<Clock> real = std::make_shared<RealClock>();
    std::shared_ptr<Clock> current = real;
    std::vector<Clock::Listener> listeners;
};

ClockState& state() {
    static ClockState* s = new ClockState;
    return *s;
}

std::vector<Clock::Listener> listenersCopy() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().listeners;
}

}  // namespace

std::shared_ptr<Clock> Clock::current() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().current;
}

std::shared_ptr<Clock> Clock::real() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().real;
}

namespace {

class PinnedWallClock : public Clock {
public:
    explicit PinnedWallClock(Date moment) : real_(Clock::real()), moment_(moment), start_(real_->monotonicSeconds()) {}
    Date now() const override { return moment_.addingSeconds(monotonicSeconds() - start_); }
    double monotonicSeconds() const override { return real_->monotonicSeconds(); }

private:
    // Held, not looked up: the clock's lock is held while a clock is installed.
    std::shared_ptr<Clock> real_;
    Date moment_;
    double start_;
};

}  // namespace

std::shared_ptr<Clock> Clock::pinnedAt(Date moment) { return std::make_shared<PinnedWallClock>(moment); }

void Clock::setCurrent(std::shared_ptr<Clock> clock) {
    double delta = 0;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        if (!clock) clock = state().real;
        if (clock == state().current) return;
        delta = clock->monotonicSeconds() - state().current->monotonicSeconds();
        state().current = std::move(clock);
    }
    for (const auto& listener : listenersCopy()) {
        if (listener.shifted) listener.shifted(delta);
    }
}

Date Clock::dateForMonotonic(double monotonicSeconds) {
    auto clock = current();
    return clock->now().addingSeconds(monotonicSeconds - clock->monotonicSeconds());
}

void Clock::addListener(Listener listener) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().listeners.push_back(std::move(listener));
}

void Clock::notifyAdvanced() {
    for (const auto& listener : listenersCopy()) {
        if (listener.advanced) listener.advanced();
    }
}

// Declared in Date.h: the date of the clock in force, so that tests with a
// manual clock see the dates they set.
Date Date::now() { return Clock::current()->now(); }

}  // namespace core
