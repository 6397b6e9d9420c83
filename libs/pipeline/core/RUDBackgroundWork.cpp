#include "libs/pipeline/core/RUDBackgroundWork.h"

#include <atomic>

#include "platform/core/threads/RunLoop.h"

namespace {

std::atomic<bool> stopping{false};
std::atomic<long> backgroundWork{0};

}  // namespace

void RUDBackgroundWork::run(const core::DispatchQueue& queue, std::function<void()> work) {
    backgroundWork.fetch_add(1);
    queue.async([work = std::move(work)]() mutable {
        if (!stopping.load()) work();
        work = nullptr;  // what the work held goes before it counts as ended
        backgroundWork.fetch_sub(1);
    });
}

bool RUDBackgroundWork::isStopping() { return stopping.load(std::memory_order_relaxed); }

bool RUDBackgroundWork::stopAll(double timeoutSeconds) {
    stopping.store(true);
    return core::RunLoop::main().runUntil([] { return backgroundWork.load() == 0; }, timeoutSeconds);
}

void RUDBackgroundWork::resume() { stopping.store(false); }

long RUDBackgroundWork::inFlight() { return backgroundWork.load(); }
