#pragma once
// The process's heap: one glibc heap (arena) for every thread, without
// per-size fast lists, set before main in OneHeap.cpp (the reasons are
// there). Every program that links the core runs so: the core's target asks
// the linker for `kestrel_one_heap`, which keeps OneHeap.cpp in the program
// although nothing calls it (platform/core/CMakeLists.txt).

extern "C" const char kestrel_one_heap;
