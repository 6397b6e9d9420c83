// The costs of handing work around: a post to the main run loop and its turn,
// async and sync on a serial queue, a hand-back from a serial queue to the
// main queue (the pipeline's pattern), and a notification post to a few
// observers. Each figure is the time of one hand-over.

#include <benchmark/benchmark.h>

#include <atomic>

#include "platform/core/threads/DispatchQueue.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/core/threads/RunLoop.h"

namespace {

// One post, then one turn of the main loop that runs it.
void BM_MainLoopPostAndTurn(benchmark::State& state) {
    auto& loop = core::RunLoop::main();
    int ran = 0;
    for (auto _ : state) {
        loop.post([&ran] { ++ran; });
        loop.runOnce();
    }
    benchmark::DoNotOptimize(ran);
}
BENCHMARK(BM_MainLoopPostAndTurn);

// async onto a serial queue; the queue drains while more work arrives.
void BM_SerialQueueAsync(benchmark::State& state) {
    core::DispatchQueue queue("bench.serial.async");
    std::atomic<long> ran{0};
    for (auto _ : state) queue.async([&ran] { ran.fetch_add(1, std::memory_order_relaxed); });
    queue.sync([] {});
    benchmark::DoNotOptimize(ran.load());
}
BENCHMARK(BM_SerialQueueAsync);

// sync onto an idle serial queue: runs on the calling thread.
void BM_SerialQueueSyncIdle(benchmark::State& state) {
    core::DispatchQueue queue("bench.serial.sync");
    int value = 0;
    for (auto _ : state) value += queue.sync([] { return 1; });
    benchmark::DoNotOptimize(value);
}
BENCHMARK(BM_SerialQueueSyncIdle);

// Work on a serial queue that hands its result back to the main queue, and
// the main loop turning until it is back: the round trip of every pipeline
// stage.
void BM_SerialQueueHandBackToMain(benchmark::State& state) {
    core::DispatchQueue queue("bench.serial.handback");
    for (auto _ : state) {
        bool back = false;
        queue.async([&back] { core::DispatchQueue::main().async([&back] { back = true; }); });
        core::RunLoop::main().runUntil([&back] { return back; });
    }
}
BENCHMARK(BM_SerialQueueHandBackToMain)->UseRealTime();

// A post delivered to eight observers of its name among 64 registrations.
void BM_NotificationPost(benchmark::State& state) {
    core::NotificationCenter center;
    int delivered = 0;
    for (int i = 0; i < 64; ++i) {
        center.addObserver(i % 8 == 0 ? "bench.update" : "bench.other." + std::to_string(i), nullptr,
                           [&delivered](const core::Notification&) { ++delivered; });
    }
    for (auto _ : state) center.post("bench.update");
    benchmark::DoNotOptimize(delivered);
}
BENCHMARK(BM_NotificationPost);

}  // namespace
