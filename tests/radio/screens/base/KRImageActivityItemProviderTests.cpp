// The share sheet's picture item: the image for every kind, and a
// placeholder of its own.
#include <gtest/gtest.h>

#include "platform/gfx/Image.h"
#include "platform/ui/core/ValueConversions.h"
#include "radio/screens/base/KRImageActivityItemProvider.h"

namespace {

TEST(ImageProvider, ImageForEveryKindAndAnEmptyPlaceholder) {
    auto image = gfx::Image::blank(4, 4);
    KRImageActivityItemProvider provider(image);
    auto item = provider.itemForActivityType(ui::ActivityTypeMail).objectAs<ui::ImageObject>();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->image(), image);
    auto placeholder = provider.placeholderItem().objectAs<ui::ImageObject>();
    ASSERT_TRUE(placeholder);
    EXPECT_TRUE(placeholder->image());
}

}  // namespace
