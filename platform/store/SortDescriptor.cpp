#include "platform/store/SortDescriptor.h"

#include <algorithm>

#include "platform/core/objects/Object.h"

namespace store {

static core::Value sortValue(const core::Value& object, const std::string& keyPath) {
    // A key the object does not have sorts as nil.
    core::Value v = core::valueForKeyPathIfDefined(object, keyPath).value_or(core::Value());
    return v.isNull() ? core::Value() : v;
}

int SortDescriptor::compareObjects(const core::Value& a, const core::Value& b) const {
    core::Value x = sortValue(a, keyPath_);
    core::Value y = sortValue(b, keyPath_);
    int c;
    if (x.isNil() || y.isNil())
        c = x.isNil() == y.isNil() ? 0 : (x.isNil() ? -1 : 1);
    else
        c = x.compare(y);
    return ascending_ ? c : -c;
}

int SortDescriptor::compareObjects(const std::vector<SortDescriptor>& sorts, const core::Value& a,
                                   const core::Value& b) {
    for (const SortDescriptor& s : sorts)
        if (int c = s.compareObjects(a, b)) return c;
    return 0;
}

void SortDescriptor::sortValues(std::vector<core::Value>& objects, const std::vector<SortDescriptor>& sorts) {
    if (sorts.empty()) return;
    std::stable_sort(objects.begin(), objects.end(),
                     [&](const core::Value& a, const core::Value& b) { return compareObjects(sorts, a, b) < 0; });
}

}  // namespace store
