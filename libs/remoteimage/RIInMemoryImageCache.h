#pragma once
// RIInMemoryImageCache: the process-wide cache of decoded images, by URL
// (URLs compare by their text). Each entry lives until its expiry date, when
// a one-shot timer on the main run loop removes it; storing an image again
// for the same URL restarts its lifetime. The entries' cost, the bytes of
// their pixels, is kept under a limit (DefaultCostLimit, 64 MB): storing an
// image evicts the least recently used ones (stored or looked up) until the
// whole fits, and an image costing more than the limit is not kept. The
// whole cache goes at the first memory warning
// ("UIApplicationDidReceiveMemoryWarningNotification").
//
//   auto cache = RIInMemoryImageCache::sharedCache();
//   cache->setImage(image, url, core::Date::now().addingSeconds(3600));
//   if (auto image = cache->imageForURL(url)) ...
//
// Entries are stored on the main thread (their timers run on the main run
// loop); lookups may come from any thread.

#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/objects/Class.h"
#include "platform/core/formats/Date.h"
#include "platform/core/objects/Error.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/core/objects/Object.h"
#include "platform/core/objects/Singleton.h"
#include "platform/core/formats/URL.h"
#include "platform/core/threads/ThreadChecker.h"
#include "platform/gfx/Image.h"

namespace core {
class Timer;
}

class RIInMemoryImageCache : public core::Object, public core::Singleton<RIInMemoryImageCache> {
    CORE_OBJECT(RIInMemoryImageCache)
public:
    // The one cache, made on first use.
    static const core::Ref<RIInMemoryImageCache>& sharedCache() { return sharedInstance(); }
    ~RIInMemoryImageCache() override;

    static constexpr std::size_t DefaultCostLimit = 64u * 1024u * 1024u;

    bool hasImageForURL(const core::URL& url) const;
    // The image of `url`, which becomes the most recently used.
    gfx::ImagePtr imageForURL(const core::URL& url) const;

    // Keeps `image` for `url` until `expirationDate`. False only when there
    // is no URL (the error is never set). An expiry date that is not in the
    // future, or no image, stores nothing and still answers true.
    bool setImage(gfx::ImagePtr image, const std::optional<core::URL>& url, core::Date expirationDate,
                  core::ErrorPtr* error = nullptr);

    // Remembers that `url` gave no picture (its answer was refused, before
    // or after decoding) until `until`: the views that show it then neither
    // fetch nor decode it again. Storing an image for it forgets that.
    void setRefused(const core::URL& url, core::Date until);
    bool isRefused(const core::URL& url) const;

    // Removes every image and refusal and stops every timer.
    void purge();
    // The targets of the memory warning, of the entering of the background
    // (which keeps everything) and of an entry's timer.
    void lowMemoryWarning();
    void didEnterBackground();
    void cachedItemDidExpire(core::Timer& timer);

    // How many images are kept (tests, benchmarks).
    std::size_t count() const;
    // The bytes of pixels kept, and their limit; a lower limit evicts at once.
    std::size_t totalCost() const;
    std::size_t costLimit() const;
    void setCostLimit(std::size_t bytes);

private:
    friend class core::Singleton<RIInMemoryImageCache>;
    RIInMemoryImageCache();

    struct Entry {
        gfx::ImagePtr image;
        std::shared_ptr<core::Timer> timer;
        std::size_t cost = 0;
        std::list<std::string>::iterator use;  // its place in uses_
    };
    using Map = std::map<std::string, Entry, std::less<>>;

    // Under the lock: removes the least recently used entries until the
    // cost is within the limit, handing their timers to `ended`.
    void evictLocked(std::vector<std::shared_ptr<core::Timer>>& ended);
    void eraseLocked(Map::iterator found);

    mutable std::mutex mutex_;
    Map cache_;                                               // by the URL's absolute string
    mutable std::list<std::string> uses_;                     // the keys, most recently used first
    std::map<std::string, core::Date, std::less<>> refused_;  // by the URL's absolute string
    std::size_t totalCost_ = 0;
    std::size_t costLimit_ = DefaultCostLimit;
    core::NotificationCenter::Token memoryWarningToken_{};
    core::NotificationCenter::Token backgroundToken_{};
    // The storing members check it; lookups may come from any thread.
    core::ThreadChecker threadChecker_{core::ThreadChecker::mainThread};
};
