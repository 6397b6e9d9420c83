#pragma once
// store::SortDescriptor: one sort key (a key path and a direction). Applied
// in memory to any objects through key-value coding, and turned into ORDER BY
// by the store; both order nil first when ascending and last when
// descending, numbers by value, strings by code point and dates by time.

#include <string>
#include <vector>

#include "platform/core/objects/Value.h"

namespace store {

class SortDescriptor {
public:
    SortDescriptor(std::string keyPath, bool ascending = true) : keyPath_(std::move(keyPath)), ascending_(ascending) {}

    const std::string& key() const noexcept { return keyPath_; }
    bool ascending() const noexcept { return ascending_; }

    // -1, 0 or 1 for two objects by this key.
    int compareObjects(const core::Value& a, const core::Value& b) const;
    // By several keys: the first that tells them apart decides.
    static int compareObjects(const std::vector<SortDescriptor>& sorts, const core::Value& a, const core::Value& b);
    // A stable sort of `objects` by `sorts`.
    static void sortValues(std::vector<core::Value>& objects, const std::vector<SortDescriptor>& sorts);

private:
    std::string keyPath_;
    bool ascending_;
};

}  // namespace store
