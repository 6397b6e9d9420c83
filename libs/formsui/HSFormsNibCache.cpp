#include "libs/formsui/HSFormsNibCache.h"

#include <mutex>

#include "platform/core/objects/Class.h"
#include "platform/ui/Application.h"

CORE_DEFINE_CLASS(HSFormsNibCache, core::Object)

HSFormsNibCache::HSFormsNibCache() {
    memoryWarning_ = core::NotificationCenter::defaultCenter().addObserver(
        ui::ApplicationDidReceiveMemoryWarningNotification, nullptr,
        [this](const core::Notification&) { purgeCache(); });
}

HSFormsNibCache::~HSFormsNibCache() { core::NotificationCenter::defaultCenter().removeObserver(memoryWarning_); }

core::Ref<ui::Nib> HSFormsNibCache::nibWithNibName(const std::string& name,
                                                   const std::shared_ptr<core::Bundle>& given) {
    std::shared_ptr<core::Bundle> bundle = given ? given : core::Bundle::mainBundle();
    if (!bundle) return nullptr;
    auto path = bundle->pathForResource(name, ui::Nib::FileType);
    if (!path) return nullptr;
    if (auto cached = cachedNibs_.find(*path); cached != cachedNibs_.end()) return cached->second;
    auto nib = ui::Nib::nibWithNibName(name, bundle);
    if (nib) cachedNibs_.emplace(*path, nib);
    return nib;
}

std::shared_ptr<core::Bundle> HSFormsNibCache::formsBundle() {
    static std::once_flag once;
    static std::shared_ptr<core::Bundle> bundle;
    std::call_once(once, [] {
        auto main = core::Bundle::mainBundle();
        auto path = main ? main->pathForResource("HSFormsResources", "bundle") : std::nullopt;
        if (path) bundle = core::Bundle::bundleWithPath(*path);
    });
    return bundle;
}
