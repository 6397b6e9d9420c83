#pragma once
// BCImageActivityItemProvider: a picture for the share sheet, given to
// every activity but Message (which gets nothing). The placeholder is an
// empty picture.

#include "platform/gfx/Image.h"
#include "platform/ui/sheets/ActivityItemProvider.h"

class BCImageActivityItemProvider : public ui::ActivityItemProvider {
    CORE_OBJECT(BCImageActivityItemProvider)
public:
    BCImageActivityItemProvider() = default;

    const gfx::ImagePtr& image() const { return image_; }
    void setImage(gfx::ImagePtr image) { image_ = std::move(image); }

    core::Value placeholderItem() const override;
    core::Value item() override;

private:
    gfx::ImagePtr image_;
};
