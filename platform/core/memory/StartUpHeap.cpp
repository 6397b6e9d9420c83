#include "platform/core/memory/StartUpHeap.h"

#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <thread>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14; older kernels refuse it and the pages fault as before
#endif

namespace core {

namespace {

constexpr std::uintptr_t kLargePage = 2 * 1024 * 1024;
// During the start, a buffer below this comes from the heap (glibc's own
// upper bound for the threshold it otherwise raises by itself as large
// buffers are freed).
constexpr int kMapThreshold = 32 * 1024 * 1024;
// After the start. Once set, glibc no longer raises the threshold by itself:
// at its starting 128 KiB every picture a frame allocates would be a fresh
// mapping whose every page faults again (some fifty mappings of 1 to 5 MB for
// four turns of the side panel, against five before). Pictures (a whole
// window at scale 2 is 4 MB) come from the heap; larger buffers (answers'
// bodies, the parser's) have mappings of their own, given back whole when
// freed: held in the heap they added up to 6 MB to the memory of a playing
// radio in one run of four.
constexpr int kLaterMapThreshold = 6 * 1024 * 1024;
// glibc's starting value: a free top above it is returned to the system.
constexpr int kTrimThreshold = 128 * 1024;

bool begun = false;
// The whole large pages advised, so that the advice is taken back at the end.
std::uintptr_t advisedBegin = 0, advisedEnd = 0;

// Faults [begin, end) in, one large page at a time, so that the main thread's
// own mappings (a library opened, a thread's stack) never wait long for the
// address space.
void populate(std::uintptr_t begin, std::uintptr_t end) {
    std::uintptr_t at = begin & ~std::uintptr_t(4095);
    while (at < end) {
        std::uintptr_t next = std::min(end, (at + kLargePage) & ~(kLargePage - 1));
        if (madvise(reinterpret_cast<void*>(at), next - at, MADV_POPULATE_WRITE) != 0) return;
        at = next;
    }
}

}  // namespace

void StartUpHeap::begin(std::size_t bytes) {
    if (begun || bytes == 0 || bytes >= static_cast<std::size_t>(kMapThreshold)) return;
    begun = true;
    mallopt(M_MMAP_THRESHOLD, kMapThreshold);
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * bytes));
    // Freed at once, the block becomes the heap's free top: its pages are
    // the ones the next allocations take.
    void* block = std::malloc(bytes);
    if (!block) return;
    auto begin = reinterpret_cast<std::uintptr_t>(block);
    std::free(block);
    advisedBegin = (begin + kLargePage - 1) & ~(kLargePage - 1);
    advisedEnd = (begin + bytes) & ~(kLargePage - 1);
    if (advisedEnd > advisedBegin)
        madvise(reinterpret_cast<void*>(advisedBegin), advisedEnd - advisedBegin, MADV_HUGEPAGE);
    std::thread([begin, bytes] { populate(begin, begin + bytes); }).detach();
}

void StartUpHeap::end() {
    if (!begun) return;
    begun = false;
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
    mallopt(M_MMAP_THRESHOLD, kLaterMapThreshold);
    // Large pages no more: the kernel would otherwise gather a large page's
    // worth of the heap around a few pages in use, which a process that keeps
    // running pays for in memory.
    if (advisedEnd > advisedBegin)
        madvise(reinterpret_cast<void*>(advisedBegin), advisedEnd - advisedBegin, MADV_NOHUGEPAGE);
    // The start's freed buffers and the unused top go back now, not when
    // the window is next still.
    malloc_trim(0);
}

}  // namespace core
