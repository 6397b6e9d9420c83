#include "platform/core/threads/RunLoop.h"

#include <glib.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <deque>
#include <exception>
#include <mutex>
#include <vector>

#include "platform/core/diagnostics/Assert.h"
#include "platform/core/threads/AwaitedWork.h"
#include "platform/core/threads/Clock.h"
#include "platform/core/threads/ManualClock.h"
#include "platform/core/threads/ThreadChecker.h"

namespace core {

// A call scheduled on the main thread. `deadline` is on the current clock's
// monotonic time line; `sequence` keeps calls with one deadline in the order
// in which they were scheduled. Both `done` and `fn` are guarded by the run
// loop's mutex; `fn` is moved out when the call is made and dropped when it
// is cancelled, which also breaks the cycle between a timer and its call.
struct RunLoop::Scheduled {
    double deadline = 0;
    std::uint64_t sequence = 0;
    std::function<void()> fn;
    bool done = false;
};

namespace {

using SteadyClock = std::chrono::steady_clock;
// How long one turn runs posted functions before it lets the loop's other
// sources have their turn (RunLoop::dispatch).
constexpr std::chrono::milliseconds kPostedWorkPerTurn{50};

// How long a driver waits at most before it looks at its condition again.
constexpr int kDriverSliceMilliseconds = 10;
// How long runFor waits at most for dispatch queues to finish their work
// before it moves a manual clock on regardless.
constexpr double kManualRunForBusyLimitSeconds = 60;

std::atomic<long> gWorkInFlight{0};

// Runs one piece of work of the main thread. An exception that escapes it is
// a programming error: nothing on the main thread could handle it.
void invokeOnMainThread(std::function<void()>& fn) {
    if (!fn) return;
    try {
        fn();
    } catch (const std::exception& e) {
        core::assertionFailed(__func__, __LINE__, "no exception", "uncaught exception on the main run loop: %s",
                              e.what());
    } catch (...) {
        core::assertionFailed(__func__, __LINE__, "no exception", "uncaught exception on the main run loop");
    }
}

int millisecondsUntil(SteadyClock::time_point end) {
    auto remaining = std::chrono::duration<double, std::milli>(end - SteadyClock::now()).count();
    if (remaining <= 0) return 0;
    return static_cast<int>(std::min(std::ceil(remaining), static_cast<double>(INT_MAX / 2)));
}

}  // namespace

class RunLoop::Impl {
public:
    // A pending performAfterDelay request.
    struct PerformRequest {
        const Object* target = nullptr;
        std::weak_ptr<Object> weakTarget;
        std::string action;
        Value argument;
        std::function<void(Object&, const Value&)> fn;
        std::weak_ptr<Scheduled> scheduled;
    };

    // The order of the heap: the earliest deadline on top, then the earliest
    // scheduled.
    static bool laterThan(const std::shared_ptr<Scheduled>& a, const std::shared_ptr<Scheduled>& b) {
        if (a->deadline != b->deadline) return a->deadline > b->deadline;
        return a->sequence > b->sequence;
    }

    Impl() {
        static GSourceFuncs funcs = {
            &Impl::sourcePrepare, &Impl::sourceCheck, &Impl::sourceDispatch, nullptr, nullptr, nullptr,
        };
        context_ = g_main_context_default();
        source_ = g_source_new(&funcs, sizeof(Source));
        reinterpret_cast<Source*>(source_)->impl = this;
        g_source_set_name(source_, "core::RunLoop");
        // A posted function may turn the loop itself (a nested runUntil).
        g_source_set_can_recurse(source_, TRUE);
        g_source_attach(source_, context_);

        Clock::addListener(Clock::Listener{
            [this] { g_main_context_wakeup(context_); },
            [this](double delta) { shift(delta); },
        });
    }

