/*
 * Finds the services' resource bundle in the main bundle and reads localized strings from it.
 * bundleNamed opens the "name.bundle" inside a bundle, and gives null for a null parent or when
 * that bundle is not found. The services bundle is resolved once per process, and
 * BCLocalizedString gives no value without it.
 */
#include "news/services/BCResources.h"

std::shared_ptr<core::Bundle> bundleNamed(std::string_view name, const std::shared_ptr<core::Bundle>& bundle) {
    if (!bundle) return nullptr;
    // pathForResource refuses names that would leave the bundle.
    auto path = bundle->pathForResource(name, "bundle");
    return path ? core::Bundle::bundleWithPath(*path) : nullptr;
}

std::shared_ptr<core::Bundle> brivoServicesBundle() {
    static const std::shared_ptr<core::Bundle> bundle = bundleNamed("BrivoServicesResources", core::Bundle::mainBundle());
    return bundle;
}

std::optional<std::string> BCLocalizedString(std::string_view key) {
    auto bundle = brivoServicesBundle();
    if (!bundle) return std::nullopt;
    return bundle->localizedString(key, "");
}
