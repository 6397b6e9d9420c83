/*
 * Caches decoded images by the absolute string of their URL, under a mutex so that lookups can
 * come from any thread. Three pieces of state move together. cache_ holds each entry, uses_ orders
 * the keys from most to least recently used, and totalCost_ sums the entries' costs. Each entry
 * keeps its place in uses_, and eraseLocked updates all three at once. Each stored entry owns a
 * one-shot timer whose expiry calls cachedItemDidExpire. Timers that are replaced or evicted are
 * collected while the lock is held and invalidated after it is released. A separate refused_ map
 * remembers, until a date, URLs that gave no picture.
 */
#include "libs/remoteimage/RIInMemoryImageCache.h"

#include "platform/core/threads/Timer.h"
#include "platform/ui/core/Application.h"

CORE_DEFINE_CLASS(RIInMemoryImageCache, core::Object, [](core::ClassBuilder<RIInMemoryImageCache>& c) {
    c.noFactory();  // the one instance comes from sharedCache()
})

namespace {

constexpr const char* kURLKey = "url";

}  // namespace

RIInMemoryImageCache::RIInMemoryImageCache() {
    auto& center = core::NotificationCenter::defaultCenter();
    // Both observers capture the raw `this`, so the destructor removes them before anything else.
    memoryWarningToken_ = center.addObserver(ui::ApplicationDidReceiveMemoryWarningNotification, nullptr,
                                             [this](const core::Notification&) { lowMemoryWarning(); });
    backgroundToken_ = center.addObserver(ui::ApplicationDidEnterBackgroundNotification, nullptr,
                                          [this](const core::Notification&) { didEnterBackground(); });
}

RIInMemoryImageCache::~RIInMemoryImageCache() {
    auto& center = core::NotificationCenter::defaultCenter();
    center.removeObserver(memoryWarningToken_);
    center.removeObserver(backgroundToken_);
    // Stops the remaining timers, whose callbacks also capture the raw `this`.
    purge();
}

bool RIInMemoryImageCache::hasImageForURL(const core::URL& url) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return cache_.find(url.absoluteString()) != cache_.end();
}

gfx::ImagePtr RIInMemoryImageCache::imageForURL(const core::URL& url) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = cache_.find(url.absoluteString());
    if (found == cache_.end()) return nullptr;
    // splice moves the node to the front without invalidating the entry's iterator. This is why
    // uses_ is mutable: a const lookup still reorders it under the lock.
    uses_.splice(uses_.begin(), uses_, found->second.use);
    return found->second.image;
}

void RIInMemoryImageCache::eraseLocked(Map::iterator found) {
    // The cost and the uses_ node go first, while `found` is still valid.
    totalCost_ -= found->second.cost;
    uses_.erase(found->second.use);
    cache_.erase(found);
}

void RIInMemoryImageCache::evictLocked(std::vector<std::shared_ptr<core::Timer>>& ended) {
    // The back of uses_ is the least recently used entry. For example, a 4000x3000 image costs
    // 48,000,000 bytes; if 20,000,000 are already kept, the total of 68,000,000 exceeds the
    // 67,108,864-byte default, so the oldest entries go until the total fits. The new entry is at
    // the front and costs no more than the limit, so the loop stops before reaching it.
    while (totalCost_ > costLimit_ && !uses_.empty()) {
        auto found = cache_.find(uses_.back());
        // Moved out so that the timer is invalidated after the lock is released.
        ended.push_back(std::move(found->second.timer));
        eraseLocked(found);
    }
}

