#pragma once
// RIInMemoryImageCache: the process-wide cache of decoded images, by URL
// (URLs compare by their text). Each entry lives until its expiry date, when
// a one-shot timer on the main run loop removes it; storing an image again
// for the same URL restarts its lifetime. There is no limit on the number
// or size of entries: the whole cache goes at the first memory warning
// ("UIApplicationDidReceiveMemoryWarningNotification").
//
//   auto cache = RIInMemoryImageCache::sharedCache();
//   cache->setImage(image, url, core::Date::now().addingSeconds(3600));
//   if (auto image = cache->imageForURL(url)) ...
//
// Entries are stored on the main thread (their timers run on the main run
// loop); lookups may come from any thread.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/core/objects/Class.h"
#include "platform/core/formats/Date.h"
#include "platform/core/objects/Error.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/core/objects/Object.h"
#include "platform/core/objects/Singleton.h"
#include "platform/core/formats/URL.h"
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

    bool hasImageForURL(const core::URL& url) const;
    gfx::ImagePtr imageForURL(const core::URL& url) const;

    // Keeps `image` for `url` until `expirationDate`. False only when there
    // is no URL (the error is never set). An expiry date that is not in the
    // future, or no image, stores nothing and still answers true.
    bool setImage(gfx::ImagePtr image, const std::optional<core::URL>& url, core::Date expirationDate,
                  core::ErrorPtr* error = nullptr);

    // Removes every image and stops every timer.
    void purge();
    // The targets of the memory warning, of the entering of the background
    // (which keeps everything) and of an entry's timer.
    void lowMemoryWarning();
    void didEnterBackground();
    void cachedItemDidExpire(core::Timer& timer);

    // How many images are kept (tests, benchmarks).
    std::size_t count() const;

private:
    friend class core::Singleton<RIInMemoryImageCache>;
    RIInMemoryImageCache();

    struct Entry {
        gfx::ImagePtr image;
        std::shared_ptr<core::Timer> timer;
    };

    mutable std::mutex mutex_;
    std::map<std::string, Entry, std::less<>> cache_;  // by the URL's absolute string
    core::NotificationCenter::Token memoryWarningToken_{};
    core::NotificationCenter::Token backgroundToken_{};
};
