#pragma once

// The row (or item) a table's or a collection's keys start from when none
// of its cells holds the focus: the first selected one shown, else the
// first shown whole within `shown` (the list's bounds), else the first
// shown at all. `visible` is the list's cells laid out, by index path.
// Internal to the table and collection views.
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "platform/gfx/Geometry.h"
#include "platform/ui/lists/IndexPath.h"

namespace ui {

template <class Cell>
std::optional<IndexPath> keyboardRowShown(const std::map<IndexPath, std::shared_ptr<Cell>>& visible,
                                          const std::set<IndexPath>& selected, const gfx::Rect& shown) {
    for (const IndexPath& path : selected)
        if (visible.count(path)) return path;
    std::optional<IndexPath> first;
    for (const auto& [path, cell] : visible) {
        if (!first) first = path;
        if (shown.contains(cell->frame())) return path;
    }
    return first;
}

}  // namespace ui
