#include "platform/core/threads/DispatchQueue.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/core/diagnostics/Assert.h"
#include "platform/core/diagnostics/Log.h"
#include "platform/core/threads/AwaitedWork.h"
#include "platform/core/threads/Clock.h"
#include "platform/core/threads/RunLoop.h"

namespace core {

namespace {

// How long the thread of a serial queue waits for more work before it ends.
constexpr auto kSerialIdleTimeout = std::chrono::seconds(2);

// The queues whose work the calling thread runs, innermost last: a worker's
// own queue, and the queues entered through sync (which runs its work on the
// calling thread).
thread_local std::vector<const DispatchQueue::Impl*> tCurrentQueues;

// The serial queue for whose turn the main thread waits in sync, if any, and
// the queues of every thread that waits for the main thread in a sync onto
// it. Work of the one queue that waits for the main thread would wait
// forever, in whichever order the two waits start: both are recorded and
// checked under one lock, so the second to start sees the first.
std::mutex gHandbackMutex;
const DispatchQueue::Impl* gMainThreadWaitsFor = nullptr;
std::vector<const DispatchQueue::Impl*> gQueuesWaitingForMain;

const char* const kHandbackDeadlock =
    "sync onto the main queue from work of \"%s\", for which the main thread waits, would wait forever";

bool inCurrentQueues(const DispatchQueue::Impl* queue) {
    return std::find(tCurrentQueues.begin(), tCurrentQueues.end(), queue) != tCurrentQueues.end();
}

// Makes `queues` the calling thread's current queues for a scope.
class CurrentQueuesScope {
public:
    explicit CurrentQueuesScope(std::vector<const DispatchQueue::Impl*> queues) : saved_(std::move(tCurrentQueues)) {
        tCurrentQueues = std::move(queues);
    }
    ~CurrentQueuesScope() { tCurrentQueues = std::move(saved_); }
    CurrentQueuesScope(const CurrentQueuesScope&) = delete;
    CurrentQueuesScope& operator=(const CurrentQueuesScope&) = delete;

private:
    std::vector<const DispatchQueue::Impl*> saved_;
};

std::vector<const DispatchQueue::Impl*> currentQueuesWith(const DispatchQueue::Impl* queue) {
    auto queues = tCurrentQueues;
    queues.push_back(queue);
    return queues;
}

void nameThisThread(const std::string& label) {
    // Linux allows 15 characters; the end of a reverse-domain label says most.
    std::string name = label.size() > 15 ? label.substr(label.size() - 15) : label;
    pthread_setname_np(pthread_self(), name.c_str());
}

// The threads of the queues (serial workers, the pool, the delayed work),
// joinable, so that the program's end can wait until each one is gone
// (DispatchQueue::stopAll). A thread that ends moves itself to `finished_`,
// joined when the next thread starts or at the stop.
class Workers {
public:
    static Workers& instance() {
        static Workers* workers = new Workers;  // never destroyed: threads may still look at it at exit
        return *workers;
    }

    static bool stopping() { return instance().stopping_.load(std::memory_order_acquire); }

    // Starts `body` on a thread named `name`. `wake` makes the thread look
    // at stopping() again when it waits for work.
    void start(const std::string& name, std::function<void()> body, std::function<void()> wake) {
        std::lock_guard<std::mutex> lock(mutex_);
        joinFinished();
        std::thread thread([this, name, body = std::move(body)]() mutable {
            nameThisThread(name);
            body();
            body = nullptr;  // what the work held goes before the thread counts as ended
            std::lock_guard<std::mutex> ending(mutex_);
            auto node = live_.extract(std::this_thread::get_id());
            finished_.push_back(std::move(node.mapped().thread));
            ended_.notify_all();
        });
        auto id = thread.get_id();
        live_.emplace(id, Live{std::move(thread), name, std::move(wake)});
    }

    bool stop(double limitSeconds) {
        std::vector<std::function<void()>> wakes;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_.store(true, std::memory_order_release);
            for (auto& [id, live] : live_) wakes.push_back(live.wake);
        }
        // Outside the lock: a wake takes its queue's lock, and a queue
        // starts its thread while holding its own.
        for (auto& wake : wakes) wake();
        wakes.clear();

