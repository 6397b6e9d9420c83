/*
 * Turns a record's entity and keys into one text key, maps such keys to object IDs for a single
 * merge run, and counts each lookup as a hit or a miss. The key builders write into a caller's
 * buffer, so the run can reuse one string, and lookups take views of it. The cache also remembers
 * which entity and key-name pairs the prefetch covered, and caches entity descriptions by name.
 */
#include "libs/pipeline/merge/RUDManagedObjectCache.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "platform/store/EntityDescription.h"

namespace {

// A value's description, without a string of its own for the usual texts
// and whole numbers of keys.
void appendDescription(std::string& out, const core::Value& value) {
    // Texts are appended as they are and whole numbers through to_chars; only other kinds build a
    // description string of their own.
    if (value.isString()) {
        out += value.string();
    } else if (value.isInteger()) {
        char buf[24];
        auto written = std::to_chars(buf, buf + sizeof buf, value.integerValue());
        out.append(buf, written.ptr);
    } else {
        out += value.description();
    }
}

}  // namespace

void RUDManagedObjectCache::cacheKeyInto(std::string& out, const core::Value& entity, const core::Value& keys) {
    out.clear();
    appendDescription(out, entity);
    out += ':';
    // Keys that are not a dictionary leave only "Entity:" as the key.
    if (!keys.isDictionary()) return;
    // One key needs no sorting: {"entity": "Radio", "keys": {"identifier": 12}} gives
    // "Radio:identifier:12".
    if (keys.count() == 1) {  // the usual record: one identifying key
        const auto& [name, value] = keys.dictionary().entries().front();
        appendDescription(out, name);
        out += ':';
        appendDescription(out, value);
        return;
    }
    // Names are sorted so that the dictionary's order does not matter; pairs follow each other
    // with no separator, as in "Radio:a:1b:2".
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const auto& [name, value] : keys.dictionary()) pairs.emplace_back(name.description(), value.description());
    std::sort(pairs.begin(), pairs.end());
    for (const auto& [name, value] : pairs) {
        out += name;
        out += ':';
        out += value;
    }
}

std::string RUDManagedObjectCache::cacheKeyForMappedResource(const core::Value& mappedResource) {
    std::string key;
    cacheKeyInto(key, mappedResource["entity"], mappedResource["keys"]);
    return key;
}

std::string RUDManagedObjectCache::cacheKeyForSingleKey(const std::string& entity, const std::string& keyName,
                                                        const core::Value& value) {
    std::string key;
    singleKeyInto(key, entity, keyName, value);
    return key;
}

// With a text entity, this gives the same text as cacheKeyInto's one-key path.
void RUDManagedObjectCache::singleKeyInto(std::string& out, const std::string& entity, const std::string& keyName,
                                          const core::Value& value) {
    out.clear();
    out += entity;
    out += ':';
    out += keyName;
    out += ':';
    appendDescription(out, value);
}

std::optional<store::ManagedObjectID> RUDManagedObjectCache::managedObjectIdForCacheKey(std::string_view key) {
    auto it = cache_.find(key);
    if (it == cache_.end()) {
        ++misses_;
        return std::nullopt;
    }
    ++hits_;
    return it->second;
}

void RUDManagedObjectCache::setManagedObjectID(const store::ManagedObjectID& id, std::string_view key) {
    // The key is searched for first, so an existing entry's key is not copied again; its ID is
    // replaced.
    if (auto it = cache_.find(key); it != cache_.end()) {
        it->second = id;
    } else {
        cache_.emplace(std::string(key), id);
    }
}

void RUDManagedObjectCache::markPrefetched(const std::string& entity, const std::string& keyName) {
    // Each entity keeps one key name; marking it again replaces the earlier name.
    prefetched_.insert_or_assign(entity, keyName);
}

bool RUDManagedObjectCache::wasPrefetched(const std::string& entity, std::string_view keyName) const {
    auto it = prefetched_.find(entity);
    return it != prefetched_.end() && it->second == keyName;
}

const store::EntityDescription* RUDManagedObjectCache::entityNamed(std::string_view name,
                                                                   const store::ManagedObjectContext& context) {
    // The list is scanned in order and also holds null answers, so an unknown name is not asked
    // for again.
    for (const auto& [known, entity] : entities_)
        if (known == name) return entity;
    const store::EntityDescription* entity = store::EntityDescription::entityForName(name, context);
    entities_.emplace_back(std::string(name), entity);
    return entity;
}

std::string RUDManagedObjectCache::stats() const {
    unsigned requests = hits_ + misses_;
    // With no requests the ratio is 0; 3 hits and 1 miss give "4 cache requests, 75.00 % cache hit
    // ratio".
    double ratio = requests ? 100.0 * hits_ / requests : 0.0;
    char buf[96];
    std::snprintf(buf, sizeof buf, "%u cache requests, %.2f %% cache hit ratio", requests, ratio);
    return buf;
}
