#pragma once
// core::DispatchQueue: queues of work, serial or concurrent, on threads the
// core manages, and the main queue served by the main run loop.
//
//  - A serial queue (DispatchQueue("label")) runs its work one piece at a
//    time, in order, on a thread of its own that exists only while the queue
//    has work: it ends after two idle seconds, so an idle queue costs no
//    thread.
//  - DispatchQueue::global() is the concurrent queue: a pool with one thread
//    per core (at least two), made as work arrives.
//  - DispatchQueue::main() is served by the main run loop (core::RunLoop);
//    work sent to it from any thread wakes the GLib main context.
//
// A DispatchQueue is a handle: copies name the same queue, and a queue lives
// on while work for it is pending, after its last handle is gone.
//
//   core::DispatchQueue queue("rez.azivizivuvuzav.RIRemoteImageController");
//   queue.async([=] {
//       auto image = decode(data);
//       core::DispatchQueue::main().async([=] { completion(image, nullptr); });
//   });
//   int count = queue.sync([&] { return pendingCount; });
//
// sync runs the work on the calling thread once the queue's earlier work is
// done (no thread switch for a wait), so code that checks DispatchQueue::main().isCurrent() or
// RunLoop::isMainThread() inside it sees the caller's thread. sync onto a
// serial queue from work of that very queue (directly, or through a chain of
// sync calls) would wait forever: it is an assertion. sync onto the main
// queue from the main thread runs the work at once. Never wait on the main
// thread, by sync or otherwise, for work that itself waits for the main
// thread.
//
// An exception that escapes work on a queue is a programming error (an
// assertion): nothing on the queue's thread could handle it; sync hands an
// exception of its work back to its caller instead.
//
// At the program's end, the core::ProgramEnd that main holds calls
// DispatchQueue::stopAll(): nothing of the queues' threads runs after it, so
// the exit handlers (the libraries' own among them) may tear down what
// that work used.
//
// Once-only initialisation: use a function-local static
// (initialised exactly once even when first reached from several threads at
// a time) or std::call_once with a std::once_flag:
//
//   static std::once_flag once;
//   std::call_once(once, [] { registerWorkers(); });

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

namespace core {

class RunLoop;

class DispatchQueue {
public:
    enum class Kind { Serial, Concurrent, Main };

    // A new serial queue. Its label names its thread (the first 15
    // characters, in debuggers and `top -H`) and appears in assertion
    // messages.
    explicit DispatchQueue(std::string label);

    // The main queue and the global concurrent queue (made once, never
    // destroyed).
    static DispatchQueue& main();
    static DispatchQueue& global();

    // For the program's end (core::ProgramEnd calls it, last), on the main
    // thread: the queues other than main
    // take no more work (what is sent to them later is dropped, delayed
    // work too), the work queued but not begun is dropped, and the work
    // under way finishes; sync still runs its work, on its caller's thread.
    // Waits until every thread of the queues is gone, at most
    // `limitSeconds`, meanwhile running the main-queue syncs that work under
    // way waits for (and nothing else of the main queue). Answers whether
    // every thread ended; otherwise it logs the queues still at work. There
    // is no going back: the process ends after it.
    static bool stopAll(double limitSeconds = 10);
    // Whether stopAll has begun: long work may end at its next step.
    static bool stopping();

    // The innermost queue whose work the calling thread is running; the main
    // queue on the main thread outside any queue's work; nullopt on other
    // threads.
    static std::optional<DispatchQueue> current();

    DispatchQueue(const DispatchQueue&) = default;
    DispatchQueue(DispatchQueue&&) noexcept = default;
    DispatchQueue& operator=(const DispatchQueue&) = default;
    DispatchQueue& operator=(DispatchQueue&&) noexcept = default;
    ~DispatchQueue();

    // Runs `work` on the queue later; returns at once.
    void async(std::function<void()> work) const;
    // Runs `work` on the queue `seconds` from now (on the clock in force: a
    // manual clock governs this delay too).
    void after(double seconds, std::function<void()> work) const;
    // Runs `work` on the queue and waits for it; answers what it answers.
    template <class F>
    std::invoke_result_t<F&> sync(F&& work) const;

    const std::string& label() const;
    Kind kind() const;
    // Whether the calling thread runs work of this queue: the queue's own
    // work, or work that it waits for through sync. The main queue is current
    // on the main thread.
    bool isCurrent() const;

    friend bool operator==(const DispatchQueue& a, const DispatchQueue& b) { return a.impl_ == b.impl_; }

    struct Impl;

private:
    explicit DispatchQueue(std::shared_ptr<Impl> impl);
    void syncVoid(const std::function<void()>& work) const;

    std::shared_ptr<Impl> impl_;
};

template <class F>
std::invoke_result_t<F&> DispatchQueue::sync(F&& work) const {
    using R = std::invoke_result_t<F&>;
    if constexpr (std::is_void_v<R>) {
        syncVoid([&work] { work(); });
    } else {
        std::optional<R> result;
        syncVoid([&work, &result] { result.emplace(work()); });
        return std::move(*result);
    }
}

}  // namespace core
