#include "news/services/resources/BCResources.h"

#include <map>
#include <mutex>

std::shared_ptr<core::Bundle> bundleNamed(std::string_view name, const std::shared_ptr<core::Bundle>& bundle) {
    if (!bundle) return nullptr;
    // pathForResource refuses names that would leave the bundle.
    auto path = bundle->pathForResource(name, "bundle");
    return path ? core::Bundle::bundleWithPath(*path) : nullptr;
}

std::shared_ptr<core::Bundle> brivoServicesBundle() {
    static const std::shared_ptr<core::Bundle> bundle =
        bundleNamed("BrivoServicesResources", core::Bundle::mainBundle());
    return bundle;
}

std::optional<std::string> BCLocalizedString(std::string_view key) {
    auto bundle = brivoServicesBundle();
    if (!bundle) return std::nullopt;
    return bundle->localizedString(key, "");
}

gfx::ImagePtr imageNamed(const std::shared_ptr<core::Bundle>& bundle, std::string_view name) {
    if (!bundle) return nullptr;
    // One cache for the process, used from any thread. A bundle is known by
    // its folder, so two bundles keep their images apart.
    static std::mutex mutex;
    static std::map<std::string, gfx::ImagePtr, std::less<>> cache;
    std::string key = bundle->bundlePath() + "/" + std::string(name);
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto found = cache.find(key);
        if (found != cache.end()) return found->second;
    }
    auto path = bundle->pathForResource(name, "");
    if (!path) return nullptr;
    gfx::ImagePtr image = gfx::Image::fromFile(*path);
    if (!image) return nullptr;
    std::lock_guard<std::mutex> lock(mutex);
    return cache.emplace(std::move(key), std::move(image)).first->second;
}
