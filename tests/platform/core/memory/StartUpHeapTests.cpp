// The main heap prepared for a program's first frame, then given its usual
// trimming back.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/core/memory/StartUpHeap.h"
#include "tests/support/RunLoopDrivers.h"

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace {

std::uintptr_t heapEnd() { return reinterpret_cast<std::uintptr_t>(sbrk(0)); }

// Whether every page of [buffer, buffer + size) is in memory.
bool resident(const void* buffer, std::size_t size) {
    const long page = sysconf(_SC_PAGESIZE);
    auto begin = reinterpret_cast<std::uintptr_t>(buffer) & ~std::uintptr_t(page - 1);
    auto end = reinterpret_cast<std::uintptr_t>(buffer) + size;
    std::vector<unsigned char> pages((end - begin + page - 1) / page);
    if (mincore(reinterpret_cast<void*>(begin), end - begin, pages.data()) != 0) return false;
    for (unsigned char p : pages)
        if (!(p & 1)) return false;
    return true;
}

bool kernelPopulates() {
    void* probe = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (probe == MAP_FAILED) return false;
    bool populates = madvise(probe, 4096, MADV_POPULATE_WRITE) == 0;
    munmap(probe, 4096);
    return populates;
}

}  // namespace

// One test for the whole life, in the order a program lives it: the settings
// are the process's own.
TEST(StartUpHeapTest, ServesLargeBuffersFromPagesMadeReadyThenGivesTheTopBack) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers' allocator stands in for glibc's heap, which this prepares";
#endif
    if (!kernelPopulates()) GTEST_SKIP() << "this kernel does not fault pages in on request";
    constexpr std::size_t kBytes = 16 * 1024 * 1024;
    core::StartUpHeap::begin(kBytes);
    const std::uintptr_t prepared = heapEnd();

    // A canvas-sized buffer comes from the prepared heap, not from a mapping
    // of its own, and its pages are made ready without the test touching them.
    constexpr std::size_t kCanvas = 4 * 1024 * 1024;
    void* canvas = std::malloc(kCanvas);
    ASSERT_NE(canvas, nullptr);
    EXPECT_LT(reinterpret_cast<std::uintptr_t>(canvas), prepared) << "the buffer has a mapping of its own";
    EXPECT_TRUE(testsupport::runUntil([&] { return resident(canvas, kCanvas); }))
        << "the prepared pages were never faulted in";

    // Freed during the start, it stays with the heap for the next buffer.
    std::free(canvas);
    EXPECT_EQ(heapEnd(), prepared) << "the prepared top was given back before the end of the start";

    // After the end, the unused top goes back to the system.
    core::StartUpHeap::end();
    EXPECT_LT(heapEnd(), prepared) << "the heap kept its prepared top after the start";

    // A later frame's picture still comes from the heap, whose freed pages
    // it reuses, not from a mapping of its own that faults every page again.
    void* picture = std::malloc(kCanvas);
    ASSERT_NE(picture, nullptr);
    EXPECT_LT(reinterpret_cast<std::uintptr_t>(picture), heapEnd())
        << "a picture after the start has a mapping of its own";
    std::free(picture);
    // A larger buffer has a mapping of its own again, given back whole when freed.
    void* body = std::malloc(kBytes);
    ASSERT_NE(body, nullptr);
    EXPECT_GT(reinterpret_cast<std::uintptr_t>(body), heapEnd()) << "a large buffer after the start stays in the heap";
    std::free(body);
}
