/*
 * Builds bar button items whose custom view is a plain button showing a main-bundle image and
 * sending an action string to a target on touch up inside. The back and share makers only fix the
 * image name and forward to the generic maker. installForNewsKit gives the generic and back makers
 * to the news kit as a factory of lambdas. The news kit's screens then get these same buttons
 * without depending on this class.
 */
#include "radio/screens/base/KRBarButtonItem.h"

#include "news/screens/base/BCBarButtonItems.h"
#include "platform/core/files/Bundle.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/core/ValueConversions.h"

core::Ref<ui::BarButtonItem> KRBarButtonItem::barButtonItemWithImageNamed(std::string_view imageName,
                                                                          const core::Ref<core::Object>& target,
                                                                          std::string action) {
    gfx::ImagePtr image = ui::imageNamed(imageName, core::Bundle::mainBundle());
    auto button = std::make_shared<ui::Button>();
    button->setImage(image, ui::ControlStateNormal);
    button->addTarget(target, std::move(action), ui::ControlEventTouchUpInside);
    button->setAccessibilityLabel(BCPictureButtonName(imageName));
    // A missing image leaves the button at 0 by 0 points, but its target and action are already
    // attached.
    gfx::Size size = image ? image->size() : gfx::Size{0, 0};
    button->setBounds(gfx::Rect{{0, 0}, size});
    return ui::BarButtonItem::withCustomView(button);
}

core::Ref<ui::BarButtonItem> KRBarButtonItem::backBarButtonItemWithTarget(const core::Ref<core::Object>& target,
                                                                          std::string action) {
    return barButtonItemWithImageNamed("btn_back", target, std::move(action));
}

core::Ref<ui::BarButtonItem> KRBarButtonItem::shareBarButtonItemWithTarget(const core::Ref<core::Object>& target,
                                                                           std::string action) {
    return barButtonItemWithImageNamed("btn_share", target, std::move(action));
}

void KRBarButtonItem::installForNewsKit() {
    BCBarButtonItemFactory factory;
    factory.barButtonItemWithImageNamed = [](std::string_view name, const core::Ref<core::Object>& target,
                                             std::string action) {
        return barButtonItemWithImageNamed(name, target, std::move(action));
    };
    factory.backBarButtonItemWithTarget = [](const core::Ref<core::Object>& target, std::string action) {
        return backBarButtonItemWithTarget(target, std::move(action));
    };
    // The factory is moved in; its lambdas capture nothing and only call the static makers.
    BCSetBarButtonItemFactory(std::move(factory));
}