        bool onMain = RunLoop::isMainThread();
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(std::max(0.0, limitSeconds));
        std::unique_lock<std::mutex> lock(mutex_);
        while (!live_.empty() && std::chrono::steady_clock::now() < deadline) {
            ended_.wait_for(lock, std::chrono::milliseconds(10));
            if (onMain) {
                lock.unlock();
                RunLoop::main().runAwaitedWork();
                lock.lock();
            }
        }
        joinFinished();
        if (live_.empty()) return true;
        std::string names;
        for (auto& [id, live] : live_) names += (names.empty() ? "" : ", ") + live.name;
        lock.unlock();
        CORE_LOG("the program ends while work still runs on: %s", names);
        return false;
    }

private:
    struct Live {
        std::thread thread;
        std::string name;
        std::function<void()> wake;
    };

    // Under mutex_. A finished thread no longer takes the lock: its join
    // waits only for its last instructions.
    void joinFinished() {
        for (auto& thread : finished_) thread.join();
        finished_.clear();
    }

    std::mutex mutex_;
    std::condition_variable ended_;
    std::map<std::thread::id, Live> live_;
    std::vector<std::thread> finished_;
    std::atomic<bool> stopping_{false};
};

}  // namespace

struct DispatchQueue::Impl : std::enable_shared_from_this<DispatchQueue::Impl> {
    Impl(std::string l, Kind k) : label(std::move(l)), kind(k) {}

    const std::string label;
    const Kind kind;

    // A sync call waiting for its turn on a serial queue.
    struct SyncTurn {
        bool reached = false;
    };
    struct Item {
        std::function<void()> work;
        SyncTurn* turn = nullptr;  // a sync call's place in the line instead of work
        // Counts the work as in flight for the manual clock, from when it is
        // queued to when it has run (or was dropped).
        std::unique_ptr<RunLoop::PendingWork> inFlight;
    };

    // ---- serial queues -----------------------------------------------------
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Item> items;
    bool workerAlive = false;
    bool executing = false;  // the worker or a sync caller runs work of the queue

    // ---- the concurrent queue ------------------------------------------------
    std::deque<Item> poolItems;
    int poolThreads = 0;
    int poolIdle = 0;
    int poolMaximum = std::max(2u, std::thread::hardware_concurrency());

    void async(std::function<void()> work) {
        switch (kind) {
            case Kind::Main:
                // The run loop's own readiness holds a manual clock back.
                RunLoop::main().post(std::move(work));
                return;
            case Kind::Concurrent:
                poolAsync(Item{std::move(work), nullptr, std::make_unique<RunLoop::PendingWork>()});
                return;
            case Kind::Serial:
                serialEnqueue(Item{std::move(work), nullptr, std::make_unique<RunLoop::PendingWork>()});
                return;
        }
    }

    // Work sent once the queues are stopped is dropped (with `item`, once
    // the lock is let go).
    void serialEnqueue(Item item) {
        std::lock_guard<std::mutex> lock(mutex);
        if (Workers::stopping()) return;
        items.push_back(std::move(item));
        if (!workerAlive) {
            startSerialWorker();
        } else {
            changed.notify_all();
        }
    }

    // Under mutex.
    void startSerialWorker() {
        workerAlive = true;
        auto self = shared_from_this();
        Workers::instance().start(
            label, [self] { self->serialWorker(); },
            [self] {
                std::lock_guard<std::mutex> woken(self->mutex);
                self->changed.notify_all();
            });
    }

    // Under mutex: whether the queue holds async work (rather than only
    // sync callers' turns).
    bool hasQueuedWork() const {
        return std::any_of(items.begin(), items.end(), [](const Item& item) { return item.turn == nullptr; });
    }

    // Under `lock` (of mutex), which it lets go while the work's captures
    // are destroyed. Sync callers keep their turns.
    void dropQueuedWork(std::unique_lock<std::mutex>& lock) {
        std::deque<Item> dropped;
        std::deque<Item> turns;
        for (auto& item : items) (item.turn ? turns : dropped).push_back(std::move(item));
        items.swap(turns);
        lock.unlock();
        dropped.clear();
        lock.lock();
    }

