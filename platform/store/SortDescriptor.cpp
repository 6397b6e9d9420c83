#include "platform/store/SortDescriptor.h"

#include <algorithm>
#include <typeinfo>

#include "platform/core/diagnostics/Assert.h"
#include "platform/core/objects/Object.h"
#include "platform/store/EntityDescription.h"
#include "platform/store/ManagedObject.h"

namespace store {

static core::Value sortValue(const core::Value& object, const std::string& keyPath) {
    // A key the object does not have sorts as nil. A path of one key needs
    // no splitting.
    bool oneKey = keyPath.find('.') == std::string::npos;
    core::Value v =
        (oneKey ? core::valueForKeyIfDefined(object, keyPath) : core::valueForKeyPathIfDefined(object, keyPath))
            .value_or(core::Value());
    return v.isNull() ? core::Value() : v;
}

// -1, 0 or 1 for two keys already read (nil for a missing key or null).
static int compareKeys(bool ascending, const core::Value& x, const core::Value& y) {
    int c;
    if (x.isNil() || y.isNil())
        c = x.isNil() == y.isNil() ? 0 : (x.isNil() ? -1 : 1);
    else
        c = x.compare(y);
    return ascending ? c : -c;
}

int SortDescriptor::compareObjects(const core::Value& a, const core::Value& b) const {
    return compareKeys(ascending_, sortValue(a, keyPath_), sortValue(b, keyPath_));
}

int SortDescriptor::compareObjects(const std::vector<SortDescriptor>& sorts, const core::Value& a,
                                   const core::Value& b) {
    for (const SortDescriptor& s : sorts)
        if (int c = s.compareObjects(a, b)) return c;
    return 0;
}

const SortDescriptor::KeyReader::Entity& SortDescriptor::KeyReader::entityFor(const EntityDescription& entity) {
    if (last_ < entities_.size() && entities_[last_].entity == &entity) return entities_[last_];
    for (last_ = 0; last_ < entities_.size(); ++last_)
        if (entities_[last_].entity == &entity) return entities_[last_];
    Entity& added = entities_.emplace_back();
    added.entity = &entity;
    for (const SortDescriptor& s : sorts_)
        added.attributes.push_back(s.keyPath_.find('.') == std::string::npos ? entity.attributeNamed(s.keyPath_)
                                                                             : nullptr);
    return added;
}

const ManagedObject* SortDescriptor::KeyReader::managedObject(const core::Object& object) {
    const std::type_info& type = typeid(object);
    const auto* at = reinterpret_cast<const char*>(&object);
    if (&type != lastType_) {
        const auto* managed = dynamic_cast<const ManagedObject*>(&object);
        lastType_ = &type;
        lastManaged_ = managed != nullptr;
        managedOffset_ = managed ? reinterpret_cast<const char*>(managed) - at : 0;
    }
    return lastManaged_ ? reinterpret_cast<const ManagedObject*>(at + managedOffset_) : nullptr;
}

void SortDescriptor::KeyReader::append(const core::Value& object, std::vector<core::Value>& keys) {
    const auto* managed = object.isObject() ? managedObject(*object.object()) : nullptr;
    if (!managed) {
        for (const SortDescriptor& s : sorts_) keys.push_back(sortValue(object, s.keyPath_));
        return;
    }
    // An attribute of the entity is what key-value coding would read first.
    const Entity& entity = entityFor(managed->entity());
    for (std::size_t s = 0; s < sorts_.size(); ++s) {
        if (const AttributeDescription* attribute = entity.attributes[s]) {
            const core::Value& value = managed->attributeValue(*attribute);
            keys.push_back(value.isNull() ? core::Value() : value);
        } else {
            keys.push_back(sortValue(object, sorts_[s].keyPath_));
        }
    }
}

void SortDescriptor::sortValues(std::vector<core::Value>& objects, const std::vector<SortDescriptor>& sorts) {
    if (sorts.empty() || objects.size() < 2) return;
    std::vector<core::Value> keys;
    keys.reserve(objects.size() * sorts.size());
    KeyReader reader(sorts);
    for (const core::Value& object : objects) reader.append(object, keys);
    sortValuesByKeys(objects, keys, sorts);
}

void SortDescriptor::sortValuesByKeys(std::vector<core::Value>& objects, const std::vector<core::Value>& keys,
                                      const std::vector<SortDescriptor>& sorts) {
    if (sorts.empty() || objects.size() < 2) return;
    // Decorate, sort, undecorate: each object's keys were read once (object
    // i's key for sort s at i * width + s) and the comparisons look nothing
    // up. Equal keys are told apart by the objects' positions, which makes
    // the order total and the same as a stable sort's, whatever sorts it.
    const std::size_t count = objects.size();
    const std::size_t width = sorts.size();
    CORE_ASSERT(keys.size() == count * width, "%zu sort keys for %zu objects by %zu keys", keys.size(), count, width);
    auto less = [&](std::size_t a, std::size_t b) {
        const core::Value* x = &keys[a * width];
        const core::Value* y = &keys[b * width];
        for (std::size_t s = 0; s < width; ++s)
            if (int c = compareKeys(sorts[s].ascending_, x[s], y[s])) return c < 0;
        return a < b;
    };

    // Objects usually come in the order of the last sort with at most one
    // of them changed: then the others are in order already, and the one is
    // placed by binary search.
    std::size_t descent = 0;
    while (descent + 1 < count && less(descent, descent + 1)) ++descent;
    if (descent + 1 == count) return;  // already in order
    std::vector<std::size_t> order;
    order.reserve(count);
    for (std::size_t moved : {descent, descent + 1}) {
        bool inOrder = true;
        std::size_t last = count;  // none yet
        for (std::size_t i = 0; i < count && inOrder; ++i) {
            if (i == moved) continue;
            if (last != count && !less(last, i)) inOrder = false;
            last = i;
        }
        if (!inOrder) continue;
        for (std::size_t i = 0; i < count; ++i)
            if (i != moved) order.push_back(i);
        auto place = std::lower_bound(order.begin(), order.end(), moved,
                                      [&](std::size_t i, std::size_t m) { return less(i, m); });
        order.insert(place, moved);
        break;
    }
    if (order.empty()) {
        order.resize(count);
        for (std::size_t i = 0; i < count; ++i) order[i] = i;
        std::sort(order.begin(), order.end(), less);
    }
    std::vector<core::Value> sorted;
    sorted.reserve(count);
    for (std::size_t i : order) sorted.push_back(std::move(objects[i]));
    objects = std::move(sorted);
}

}  // namespace store
