// The process's heap settings, made before main (see OneHeap.h).
#include "platform/core/memory/OneHeap.h"

#include <malloc.h>

namespace {

// One heap for the whole process. glibc gives each thread that allocates its
// own heap (arena) by default, and the system hands data from thread to
// thread: an answer is fetched on the main thread, parsed and decoded on the
// global queue, mapped and merged on their own serial queues. Each of those
// threads then grows its own heap for its stage's output, and what one stage
// frees is never reused by the next, which allocates fresh pages in its own:
// the pipeline's peak memory was the sum of its stages instead of the largest.
// With one heap, the memory a stage frees serves the next one (a fifth to a
// third less peak memory for a large answer, at no measurable cost in time).
//
// Small blocks go straight back into the heap's free lists, where neighbours
// merge, instead of waiting in glibc's per-size "fast" lists: a stage frees
// blocks of one set of sizes (a list item's entries, its texts) and the next
// allocates another (a record's wrappers, an object's values), which the
// merged free space serves while per-size lists would not. A 50,000-record
// answer peaks about 4 MB lower (the bound the pipeline benchmark checks),
// at a few percent of the first run's time.
//
// Both are set before main, so before any other thread allocates.
[[maybe_unused]] const bool kOneHeap = [] { return mallopt(M_ARENA_MAX, 1) == 1 && mallopt(M_MXFAST, 0) == 1; }();

}  // namespace

extern "C" const char kestrel_one_heap = 0;
