/*
 * Locates the forms resource bundle once, guarded by std::call_once. If the main bundle or the
 * resource is missing, the stored pointer stays null for the rest of the process.
 */
#include "libs/formsui/HSFormsNibCache.h"

#include <mutex>

#include "platform/core/objects/Class.h"

CORE_DEFINE_CLASS(HSFormsNibCache, ui::NibCache)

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
