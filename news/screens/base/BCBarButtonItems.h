#pragma once
// The kit's bar buttons: an image of the kit's bundle in a plain button,
// drawn in its own colours, sized to the image, sending `action` to `target`
// on touch-up-inside. The host application may put its own factory in
// place (BCSetBarButtonItemFactory at start-up); every kit screen then gets
// its buttons from it.
//
//   navigationItem()->setLeftBarButtonItem(backBarButtonItemWithTarget(ref(), "back:"));

#include <functional>
#include <string>
#include <string_view>

#include "platform/core/objects/Object.h"
#include "platform/ui/controllers/BarButtonItem.h"

core::Ref<ui::BarButtonItem> barButtonItemWithImageNamed(std::string_view name, const core::Ref<core::Object>& target,
                                                         std::string action);
// The above with "btn_back.png".
core::Ref<ui::BarButtonItem> backBarButtonItemWithTarget(const core::Ref<core::Object>& target, std::string action);

// The name a screen reader says for a bar's picture button, from its
// picture's name ("btn_share.png": "Partager"); empty for a picture it
// does not know.
std::string BCPictureButtonName(std::string_view imageName);

// A host's factory: its two operations, each left empty to keep the kit's.
struct BCBarButtonItemFactory {
    std::function<core::Ref<ui::BarButtonItem>(std::string_view name, const core::Ref<core::Object>& target,
                                               std::string action)>
        barButtonItemWithImageNamed;
    std::function<core::Ref<ui::BarButtonItem>(const core::Ref<core::Object>& target, std::string action)>
        backBarButtonItemWithTarget;
};
// Puts the host's factory in place (an empty factory brings the kit's back).
void BCSetBarButtonItemFactory(BCBarButtonItemFactory factory);
