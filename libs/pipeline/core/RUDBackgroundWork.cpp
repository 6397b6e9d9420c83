#include "libs/pipeline/core/RUDBackgroundWork.h"

#include <atomic>

namespace {

std::atomic<long> backgroundWork{0};

}  // namespace

void RUDBackgroundWork::run(const core::DispatchQueue& queue, std::function<void()> work) {
    backgroundWork.fetch_add(1);
    queue.async([work = std::move(work)]() mutable {
        work();
        work = nullptr;  // what the work held goes before it counts as ended
        backgroundWork.fetch_sub(1);
    });
}

long RUDBackgroundWork::inFlight() { return backgroundWork.load(); }
