/*
 * Rounds the buffer's start up and its end down to 2 MiB boundaries, then advises MADV_HUGEPAGE
 * between them. For example, a buffer at 3 MiB of 5 MiB advises 4 to 8 MiB.
 */
#include "platform/core/memory/LargePages.h"

#include <sys/mman.h>

#include <cstdint>

namespace core {

void adviseLargePages(const void* buffer, std::size_t size) {
    constexpr std::uintptr_t kLargePage = 2 * 1024 * 1024;
    if (!buffer || size < 2 * kLargePage) return;
    auto begin = (reinterpret_cast<std::uintptr_t>(buffer) + kLargePage - 1) & ~(kLargePage - 1);
    auto end = (reinterpret_cast<std::uintptr_t>(buffer) + size) & ~(kLargePage - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace core
