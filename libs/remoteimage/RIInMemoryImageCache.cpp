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
    memoryWarningToken_ = center.addObserver(ui::ApplicationDidReceiveMemoryWarningNotification, nullptr,
                                             [this](const core::Notification&) { lowMemoryWarning(); });
    backgroundToken_ = center.addObserver(ui::ApplicationDidEnterBackgroundNotification, nullptr,
                                          [this](const core::Notification&) { didEnterBackground(); });
}

RIInMemoryImageCache::~RIInMemoryImageCache() {
    auto& center = core::NotificationCenter::defaultCenter();
    center.removeObserver(memoryWarningToken_);
    center.removeObserver(backgroundToken_);
    purge();
}

bool RIInMemoryImageCache::hasImageForURL(const core::URL& url) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return cache_.find(url.absoluteString()) != cache_.end();
}

gfx::ImagePtr RIInMemoryImageCache::imageForURL(const core::URL& url) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = cache_.find(url.absoluteString());
    return found == cache_.end() ? nullptr : found->second.image;
}

bool RIInMemoryImageCache::setImage(gfx::ImagePtr image, const std::optional<core::URL>& url, core::Date expirationDate,
                                    core::ErrorPtr* error) {
    if (!url) return false;
    double lifetime = expirationDate.secondsSince(core::Date::now());
    if (lifetime <= 0 || !image) return true;

    const std::string key = url->absoluteString();
    // The timer is made outside the lock: its callback takes the lock.
    auto timer = core::Timer::scheduledTimer(lifetime, false, core::Value(core::Dictionary{{kURLKey, *url}}),
                                             [this](core::Timer& t) { cachedItemDidExpire(t); });
    std::shared_ptr<core::Timer> previous;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Entry& entry = cache_[key];
        previous = std::move(entry.timer);
        entry.image = std::move(image);
        entry.timer = std::move(timer);
    }
    if (previous && previous->isValid()) previous->invalidate();
    return true;
}

void RIInMemoryImageCache::cachedItemDidExpire(core::Timer& timer) {
    const core::Value& url = timer.userInfo()[kURLKey];
    if (!url.isURL()) return;
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = cache_.find(url.url().absoluteString());
    // Only the entry this timer belongs to ends: a newer entry has a timer
    // of its own.
    if (found != cache_.end() && found->second.timer.get() == &timer) cache_.erase(found);
}

void RIInMemoryImageCache::purge() {
    std::map<std::string, Entry, std::less<>> removed;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        removed.swap(cache_);
    }
    for (auto& [key, entry] : removed) {
        if (entry.timer) entry.timer->invalidate();
    }
}

void RIInMemoryImageCache::lowMemoryWarning() { purge(); }

void RIInMemoryImageCache::didEnterBackground() {
    // Images stay while the application is in the background; only a memory
    // warning empties the cache.
}

std::size_t RIInMemoryImageCache::count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return cache_.size();
}
