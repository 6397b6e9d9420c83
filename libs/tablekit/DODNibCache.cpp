#include "libs/tablekit/DODNibCache.h"

#include "platform/core/objects/Class.h"
#include "platform/ui/Application.h"

CORE_DEFINE_CLASS(DODNibCache, core::Object)

DODNibCache::DODNibCache() {
    memoryWarning_ = core::NotificationCenter::defaultCenter().addObserver(
        ui::ApplicationDidReceiveMemoryWarningNotification, nullptr,
        [this](const core::Notification&) { purgeCache(); });
}

DODNibCache::~DODNibCache() { core::NotificationCenter::defaultCenter().removeObserver(memoryWarning_); }

void DODNibCache::purgeCache() { cachedNibs_.clear(); }

core::Ref<ui::Nib> DODNibCache::nibWithNibName(const std::string& name, const std::shared_ptr<core::Bundle>& given) {
    std::shared_ptr<core::Bundle> bundle = given ? given : core::Bundle::mainBundle();
    if (!bundle) return nullptr;
    auto path = bundle->pathForResource(name, ui::Nib::FileType);
    if (!path) return nullptr;
    if (auto cached = cachedNibs_.find(*path); cached != cachedNibs_.end()) return cached->second;
    auto nib = ui::Nib::nibWithNibName(name, bundle);
    if (nib) cachedNibs_.emplace(*path, nib);
    return nib;
}
