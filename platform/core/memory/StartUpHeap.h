#pragma once
// core::StartUpHeap: the main heap made ready, on a thread of its own, for
// the memory a program's first picture is drawn in.
//
// Memory new to a process costs a fault, a zeroed page and a page-table
// entry at its first touch; on a virtual machine that is about 15 us for each
// 4 KiB page, and a window's first frame touches some 20 MB of new heap (its
// canvas, pictures, decoded images, text), about 70 ms of faults on the main
// thread. `begin` grows the main heap by `bytes` at once, keeps that top when
// it is freed, serves large buffers from the heap rather than from mappings
// of their own, and faults the new pages in (on large pages where the kernel
// allows) on a detached thread while the main thread sets up the display and
// the window: the buffers the first frame then allocates find their pages
// ready. `end` (after the first frame) gives the heap's usual trimming
// back: the unused top and the start's freed buffers go back to the system
// at once and the large-page advice is taken back; buffers up to 6 MiB keep
// coming from the heap, so that the pictures of later frames reuse its pages.
//
// Main thread only, before other threads allocate much; `end` once.

#include <cstddef>

namespace core {

class StartUpHeap {
public:
    static void begin(std::size_t bytes);
    static void end();
};

}  // namespace core
