#pragma once

#include <cstddef>

namespace core {

// Asks the kernel to back a large buffer that is about to be written with
// large (2 MiB) pages instead of 4 KiB ones. The first write to each page of
// fresh memory costs a fault, a zeroed page and a page-table entry; for a
// buffer of tens of megabytes written once (a fetched answer, a JSON
// reader's index and tape) those faults cost more than the work itself.
// Only the whole large pages inside [buffer, buffer + size) are advised, and
// only for buffers of at least two of them; the kernel may refuse, and the
// buffer then works as before. Memory that is already in place stays as it is.
void adviseLargePages(const void* buffer, std::size_t size);

}  // namespace core
