#pragma once
// RUDManagedObjectCache: one merge run's table of objects already found, by
// cache key: "Radio:identifier:12" for {"entity": "Radio", "keys":
// {"identifier": 12}} (key names sorted, values by their description, so the
// number 5 and the text "5" share an entry).
//
// The run looks keys up far more often than it enters them (every record,
// and every nested owner of one, asks), so a lookup takes the key as a view
// of a buffer that the caller reuses: only an entered key becomes a string
// of its own.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/objects/Value.h"
#include "platform/store/ManagedObjectID.h"

namespace store {
class EntityDescription;
class ManagedObjectContext;
}  // namespace store

class RUDManagedObjectCache {
public:
    static std::string cacheKeyForMappedResource(const core::Value& mappedResource);
    // Writes the cache key of a record with this "entity" and "keys" into
    // `out` (emptied first), the same text as cacheKeyForMappedResource.
    static void cacheKeyInto(std::string& out, const core::Value& entity, const core::Value& keys);
    // The key of a record of `entity` with the one key `keyName` = `value`,
    // without building the record.
    static std::string cacheKeyForSingleKey(const std::string& entity, const std::string& keyName,
                                            const core::Value& value);
    // The same key written into `out` (emptied first), for a caller that reuses one buffer.
    static void singleKeyInto(std::string& out, const std::string& entity, const std::string& keyName,
                              const core::Value& value);

    // Room for about `records` entries, so that the table is not rebuilt as it fills.
    void reserve(std::size_t records) { cache_.reserve(records); }

    // The stored ID, counting a hit or a miss.
    std::optional<store::ManagedObjectID> managedObjectIdForCacheKey(std::string_view key);
    void setManagedObjectID(const store::ManagedObjectID& id, std::string_view key);
    // Records that every stored object of `entity` whose single key is
    // `keyName` was entered by the prefetch, so that a miss for such a key
    // means the store has no such object and needs no lookup fetch.
    void markPrefetched(const std::string& entity, const std::string& keyName);
    bool wasPrefetched(const std::string& entity, std::string_view keyName) const;

    // The entity named `name` in the context's model, or null. Remembered
    // for the run: an answer names few entities, each for many records.
    const store::EntityDescription* entityNamed(std::string_view name, const store::ManagedObjectContext& context);

    // "N cache requests, P % cache hit ratio": a diagnostic.
    std::string stats() const;

    std::uint32_t cacheHit() const noexcept { return hits_; }
    std::uint32_t cacheMiss() const noexcept { return misses_; }

private:
    // Hashes a key given as a string or as a view alike, so that a lookup
    // needs no string of its own.
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
    };

    std::unordered_map<std::string, store::ManagedObjectID, KeyHash, std::equal_to<>> cache_;
    std::unordered_map<std::string, std::string> prefetched_;  // entity -> key name
    std::vector<std::pair<std::string, const store::EntityDescription*>> entities_;
    std::uint32_t hits_ = 0;
    std::uint32_t misses_ = 0;
};