    void serialWorker() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            if (Workers::stopping()) {
                // The program ends: work not begun is dropped, and the
                // thread ends once no sync caller waits for its turn.
                dropQueuedWork(lock);
                if (items.empty()) {
                    workerAlive = false;
                    return;
                }
            }
            bool ready = changed.wait_for(lock, kSerialIdleTimeout, [this] {
                if (!items.empty() && !executing) return true;
                return Workers::stopping() && (items.empty() || hasQueuedWork());
            });
            if (Workers::stopping() && (items.empty() || hasQueuedWork())) continue;
            if (!ready) {
                if (items.empty()) {
                    workerAlive = false;
                    return;
                }
                continue;  // a sync caller runs work of the queue: wait for it
            }
            Item item = std::move(items.front());
            items.pop_front();
            executing = true;
            if (item.turn) {
                // The queue is the sync caller's until it has run its work.
                item.turn->reached = true;
                changed.notify_all();
                continue;
            }
            lock.unlock();
            runWork(item.work);
            item = Item{};  // drop the work's captures before counting it done
            lock.lock();
            executing = false;
        }
    }

    void serialSync(const std::function<void()>& work) {
        CORE_ASSERT(!inCurrentQueues(this), "sync onto the serial queue \"%s\" from its own work would wait forever",
                    label.c_str());
        RunLoop::PendingWork inFlight;
        {
            std::unique_lock<std::mutex> lock(mutex);
            if (items.empty() && !executing) {
                executing = true;
            } else {
                SyncTurn turn;
                items.push_back(Item{nullptr, &turn, nullptr});
                if (!workerAlive) {
                    startSerialWorker();
                } else {
                    changed.notify_all();
                }
                bool onMain = RunLoop::isMainThread();
                if (onMain) {
                    std::lock_guard<std::mutex> handback(gHandbackMutex);
                    gMainThreadWaitsFor = this;
                    bool waitsForMain = std::find(gQueuesWaitingForMain.begin(), gQueuesWaitingForMain.end(), this) !=
                                        gQueuesWaitingForMain.end();
                    CORE_ASSERT(!waitsForMain, kHandbackDeadlock, label.c_str());
                }
                changed.wait(lock, [&turn] { return turn.reached; });
                if (onMain) {
                    std::lock_guard<std::mutex> handback(gHandbackMutex);
                    gMainThreadWaitsFor = nullptr;
                }
            }
        }
        // The queue is ours: run the work here, then hand the queue back.
        struct Release {
            Impl* queue;
            ~Release() {
                std::lock_guard<std::mutex> lock(queue->mutex);
                queue->executing = false;
                queue->changed.notify_all();
            }
        } release{this};
        CurrentQueuesScope scope(currentQueuesWith(this));
        work();
    }

    void poolAsync(Item item) {
        std::lock_guard<std::mutex> lock(mutex);
        if (Workers::stopping()) return;  // dropped with `item`, once the lock is let go
        poolItems.push_back(std::move(item));
        if (poolIdle > 0) changed.notify_one();
        if (static_cast<int>(poolItems.size()) > poolIdle && poolThreads < poolMaximum) {
            ++poolThreads;
            auto self = shared_from_this();
            Workers::instance().start(
                "global." + std::to_string(poolThreads), [self] { self->poolWorker(); },
                [self] {
                    std::lock_guard<std::mutex> woken(self->mutex);
                    self->changed.notify_all();
                });
        }
    }

    void poolWorker() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            ++poolIdle;
            changed.wait(lock, [this] { return !poolItems.empty() || Workers::stopping(); });
            --poolIdle;
            if (Workers::stopping()) {
                --poolThreads;
                std::deque<Item> dropped;
                dropped.swap(poolItems);
                lock.unlock();
                return;  // `dropped` goes with the work's captures
            }
            Item item = std::move(poolItems.front());
            poolItems.pop_front();
            lock.unlock();
            runWork(item.work);
            item = Item{};
            lock.lock();
        }
    }

    // Runs async work on a worker thread, with this queue current.
    void runWork(std::function<void()>& work) {
        CurrentQueuesScope scope({this});
        try {
            work();
        } catch (const std::exception& e) {
            core::assertionFailed(__func__, __LINE__, "no exception", "uncaught exception in work on queue \"%s\": %s",
                                  label.c_str(), e.what());
        } catch (...) {
            core::assertionFailed(__func__, __LINE__, "no exception", "uncaught exception in work on queue \"%s\"",
                                  label.c_str());
        }
    }

    void mainSync(const std::function<void()>& work) {
        if (RunLoop::isMainThread()) {
            work();
            return;
        }
        // While this thread waits, its queues are recorded as waiting for
        // the main thread (see gQueuesWaitingForMain).
        struct WaitRecord {
            std::vector<const Impl*> queues;
            explicit WaitRecord(std::vector<const Impl*> held) : queues(std::move(held)) {
                std::lock_guard<std::mutex> handback(gHandbackMutex);
                const Impl* waitedFor = gMainThreadWaitsFor;
                CORE_ASSERT(!(waitedFor && std::find(queues.begin(), queues.end(), waitedFor) != queues.end()),
                            kHandbackDeadlock, waitedFor ? waitedFor->label.c_str() : "");
                gQueuesWaitingForMain.insert(gQueuesWaitingForMain.end(), queues.begin(), queues.end());
            }
            // Called by the main thread once the work is done, before this
            // thread wakes: from then on the main thread may wait for these
            // queues again.
            void release() {
                std::lock_guard<std::mutex> handback(gHandbackMutex);
                for (const Impl* queue : queues) {
                    gQueuesWaitingForMain.erase(
                        std::find(gQueuesWaitingForMain.begin(), gQueuesWaitingForMain.end(), queue));
                }
                queues.clear();
            }
            ~WaitRecord() { release(); }
            WaitRecord(const WaitRecord&) = delete;
            WaitRecord& operator=(const WaitRecord&) = delete;
        } record{tCurrentQueues};
        struct State {
            std::mutex mutex;
            std::condition_variable done;
            bool finished = false;
            std::exception_ptr exception;
        } state;
        // The main thread runs the work on behalf of this thread: it holds
        // this thread's queues while it does.
        auto queues = currentQueuesWith(this);
        RunLoop::main().post(detail::AwaitedWork{[&state, &work, &queues, &record] {
            {
                CurrentQueuesScope scope(queues);
                try {
                    work();
                } catch (...) {
                    state.exception = std::current_exception();
                }
            }
            record.release();
            std::lock_guard<std::mutex> lock(state.mutex);
            state.finished = true;
            state.done.notify_all();
        }});
        std::unique_lock<std::mutex> lock(state.mutex);
        state.done.wait(lock, [&state] { return state.finished; });
        if (state.exception) std::rethrow_exception(state.exception);
    }

    void sync(const std::function<void()>& work) {
        switch (kind) {
            case Kind::Main:
                mainSync(work);
                return;
            case Kind::Concurrent: {
                // Concurrent work may run beside anything: run it here.
                CurrentQueuesScope scope(currentQueuesWith(this));
                work();
                return;
            }
            case Kind::Serial:
                serialSync(work);
                return;
        }
    }
};

