/*
 * Share-sheet item provider that answers its stored image wrapped as an image object, or an empty
 * value when it has none. A transparent image is the placeholder given to the base class.
 */
#include "radio/screens/base/KRImageActivityItemProvider.h"

#include "platform/ui/core/ValueConversions.h"

CORE_DEFINE_CLASS(KRImageActivityItemProvider, ui::ActivityItemProvider)

KRImageActivityItemProvider::KRImageActivityItemProvider() : KRImageActivityItemProvider(nullptr) {}

KRImageActivityItemProvider::KRImageActivityItemProvider(gfx::ImagePtr image)
    : ui::ActivityItemProvider(core::Value(std::make_shared<ui::ImageObject>(gfx::Image::transparent()))),
      image_(std::move(image)) {}

core::Value KRImageActivityItemProvider::item() {
    return image_ ? core::Value(std::make_shared<ui::ImageObject>(image_)) : core::Value();
}
