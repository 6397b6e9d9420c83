/*
 * Gives the share sheet an image item. A transparent image is the placeholder and also stands in
 * when no image is set. The Message activity gets an empty value instead.
 */
#include "news/screens/article/BCImageActivityItemProvider.h"

#include "platform/ui/core/ValueConversions.h"

CORE_DEFINE_CLASS(BCImageActivityItemProvider, ui::ActivityItemProvider)

core::Value BCImageActivityItemProvider::placeholderItem() const {
    return core::Value(std::make_shared<ui::ImageObject>(gfx::Image::transparent()));
}

core::Value BCImageActivityItemProvider::item() {
    if (activityType() == ui::ActivityTypeMessage) return core::Value();
    return core::Value(std::make_shared<ui::ImageObject>(image_ ? image_ : gfx::Image::transparent()));
}
