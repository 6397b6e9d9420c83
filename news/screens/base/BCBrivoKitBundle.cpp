/*
 * Locates the kit's resource bundle once and reads texts and images from it. When the bundle is
 * missing, a text falls back to its key and an image to null.
 */
#include "news/screens/base/BCBrivoKitBundle.h"

#include "news/services/resources/BCResources.h"
#include "platform/ui/core/Screen.h"

std::shared_ptr<core::Bundle> brivoKitBundle() {
    // A function-local static: made once, safely against a concurrent first use.
    static const std::shared_ptr<core::Bundle> bundle = bundleNamed("BrivoKitResources", core::Bundle::mainBundle());
    return bundle;
}

std::string BCKitLocalizedString(std::string_view key) {
    auto bundle = brivoKitBundle();
    if (!bundle) return std::string(key);
    return bundle->localizedString(key, "");
}

gfx::ImagePtr BCImageNamed(const std::shared_ptr<core::Bundle>& bundle, std::string_view name) {
    if (!bundle) return nullptr;
    auto screen = ui::Screen::mainScreen();
    std::size_t dot = name.rfind('.');
    if (screen && screen->scale() >= 2 && dot != std::string_view::npos && dot > 0) {
        std::string sharp = std::string(name.substr(0, dot)) + "@2x" + std::string(name.substr(dot));
        if (auto image = imageNamed(bundle, sharp)) return image;
    }
    return imageNamed(bundle, name);
}

gfx::ImagePtr BCKitImageNamed(std::string_view name) { return BCImageNamed(brivoKitBundle(), name); }
