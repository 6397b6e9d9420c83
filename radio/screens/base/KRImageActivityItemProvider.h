#pragma once
// KRImageActivityItemProvider: an image for every kind of a share sheet;
// its placeholder is an empty image. The radio's share sheet does not use
// it (it shares text only).

#include "platform/gfx/Image.h"
#include "platform/ui/sheets/ActivityItemProvider.h"

class KRImageActivityItemProvider : public ui::ActivityItemProvider {
    CORE_OBJECT(KRImageActivityItemProvider)
public:
    KRImageActivityItemProvider();
    explicit KRImageActivityItemProvider(gfx::ImagePtr image);

    const gfx::ImagePtr& image() const { return image_; }

    core::Value item() override;

private:
    gfx::ImagePtr image_;
};
