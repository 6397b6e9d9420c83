#pragma once

// A row (or item) of a section: the address the table and collection views
// and their data sources speak in. Ordered by section, then row.
#include <compare>
#include <string>

namespace ui {

struct IndexPath {
    long section = 0;
    long row = 0;

    constexpr IndexPath() = default;
    constexpr IndexPath(long s, long r) : section(s), row(r) {}
    static constexpr IndexPath forRow(long row, long section) { return {section, row}; }
    static constexpr IndexPath forItem(long item, long section) { return {section, item}; }
    long item() const { return row; }
    auto operator<=>(const IndexPath&) const = default;
    // "{section, row}".
    std::string description() const;
};

}  // namespace ui
