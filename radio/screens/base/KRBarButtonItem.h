#pragma once
// The radio's image bar buttons: a bar button item whose custom view is a
// button showing a named image of the main bundle (its own colours, never
// tinted), at the image's size, sending `action` to `target` on touch up
// inside. A missing image gives a zero-sized button that still sends its
// action. The news kit's screens use these too.
//
//   navigationItem()->setRightBarButtonItems({KRBarButtonItem::shareBarButtonItemWithTarget(self, "share:")});

#include <string>
#include <string_view>

#include "platform/core/objects/Object.h"
#include "platform/ui/controllers/BarButtonItem.h"

class KRBarButtonItem {
public:
    static core::Ref<ui::BarButtonItem> barButtonItemWithImageNamed(std::string_view imageName,
                                                                    const core::Ref<core::Object>& target,
                                                                    std::string action);
    // The "btn_back" item.
    static core::Ref<ui::BarButtonItem> backBarButtonItemWithTarget(const core::Ref<core::Object>& target,
                                                                    std::string action);
    // The "btn_share" item.
    static core::Ref<ui::BarButtonItem> shareBarButtonItemWithTarget(const core::Ref<core::Object>& target,
                                                                     std::string action);
};