    void post(std::function<void()> fn) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            posts_.push_back(std::move(fn));
        }
        g_main_context_wakeup(context_);
    }

    std::shared_ptr<Scheduled> scheduleAt(double deadline, std::function<void()> fn) {
        auto scheduled = std::make_shared<Scheduled>();
        scheduled->deadline = deadline;
        scheduled->fn = std::move(fn);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            scheduled->sequence = nextSequence_++;
            heap_.push_back(scheduled);
            std::push_heap(heap_.begin(), heap_.end(), laterThan);
        }
        g_main_context_wakeup(context_);
        return scheduled;
    }

    void cancel(const std::shared_ptr<Scheduled>& scheduled) {
        if (!scheduled) return;
        std::function<void()> dropped;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (scheduled->done) return;
            scheduled->done = true;
            dropped = std::move(scheduled->fn);
            scheduled->fn = nullptr;
        }
        // `dropped` is destroyed here, outside the lock: its captures may
        // reach back into the run loop.
    }

    double deadlineOf(const std::shared_ptr<Scheduled>& scheduled) const {
        std::lock_guard<std::mutex> lock(mutex_);
        return scheduled->deadline;
    }

    void schedulePerform(Object& target, std::string action, Value argument, double delay,
                         std::function<void(Object&, const Value&)> fn) {
        auto request = std::make_shared<PerformRequest>();
        request->target = &target;
        request->weakTarget = target.weakRef();
        CORE_ASSERT(!request->weakTarget.expired(),
                    "performAfterDelay: the target %s must be owned through a core::Ref", target.className().c_str());
        request->action = std::move(action);
        request->argument = std::move(argument);
        request->fn = std::move(fn);
        double deadline = Clock::current()->monotonicSeconds() + std::max(0.0, delay);
        // Register the request before it can fire.
        std::lock_guard<std::mutex> lock(performMutex_);
        request->scheduled = scheduleAt(deadline, [this, request] { firePerform(request); });
        performs_.push_back(request);
    }

    void cancelPerforms(const Object& target, const std::string_view* action, const Value* argument) {
        std::vector<std::shared_ptr<PerformRequest>> candidates;
        {
            std::lock_guard<std::mutex> lock(performMutex_);
            for (const auto& request : performs_) {
                if (request->target == &target && (!action || request->action == *action))
                    candidates.push_back(request);
            }
        }
        // Compare the arguments outside the lock: Value::isEqual may call an
        // object's own isEqual.
        if (argument) {
            std::erase_if(candidates, [&](const auto& request) { return !request->argument.isEqual(*argument); });
        }
        if (candidates.empty()) return;
        {
            std::lock_guard<std::mutex> lock(performMutex_);
            std::erase_if(performs_, [&](const auto& request) {
                return std::find(candidates.begin(), candidates.end(), request) != candidates.end();
            });
        }
        for (const auto& request : candidates) cancel(request->scheduled.lock());
    }

    std::optional<double> nextDeadline() {
        std::lock_guard<std::mutex> lock(mutex_);
        dropDoneAtTop();
        if (heap_.empty()) return std::nullopt;
        return heap_.front()->deadline;
    }

    std::size_t discard() {
        std::deque<std::function<void()>> posts;
        std::vector<std::shared_ptr<Scheduled>> heap;
        std::vector<std::function<void()>> dropped;
        std::vector<std::function<void()>> awaited;
        std::size_t count = 0;
        {
            std::lock_guard<std::mutex> performLock(performMutex_);
            performs_.clear();
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            posts.swap(posts_);
            heap.swap(heap_);
            count = posts.size();
            for (auto& fn : posts)
                if (fn.target<detail::AwaitedWork>() != nullptr) awaited.push_back(std::move(fn));
            for (auto& scheduled : heap) {
                if (scheduled->done) continue;
                scheduled->done = true;
                dropped.push_back(std::move(scheduled->fn));
                scheduled->fn = nullptr;
                ++count;
            }
        }
        // Work that another thread waits for is run, not dropped (outside
        // the lock: it may post again).
        for (auto& fn : awaited) invokeOnMainThread(fn);
        return count;
    }

    std::size_t runAwaited() {
        std::vector<std::function<void()>> awaited;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            std::deque<std::function<void()>> kept;
            for (auto& fn : posts_) {
                if (fn.target<detail::AwaitedWork>() != nullptr) {
                    awaited.push_back(std::move(fn));
                } else {
                    kept.push_back(std::move(fn));
                }
            }
            posts_.swap(kept);
        }
        for (auto& fn : awaited) invokeOnMainThread(fn);
        return awaited.size();
    }

    // ---- drivers ----------------------------------------------------------

    // One GLib iteration. `blockMilliseconds` bounds how long it may wait
    // (-1: as long as the sources ask, 0: not at all).
    bool iterate(int blockMilliseconds) {
        int saved = maxBlockMilliseconds_;
        maxBlockMilliseconds_ = blockMilliseconds;
        bool dispatched = g_main_context_iteration(context_, blockMilliseconds != 0 ? TRUE : FALSE);
        maxBlockMilliseconds_ = saved;
        return dispatched;
    }

    void addSource(DelayedWorkSource& source) {
        std::lock_guard<std::mutex> lock(sourcesMutex_);
        sources_.push_back(&source);
    }

    // The registered sources of delayed work. Sources are never destroyed, so
    // a copy of the list may be used outside the lock.
    std::vector<DelayedWorkSource*> sources() const {
        std::lock_guard<std::mutex> lock(sourcesMutex_);
        return sources_;
    }

    // The next deadline of anything scheduled here or by a source.
    std::optional<double> nextDeadlineOfAll() {
        auto next = nextDeadline();
        for (auto* source : sources()) {
            auto delayed = source->nextDelayedDeadline();
            if (delayed && (!next || *delayed < *next)) next = delayed;
        }
        return next;
    }

    // With a manual clock and nothing else to do, moves the clock to the next
    // deadline no later than `limit`. Answers whether it moved. `wasBusy`
    // must have been read before the turn that found nothing to run.
    bool advanceManualClock(bool wasBusy, double limit = INFINITY) {
        if (wasBusy) return false;
        auto manual = std::dynamic_pointer_cast<ManualClock>(Clock::current());
        if (!manual) return false;
        auto next = nextDeadlineOfAll();
        if (!next || *next > limit || *next <= manual->monotonicSeconds()) return false;
        manual->advanceTo(*next);
        return true;
    }

    std::atomic<bool> stopRequested{false};
    // The drivers turn the main thread's loop: main thread only.
    ThreadChecker drivers{ThreadChecker::mainThread};

