// The process's one heap: a block another thread allocates comes from the
// same glibc heap (arena) as the main thread's, as every program that links
// the core has it from before main.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

// The heaps (arenas) glibc has made so far, as malloc_info counts them.
int heapCount() {
    char* text = nullptr;
    std::size_t length = 0;
    std::FILE* out = open_memstream(&text, &length);
    if (!out) return -1;
    malloc_info(0, out);
    std::fclose(out);
    std::string info(text, length);
    std::free(text);
    int count = 0;
    for (std::size_t at = info.find("<heap nr="); at != std::string::npos; at = info.find("<heap nr=", at + 1)) ++count;
    return count;
}

}  // namespace

TEST(OneHeapTest, BlocksOfOtherThreadsComeFromTheOneHeap) {
    for (int i = 0; i < 4; ++i) {
        std::thread([] {
            void* block = std::malloc(4096);
            ASSERT_NE(block, nullptr);
            std::free(block);
        }).join();
    }
    EXPECT_EQ(heapCount(), 1);
}
