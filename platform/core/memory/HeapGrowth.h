#pragma once
// core::HeapGrowth: the pages by which the main heap grows, faulted in by
// the kernel in one call per stretch instead of one fault at a time.
//
// A loop that fills fresh heap (the JSON reader building the tree of a large
// answer) grows glibc's heap some 130 KiB at a time, and the first write to
// each new 4 KiB page costs a fault: a trap, a zeroed page and a page-table
// entry, about 15 us each on a virtual machine. Called between the loop's
// items, `populate` asks the kernel to put in place, in one call
// (`MADV_POPULATE_WRITE`), the pages the heap has grown by since the last
// call, before the loop writes most of them. Nothing is written and nothing
// more is allocated: the pages are the ones glibc has already taken from the
// system. Where the kernel refuses (before Linux 5.14) or the heap does not
// grow at its end, the pages fault as before.
//
// One object per loop, on the loop's thread; pages other threads' blocks
// take in the same stretch are put in place too, which does them no harm.

#include <cstdint>

namespace core {

class HeapGrowth {
public:
    // Follows the heap from its end as it now is.
    HeapGrowth();
    // Puts in place the pages the heap grew by since the last call.
    void populate();

private:
    std::uintptr_t populatedUpTo_;
};

}  // namespace core