private:
    struct Source {
        GSource source;
        Impl* impl;
    };
    static Impl* implOf(GSource* source) { return reinterpret_cast<Source*>(source)->impl; }

    static gboolean sourcePrepare(GSource* source, gint* timeout) { return implOf(source)->prepare(timeout); }
    static gboolean sourceCheck(GSource* source) {
        gint ignored = 0;
        return implOf(source)->prepare(&ignored);
    }
    static gboolean sourceDispatch(GSource* source, GSourceFunc, gpointer) {
        implOf(source)->dispatch();
        return G_SOURCE_CONTINUE;
    }

    // Under mutex_: pops calls already made or cancelled off the top.
    void dropDoneAtTop() {
        while (!heap_.empty() && heap_.front()->done) {
            std::pop_heap(heap_.begin(), heap_.end(), laterThan);
            heap_.pop_back();
        }
    }

    gboolean prepare(gint* timeout) {
        auto clock = Clock::current();
        double now = clock->monotonicSeconds();
        std::lock_guard<std::mutex> lock(mutex_);
        if (!posts_.empty()) {
            *timeout = 0;
            return TRUE;
        }
        dropDoneAtTop();
        int wait = maxBlockMilliseconds_;
        if (!heap_.empty()) {
            double remaining = heap_.front()->deadline - now;
            if (remaining <= 0) {
                *timeout = 0;
                return TRUE;
            }
            // A manual clock does not move while we sleep: the drivers move it.
            if (!clock->isManual()) {
                int ms = static_cast<int>(std::min(std::ceil(remaining * 1000), static_cast<double>(INT_MAX / 2)));
                wait = wait < 0 ? ms : std::min(wait, ms);
            }
        }
        *timeout = wait;
        return FALSE;
    }

    void dispatch() {
        // The functions posted so far; those they post run on the next turn.
        // Posted work that has run for kPostedWorkPerTurn yields: what is
        // left of the batch runs first at the next turn, once the loop's
        // other sources (the window, a second launch's hand-over) had
        // theirs, so that pieces of work queued by several users never add
        // up to one long turn. The real clock measures it, whatever clock
        // the loop runs on.
        std::deque<std::function<void()>> batch;
        std::uint64_t sequenceLimit = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            batch.swap(posts_);
            sequenceLimit = nextSequence_;
        }
        auto started = SteadyClock::now();
        while (!batch.empty()) {
            std::function<void()> fn = std::move(batch.front());
            batch.pop_front();
            invokeOnMainThread(fn);
            fn = nullptr;
            if (!batch.empty() && SteadyClock::now() - started >= kPostedWorkPerTurn) {
                std::lock_guard<std::mutex> lock(mutex_);
                posts_.insert(posts_.begin(), std::make_move_iterator(batch.begin()),
                              std::make_move_iterator(batch.end()));
                batch.clear();
            }
        }

        // The calls due now, in deadline order; those scheduled meanwhile wait
        // for the next turn.
        double now = Clock::current()->monotonicSeconds();
        for (;;) {
            std::function<void()> fn;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                dropDoneAtTop();
                if (heap_.empty() || heap_.front()->deadline > now || heap_.front()->sequence >= sequenceLimit) break;
                auto scheduled = heap_.front();
                std::pop_heap(heap_.begin(), heap_.end(), laterThan);
                heap_.pop_back();
                scheduled->done = true;
                fn = std::move(scheduled->fn);
                scheduled->fn = nullptr;
            }
            invokeOnMainThread(fn);
        }
    }

    void firePerform(const std::shared_ptr<PerformRequest>& request) {
        {
            std::lock_guard<std::mutex> lock(performMutex_);
            std::erase(performs_, request);
        }
        if (auto target = request->weakTarget.lock()) request->fn(*target, request->argument);
    }

    // The clock was replaced: keep every remaining delay.
    void shift(double delta) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (auto& scheduled : heap_) scheduled->deadline += delta;
        }
        g_main_context_wakeup(context_);
    }

    GMainContext* context_ = nullptr;
    GSource* source_ = nullptr;
    // Touched by the main thread only (the drivers and prepare).
    int maxBlockMilliseconds_ = -1;

    mutable std::mutex mutex_;
    std::deque<std::function<void()>> posts_;
    std::vector<std::shared_ptr<Scheduled>> heap_;  // a min-heap on (deadline, sequence)
    std::uint64_t nextSequence_ = 0;

    // Taken before mutex_ when both are held.
    std::mutex performMutex_;
    std::vector<std::shared_ptr<PerformRequest>> performs_;

    mutable std::mutex sourcesMutex_;
    std::vector<DelayedWorkSource*> sources_;
};

