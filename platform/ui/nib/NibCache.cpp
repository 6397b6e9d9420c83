/*
 * Hands out one shared Nib per resolved resource path and loads it on the first request. The
 * constructor subscribes to the application's memory-warning notification to empty the map, and
 * the destructor unsubscribes so the callback holding this goes with the object.
 */
#include "platform/ui/nib/NibCache.h"

#include "platform/ui/core/Application.h"

CORE_DEFINE_CLASS(ui::NibCache, core::Object, [](core::ClassBuilder<ui::NibCache>& c) { c.noFactory(); })

namespace ui {

NibCache::NibCache() {
    memoryWarning_ = core::NotificationCenter::defaultCenter().addObserver(
        ApplicationDidReceiveMemoryWarningNotification, nullptr, [this](const core::Notification&) { purgeCache(); });
}

NibCache::~NibCache() { core::NotificationCenter::defaultCenter().removeObserver(memoryWarning_); }

core::Ref<Nib> NibCache::nibWithNibName(const std::string& name, const std::shared_ptr<core::Bundle>& given) {
    std::shared_ptr<core::Bundle> bundle = given ? given : core::Bundle::mainBundle();
    if (!bundle) return nullptr;
    auto path = bundle->pathForResource(name, Nib::FileType);
    if (!path) return nullptr;
    if (auto cached = cachedNibs_.find(*path); cached != cachedNibs_.end()) return cached->second;
    auto nib = Nib::nibWithNibName(name, bundle);
    // Failed loads are not stored, so the next request tries again.
    if (nib) cachedNibs_.emplace(*path, nib);
    return nib;
}

}  // namespace ui