bool RIInMemoryImageCache::setImage(gfx::ImagePtr image, const std::optional<core::URL>& url, core::Date expirationDate,
                                    core::ErrorPtr* error) {
    CORE_CHECK_THREAD(threadChecker_);
    if (!url) return false;
    double lifetime = expirationDate.secondsSince(core::Date::now());
    // This early return comes before refused_.erase, so a refusal for this URL stays in place.
    if (lifetime <= 0 || !image) return true;

    const std::string key = url->absoluteString();
    // The timer is made outside the lock: its callback takes the lock.
    auto timer = core::Timer::scheduledTimer(lifetime, false, core::Value(core::Dictionary{{kURLKey, *url}}),
                                             [this](core::Timer& t) { cachedItemDidExpire(t); });
    // Four bytes per pixel: a 100x50 image costs 20,000.
    const std::size_t cost = std::size_t(image->pixelWidth()) * std::size_t(image->pixelHeight()) * 4;
    // ended.front() is the new timer. If the image is too costly to keep, the timer stays here and
    // is invalidated below.
    std::vector<std::shared_ptr<core::Timer>> ended{std::move(timer)};
    {
        std::lock_guard<std::mutex> lock(mutex_);
        refused_.erase(key);
        if (auto found = cache_.find(key); found != cache_.end()) {
            ended.push_back(std::move(found->second.timer));
            eraseLocked(found);
        }
        // An image costing more than the whole limit would only empty the
        // cache: it is not kept (its new timer ends below).
        if (cost <= costLimit_) {
            uses_.push_front(key);
            Entry& entry = cache_[key];
            entry.image = std::move(image);
            // This leaves a null at ended.front(), which the invalidation loop skips.
            entry.timer = std::move(ended.front());
            entry.cost = cost;
            entry.use = uses_.begin();
            totalCost_ += cost;
            evictLocked(ended);
        }
    }
    // Timers are stopped outside the lock: an expiry takes it.
    for (auto& stopped : ended)
        if (stopped && stopped->isValid()) stopped->invalidate();
    return true;
}

void RIInMemoryImageCache::cachedItemDidExpire(core::Timer& timer) {
    CORE_CHECK_THREAD(threadChecker_);
    // The timer's userInfo holds the URL under kURLKey; anything other than a URL is ignored.
    const core::Value& url = timer.userInfo()[kURLKey];
    if (!url.isURL()) return;
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = cache_.find(url.url().absoluteString());
    // Only the entry this timer belongs to ends: a newer entry has a timer
    // of its own.
    if (found != cache_.end() && found->second.timer.get() == &timer) eraseLocked(found);
}

void RIInMemoryImageCache::setRefused(const core::URL& url, core::Date until) {
    CORE_CHECK_THREAD(threadChecker_);
    std::lock_guard<std::mutex> lock(mutex_);
    refused_[url.absoluteString()] = until;
}

bool RIInMemoryImageCache::isRefused(const core::URL& url) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = refused_.find(url.absoluteString());
    // Refusals whose date has passed stay in the map until a purge or a store for that URL.
    return found != refused_.end() && core::Date::now() < found->second;
}

void RIInMemoryImageCache::purge() {
    CORE_CHECK_THREAD(threadChecker_);
    // The entries are swapped out so that their timers are invalidated after the lock is released;
    // swap needs the same map type as cache_.
    std::map<std::string, Entry, std::less<>> removed;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        refused_.clear();
        removed.swap(cache_);
        uses_.clear();
        totalCost_ = 0;
    }
    for (auto& [key, entry] : removed) {
        if (entry.timer) entry.timer->invalidate();
    }
}

std::size_t RIInMemoryImageCache::totalCost() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return totalCost_;
}

std::size_t RIInMemoryImageCache::costLimit() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return costLimit_;
}

void RIInMemoryImageCache::setCostLimit(std::size_t bytes) {
    CORE_CHECK_THREAD(threadChecker_);
    std::vector<std::shared_ptr<core::Timer>> ended;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        costLimit_ = bytes;
        // Raising the limit evicts nothing. A limit of 0 removes every entry whose cost is above
        // zero.
        evictLocked(ended);
    }
    for (auto& timer : ended)
        if (timer && timer->isValid()) timer->invalidate();
}

void RIInMemoryImageCache::lowMemoryWarning() {
    CORE_CHECK_THREAD(threadChecker_);
    purge();
}

void RIInMemoryImageCache::didEnterBackground() {
    CORE_CHECK_THREAD(threadChecker_);
    // Images stay while the application is in the background; only a memory
    // warning empties the cache.
}

std::size_t RIInMemoryImageCache::count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return cache_.size();
}
