/*
 * Makes the kit's bar button items. Each public maker first asks the host's factory, one
 * process-wide static that BCSetBarButtonItemFactory replaces, and otherwise falls back to
 * kitItem, which wraps a kit-bundle image in a custom button sized to that image.
 * BCPictureButtonName gives each kit button its screen-reader label from the image's stem.
 */
#include "news/screens/base/BCBarButtonItems.h"

#include "news/screens/base/BCBrivoKitBundle.h"
#include "platform/ui/controls/Button.h"

namespace {

BCBarButtonItemFactory& hostFactory() {
    // A function-local static that starts with both operations empty, so the kit's own buttons are
    // used until a host sets a factory.
    static BCBarButtonItemFactory factory;
    return factory;
}

core::Ref<ui::BarButtonItem> kitItem(std::string_view name, const core::Ref<core::Object>& target, std::string action) {
    gfx::ImagePtr image = BCKitImageNamed(name);
    auto button = std::make_shared<ui::Button>();
    // A custom button shows the image as it is: no tint is applied to it.
    button->setImage(image, ui::ControlStateNormal);
    // A missing image gives a zero-sized frame rather than failing.
    gfx::Size size = image ? image->size() : gfx::Size{};
    button->setFrame(gfx::Rect{0, 0, size.width, size.height});
    // The target is held weakly; the action goes to it by name.
    button->addTarget(target, std::move(action), ui::ControlEventTouchUpInside);
    button->setAccessibilityLabel(BCPictureButtonName(name));
    return ui::BarButtonItem::withCustomView(button);
}

}  // namespace

std::string BCPictureButtonName(std::string_view imageName) {
    // The stem is the text before the first dot: "btn_share.png" and "btn_share" both give
    // "btn_share"; a name with no dot is kept whole.
    std::string_view stem = imageName.substr(0, imageName.find('.'));
    static const std::pair<std::string_view, const char*> kNames[] = {
        {"btn_back", "Back button"},         {"btn_comment", "Comments button"}, {"btn_compose", "Compose button"},
        {"btn_menu", "Menu button"},         {"btn_profil", "Profile button"},   {"btn_search", "Search button"},
        {"btn_settings", "Settings button"}, {"btn_share", "Share button"},      {"btn_play", "Play button"}};
    for (const auto& [picture, key] : kNames)
        if (stem == picture) return BCKitLocalizedString(key);
    return {};
}

core::Ref<ui::BarButtonItem> barButtonItemWithImageNamed(std::string_view name, const core::Ref<core::Object>& target,
                                                         std::string action) {
    // Each operation is checked on its own, so a host may replace one and keep the kit's other.
    if (hostFactory().barButtonItemWithImageNamed)
        return hostFactory().barButtonItemWithImageNamed(name, target, std::move(action));
    return kitItem(name, target, std::move(action));
}

core::Ref<ui::BarButtonItem> backBarButtonItemWithTarget(const core::Ref<core::Object>& target, std::string action) {
    if (hostFactory().backBarButtonItemWithTarget)
        return hostFactory().backBarButtonItemWithTarget(target, std::move(action));
    return kitItem("btn_back.png", target, std::move(action));
}

void BCSetBarButtonItemFactory(BCBarButtonItemFactory factory) { hostFactory() = std::move(factory); }
