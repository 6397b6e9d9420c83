#pragma once
// RUDManagedObjectCache: one merge run's table of objects already found, by
// cache key: "Radio:identifier:12" for {"entity": "Radio", "keys":
// {"identifier": 12}} (key names sorted, values by their description, so the
// number 5 and the text "5" share an entry).

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/core/objects/Value.h"
#include "platform/store/ManagedObjectID.h"

class RUDManagedObjectCache {
public:
    static std::string cacheKeyForMappedResource(const core::Value& mappedResource);
    // The key of a record of `entity` with the one key `keyName` = `value`,
    // without building the record.
    static std::string cacheKeyForSingleKey(const std::string& entity, const std::string& keyName,
                                            const core::Value& value);

    // The stored ID, counting a hit or a miss.
    std::optional<store::ManagedObjectID> managedObjectIdForCacheKey(const std::string& key);
    void setManagedObjectID(const store::ManagedObjectID& id, const std::string& key);
    // Records that every stored object of `entity` whose single key is
    // `keyName` was entered by the prefetch, so that a miss for such a key
    // means the store has no such object and needs no lookup fetch.
    void markPrefetched(const std::string& entity, const std::string& keyName);
    bool wasPrefetched(const std::string& entity, const std::string& keyName) const;

    // "N cache requests, P % cache hit ratio": a diagnostic.
    std::string stats() const;

    std::uint32_t cacheHit() const noexcept { return hits_; }
    std::uint32_t cacheMiss() const noexcept { return misses_; }

private:
    std::unordered_map<std::string, store::ManagedObjectID> cache_;
    std::unordered_map<std::string, std::string> prefetched_;  // entity -> key name
    std::uint32_t hits_ = 0;
    std::uint32_t misses_ = 0;
};
