/*
 * Reads the thread's CPU-time clock and folds seconds and nanoseconds into one double.
 */
#include "platform/core/threads/ProcessorClock.h"

#include <time.h>

namespace core {

double threadProcessorSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

}  // namespace core