namespace {

// Delayed work for the queues other than main (whose delayed work is kept by
// the run loop itself). One thread, made on first use, waits for the next
// deadline of the real clock; with a manual clock it is the clock's moves
// that hand due work to its queues, at once, on the thread that moved it.
// The run loop sees it as a source of delayed work, to move a manual clock to
// its deadlines and to drop its work between tests.
class DelayedWork final : public RunLoop::DelayedWorkSource {
public:
    static DelayedWork& instance() {
        static DelayedWork* delayed = new DelayedWork;  // never destroyed: see RunLoop::main
        return *delayed;
    }

    void add(std::shared_ptr<DispatchQueue::Impl> queue, double seconds, std::function<void()> work) {
        double deadline = Clock::current()->monotonicSeconds() + std::max(0.0, seconds);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (Workers::stopping()) return;  // dropped with `work`, once the lock is let go
            heap_.push_back(Entry{deadline, nextSequence_++, std::move(queue), std::move(work)});
            std::push_heap(heap_.begin(), heap_.end(), laterThan);
            if (!threadStarted_) {
                threadStarted_ = true;
                Workers::instance().start(
                    "core.delayed", [this] { threadMain(); },
                    [this] {
                        std::lock_guard<std::mutex> woken(mutex_);
                        changed_.notify_all();
                    });
            }
        }
        changed_.notify_all();
        handOverDue();
    }

    std::optional<double> nextDelayedDeadline() override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (heap_.empty()) return std::nullopt;
        return heap_.front().deadline;
    }

    std::size_t discardDelayedWork() override {
        std::vector<Entry> dropped;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            dropped.swap(heap_);
        }
        return dropped.size();
    }