// ---- RunLoop --------------------------------------------------------------

RunLoop::RunLoop() : impl_(std::make_unique<Impl>()) {}
RunLoop::~RunLoop() = default;

RunLoop& RunLoop::main() {
    // Created once (a function-local static is initialised exactly once, even
    // with concurrent first calls) and never destroyed: worker threads may
    // still post while the process exits.
    static RunLoop* loop = new RunLoop;
    return *loop;
}

bool RunLoop::isMainThread() {
    // The first thread's id is the process id. Asked once per thread.
    thread_local const bool isMain = static_cast<pid_t>(::syscall(SYS_gettid)) == ::getpid();
    return isMain;
}

void RunLoop::post(std::function<void()> fn) { impl_->post(std::move(fn)); }

void RunLoop::postAfter(double delay, std::function<void()> fn) {
    impl_->scheduleAt(Clock::current()->monotonicSeconds() + std::max(0.0, delay), std::move(fn));
}

void RunLoop::addDelayedWorkSource(DelayedWorkSource& source) { impl_->addSource(source); }

void RunLoop::schedulePerform(Object& target, std::string action, Value argument, double delay, PerformFunction fn) {
    impl_->schedulePerform(target, std::move(action), std::move(argument), delay, std::move(fn));
}

void RunLoop::cancelPreviousPerformRequests(const Object& target) { impl_->cancelPerforms(target, nullptr, nullptr); }

