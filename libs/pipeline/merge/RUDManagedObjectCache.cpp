#include "libs/pipeline/merge/RUDManagedObjectCache.h"

#include <algorithm>
#include <cstdio>
#include <vector>

std::string RUDManagedObjectCache::cacheKeyForMappedResource(const core::Value& mappedResource) {
    std::string key = mappedResource["entity"].description() + ":";
    const core::Value& keys = mappedResource["keys"];
    if (!keys.isDictionary()) return key;
    if (keys.count() == 1) {  // the usual record: one identifying key
        const auto& [name, value] = keys.dictionary().entries().front();
        return key + name.description() + ":" + value.description();
    }
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const auto& [name, value] : keys.dictionary()) pairs.emplace_back(name.description(), value.description());
    std::sort(pairs.begin(), pairs.end());
    for (const auto& [name, value] : pairs) key += name + ":" + value;
    return key;
}

std::string RUDManagedObjectCache::cacheKeyForSingleKey(const std::string& entity, const std::string& keyName,
                                                        const core::Value& value) {
    std::string text = value.description();
    std::string key;
    key.reserve(entity.size() + keyName.size() + text.size() + 2);
    key += entity;
    key += ':';
    key += keyName;
    key += ':';
    key += text;
    return key;
}

std::optional<store::ManagedObjectID> RUDManagedObjectCache::managedObjectIdForCacheKey(const std::string& key) {
    auto it = cache_.find(key);
    if (it == cache_.end()) {
        ++misses_;
        return std::nullopt;
    }
    ++hits_;
    return it->second;
}

void RUDManagedObjectCache::setManagedObjectID(const store::ManagedObjectID& id, const std::string& key) {
    cache_.insert_or_assign(key, id);
}

void RUDManagedObjectCache::markPrefetched(const std::string& entity, const std::string& keyName) {
    prefetched_.insert_or_assign(entity, keyName);
}

bool RUDManagedObjectCache::wasPrefetched(const std::string& entity, const std::string& keyName) const {
    auto it = prefetched_.find(entity);
    return it != prefetched_.end() && it->second == keyName;
}

std::string RUDManagedObjectCache::stats() const {
    unsigned requests = hits_ + misses_;
    double ratio = requests ? 100.0 * hits_ / requests : 0.0;
    char buf[96];
    std::snprintf(buf, sizeof buf, "%u cache requests, %.2f %% cache hit ratio", requests, ratio);
    return buf;
}