private:
    struct Entry {
        double deadline;
        std::uint64_t sequence;
        std::shared_ptr<DispatchQueue::Impl> queue;
        std::function<void()> work;
    };
    static bool laterThan(const Entry& a, const Entry& b) {
        if (a.deadline != b.deadline) return a.deadline > b.deadline;
        return a.sequence > b.sequence;
    }

    DelayedWork() {
        RunLoop::main().addDelayedWorkSource(*this);
        Clock::addListener(Clock::Listener{
            [this] {
                handOverDue();
                changed_.notify_all();
            },
            [this](double delta) {
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    for (auto& entry : heap_) entry.deadline += delta;
                }
                changed_.notify_all();
            },
        });
    }

    // Hands every due entry to its queue, in deadline order.
    void handOverDue() {
        std::vector<Entry> due;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            takeDue(due);
        }
        for (auto& entry : due) entry.queue->async(std::move(entry.work));
    }

    // Under mutex_.
    void takeDue(std::vector<Entry>& due) {
        double now = Clock::current()->monotonicSeconds();
        while (!heap_.empty() && heap_.front().deadline <= now) {
            std::pop_heap(heap_.begin(), heap_.end(), laterThan);
            due.push_back(std::move(heap_.back()));
            heap_.pop_back();
        }
    }

    void threadMain() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            if (Workers::stopping()) {
                std::vector<Entry> dropped;
                dropped.swap(heap_);
                lock.unlock();
                return;  // `dropped` goes with the work's captures
            }
            std::vector<Entry> due;
            takeDue(due);
            if (!due.empty()) {
                lock.unlock();
                for (auto& entry : due) entry.queue->async(std::move(entry.work));
                due.clear();
                lock.lock();
                continue;
            }
            auto clock = Clock::current();
            if (heap_.empty() || clock->isManual()) {
                changed_.wait(lock);
            } else {
                double remaining = heap_.front().deadline - clock->monotonicSeconds();
                changed_.wait_for(lock, std::chrono::duration<double>(std::max(0.0, remaining)));
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Entry> heap_;
    std::uint64_t nextSequence_ = 0;
    bool threadStarted_ = false;
};

}  // namespace

// ---- DispatchQueue ----------------------------------------------------------

DispatchQueue::DispatchQueue(std::string label) : impl_(std::make_shared<Impl>(std::move(label), Kind::Serial)) {}

DispatchQueue::DispatchQueue(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

DispatchQueue::~DispatchQueue() = default;

DispatchQueue& DispatchQueue::main() {
    // Made once and never destroyed, like the run loop that serves it.
    static DispatchQueue* queue = new DispatchQueue(std::make_shared<Impl>("main", Kind::Main));
    return *queue;
}

DispatchQueue& DispatchQueue::global() {
    static DispatchQueue* queue = new DispatchQueue(std::make_shared<Impl>("global", Kind::Concurrent));
    return *queue;
}

std::optional<DispatchQueue> DispatchQueue::current() {
    if (!tCurrentQueues.empty()) {
        const Impl* innermost = tCurrentQueues.back();
        if (innermost == main().impl_.get()) return main();
        if (innermost == global().impl_.get()) return global();
        // A serial queue is alive while its work runs: its worker (or the
        // sync caller's handle) holds it.
        return DispatchQueue(std::const_pointer_cast<Impl>(innermost->shared_from_this()));
    }
    if (RunLoop::isMainThread()) return main();
    return std::nullopt;
}

bool DispatchQueue::stopAll(double limitSeconds) { return Workers::instance().stop(limitSeconds); }

bool DispatchQueue::stopping() { return Workers::stopping(); }

void DispatchQueue::async(std::function<void()> work) const { impl_->async(std::move(work)); }

void DispatchQueue::after(double seconds, std::function<void()> work) const {
    if (impl_->kind == Kind::Main) {
        RunLoop::main().postAfter(seconds, std::move(work));
        return;
    }
    DelayedWork::instance().add(impl_, seconds, std::move(work));
}

void DispatchQueue::syncVoid(const std::function<void()>& work) const { impl_->sync(work); }

const std::string& DispatchQueue::label() const { return impl_->label; }

DispatchQueue::Kind DispatchQueue::kind() const { return impl_->kind; }

bool DispatchQueue::isCurrent() const {
    if (impl_->kind == Kind::Main && RunLoop::isMainThread()) return true;
    return inCurrentQueues(impl_.get());
}

}  // namespace core