void RunLoop::cancelPreviousPerformRequests(const Object& target, std::string_view action, const Value& argument) {
    impl_->cancelPerforms(target, &action, &argument);
}

std::shared_ptr<RunLoop::Scheduled> RunLoop::scheduleAt(double deadline, std::function<void()> fn) {
    return impl_->scheduleAt(deadline, std::move(fn));
}

void RunLoop::cancel(const std::shared_ptr<Scheduled>& scheduled) { impl_->cancel(scheduled); }

double RunLoop::deadlineOf(const std::shared_ptr<Scheduled>& scheduled) const { return impl_->deadlineOf(scheduled); }

void RunLoop::run() {
    CORE_CHECK_THREAD(impl_->drivers);
    impl_->stopRequested = false;
    while (!impl_->stopRequested) {
        bool busy = hasWorkInFlight();
        if (impl_->iterate(0)) continue;
        if (impl_->advanceManualClock(busy)) continue;
        // With the real clock the sources' own timeouts bound the wait; a
        // manual clock needs the driver back to move it.
        impl_->iterate(Clock::current()->isManual() ? kDriverSliceMilliseconds : -1);
    }
    impl_->stopRequested = false;
}

void RunLoop::stop() {
    impl_->stopRequested = true;
    g_main_context_wakeup(g_main_context_default());
}

bool RunLoop::runOnce() {
    CORE_CHECK_THREAD(impl_->drivers);
    return impl_->iterate(0);
}

bool RunLoop::runUntil(const std::function<bool()>& condition, double timeoutSeconds) {
    CORE_CHECK_THREAD(impl_->drivers);
    auto end = SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                        std::chrono::duration<double>(std::max(0.0, timeoutSeconds)));
    for (;;) {
        if (condition()) return true;
        if (SteadyClock::now() >= end) return false;
        bool busy = hasWorkInFlight();
        if (impl_->iterate(0)) continue;
        if (impl_->advanceManualClock(busy)) continue;
        impl_->iterate(std::max(1, std::min(kDriverSliceMilliseconds, millisecondsUntil(end))));
    }
}

void RunLoop::runFor(double seconds) {
    CORE_CHECK_THREAD(impl_->drivers);
    seconds = std::max(0.0, seconds);
    auto manual = std::dynamic_pointer_cast<ManualClock>(Clock::current());
    if (!manual) {
        auto end = SteadyClock::now() +
                   std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(seconds));
        impl_->iterate(0);
        while (SteadyClock::now() < end) impl_->iterate(std::max(1, millisecondsUntil(end)));
        return;
    }

    double target = manual->monotonicSeconds() + seconds;
    auto busyLimit = SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                              std::chrono::duration<double>(kManualRunForBusyLimitSeconds));
    for (;;) {
        if (Clock::current() != manual) return;  // a callback replaced the clock: the manual time line is gone
        bool busy = hasWorkInFlight();
        if (impl_->iterate(0)) continue;
        if (busy && SteadyClock::now() < busyLimit) {
            impl_->iterate(kDriverSliceMilliseconds);
            continue;
        }
        if (impl_->advanceManualClock(false, target)) continue;
        if (manual->monotonicSeconds() < target) {
            manual->advanceTo(target);
            continue;
        }
        return;
    }
}

std::size_t RunLoop::runAwaitedWork() {
    CORE_ASSERT(isMainThread(), "RunLoop::runAwaitedWork is for the main thread");
    return impl_->runAwaited();
}

std::size_t RunLoop::discardPendingWork() {
    std::size_t count = impl_->discard();
    for (auto* source : impl_->sources()) count += source->discardDelayedWork();
    return count;
}

// ---- work in flight -------------------------------------------------------

void RunLoop::workBegan() { gWorkInFlight.fetch_add(1, std::memory_order_seq_cst); }

void RunLoop::workEnded() { gWorkInFlight.fetch_sub(1, std::memory_order_seq_cst); }

bool RunLoop::hasWorkInFlight() { return gWorkInFlight.load(std::memory_order_seq_cst) > 0; }

RunLoop::PendingWork::PendingWork() { RunLoop::workBegan(); }

RunLoop::PendingWork::~PendingWork() { RunLoop::workEnded(); }

}  // namespace core
