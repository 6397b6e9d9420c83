// The pages the main heap grows by, put in place in one call per stretch.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/core/memory/HeapGrowth.h"

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace {

constexpr std::uintptr_t kGrowthPage = 4096;

std::uintptr_t grownHeapEnd() { return reinterpret_cast<std::uintptr_t>(sbrk(0)); }

// The pages of [begin, end) that are not in memory.
std::size_t missingPages(std::uintptr_t begin, std::uintptr_t end) {
    begin = (begin + kGrowthPage - 1) & ~(kGrowthPage - 1);
    end &= ~(kGrowthPage - 1);
    if (end <= begin) return 0;
    std::vector<unsigned char> pages((end - begin) / kGrowthPage);
    if (mincore(reinterpret_cast<void*>(begin), end - begin, pages.data()) != 0) return pages.size();
    std::size_t missing = 0;
    for (unsigned char page : pages) missing += (page & 1) ? 0 : 1;
    return missing;
}

bool kernelPopulatesPages() {
    void* probe = mmap(nullptr, kGrowthPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (probe == MAP_FAILED) return false;
    bool populates = madvise(probe, kGrowthPage, MADV_POPULATE_WRITE) == 0;
    munmap(probe, kGrowthPage);
    return populates;
}

// Blocks of 96 KiB, below glibc's mapping threshold, until the heap has
// grown by at least `bytes` (or a bounded number of blocks): glibc writes
// only each block's header, so most of their pages are still to be faulted
// in.
std::vector<void*> growHeap(std::size_t bytes) {
    std::vector<void*> blocks;
    std::uintptr_t from = grownHeapEnd();
    for (int i = 0; i < 1024 && grownHeapEnd() < from + bytes; ++i) blocks.push_back(std::malloc(96 * 1024));
    return blocks;
}

void freeBlocks(std::vector<void*>& blocks) {
    for (void* block : blocks) std::free(block);
    blocks.clear();
}

}  // namespace

// Growing, shrinking and growing again, as a loop over a large answer may
// see the heap do.
TEST(HeapGrowthTest, PutsInPlaceThePagesTheHeapGrewByAndFollowsItWhenItShrinks) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers' allocator stands in for glibc's heap, which this follows";
#endif
    if (!kernelPopulatesPages()) GTEST_SKIP() << "this kernel does not fault pages in on request";
    constexpr std::size_t kGrowth = 2 * 1024 * 1024;

    core::HeapGrowth growth;
    std::uintptr_t before = grownHeapEnd();
    std::vector<void*> blocks = growHeap(kGrowth);
    std::uintptr_t grown = grownHeapEnd();
    ASSERT_GE(grown, before + kGrowth) << "the blocks did not come from the heap";
    ASSERT_GT(missingPages(before, grown), 0u) << "glibc wrote the whole stretch: nothing left to show";
    growth.populate();
    EXPECT_EQ(missingPages(before, grown), 0u) << "pages the heap grew by are still to be faulted in";

    // The heap gives its top back, then grows again from lower down.
    freeBlocks(blocks);
    malloc_trim(0);
    std::uintptr_t shrunk = grownHeapEnd();
    ASSERT_LT(shrunk, grown) << "the heap kept its top";
    growth.populate();
    blocks = growHeap(kGrowth);
    std::uintptr_t regrown = grownHeapEnd();
    ASSERT_GE(regrown, shrunk + kGrowth) << "the blocks did not come from the heap";
    growth.populate();
    EXPECT_EQ(missingPages(shrunk, regrown), 0u) << "the heap's growth after it shrank was not put in place";
    freeBlocks(blocks);
}
