#include "platform/core/memory/HeapGrowth.h"

#include <sys/mman.h>
#include <unistd.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14; older kernels refuse it and the pages fault as before
#endif

namespace core {

namespace {

// The end of the main heap (glibc's, grown with brk), down to a whole page;
// 0 when there is none. Reading it costs no system call: the C library keeps
// the value.
std::uintptr_t heapGrowthEnd() {
    void* end = sbrk(0);
    return end == reinterpret_cast<void*>(-1) ? 0 : reinterpret_cast<std::uintptr_t>(end) & ~std::uintptr_t(4095);
}

}  // namespace

HeapGrowth::HeapGrowth() : populatedUpTo_(heapGrowthEnd()) {}

void HeapGrowth::populate() {
    std::uintptr_t end = heapGrowthEnd();
    if (end > populatedUpTo_)
        madvise(reinterpret_cast<void*>(populatedUpTo_), end - populatedUpTo_, MADV_POPULATE_WRITE);
    // A heap that shrank is followed from its new end.
    populatedUpTo_ = end;
}

}  // namespace core
