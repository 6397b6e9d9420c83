// The moved clock: preloaded into the test programs that scripts/test.sh
// runs years ahead (LD_PRELOAD), it moves the wall clock that every caller
// in the process reads (clock_gettime on a real-time clock, gettimeofday,
// time) by KESTREL_CLOCK_OFFSET_SECONDS, read once. The monotonic clocks,
// which timers and the run loop follow, stay as they are.
//
// It keeps no state outside the process: a process that dies at any point,
// killed or crashed, leaves the others of the run as they were.
#include <dlfcn.h>
#include <sys/time.h>

#include <atomic>
#include <cstdlib>
#include <ctime>

namespace {

using ClockGettime = int (*)(clockid_t, struct timespec*);

struct Moved {
    ClockGettime realClockGettime = nullptr;
    long long offsetSeconds = 0;
};

// Read on first use (a library's constructor may ask the time before this
// one's constructors ran); the same answer from any thread.
const Moved& moved() {
    static const Moved value = [] {
        Moved made;
        made.realClockGettime = reinterpret_cast<ClockGettime>(dlsym(RTLD_NEXT, "clock_gettime"));
        if (const char* offset = std::getenv("KESTREL_CLOCK_OFFSET_SECONDS")) made.offsetSeconds = std::atoll(offset);
        return made;
    }();
    return value;
}

bool isWallClock(clockid_t clock) {
    return clock == CLOCK_REALTIME || clock == CLOCK_REALTIME_COARSE || clock == CLOCK_TAI;
}

}  // namespace

extern "C" {

// `time` is never null (the C library's declarations say so).
__attribute__((visibility("default"))) int clock_gettime(clockid_t clock, struct timespec* time) {
    const Moved& state = moved();
    int result = state.realClockGettime(clock, time);
    if (result == 0 && isWallClock(clock)) time->tv_sec += state.offsetSeconds;
    return result;
}

__attribute__((visibility("default"))) int gettimeofday(struct timeval* time, void*) {
    struct timespec now {};
    int result = clock_gettime(CLOCK_REALTIME, &now);
    time->tv_sec = now.tv_sec;
    time->tv_usec = now.tv_nsec / 1000;
    return result;
}

__attribute__((visibility("default"))) time_t time(time_t* out) {
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    if (out) *out = now.tv_sec;
    return now.tv_sec;
}
}
