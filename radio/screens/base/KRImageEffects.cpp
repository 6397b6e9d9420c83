#include "radio/screens/base/KRImageEffects.h"

#include <algorithm>
#include <string>

#include "platform/core/diagnostics/Log.h"

#include "platform/ui/controls/ImageView.h"
#include "platform/ui/core/Layer.h"

void kr_setupShadow(ui::ImageView& imageView) {
    ui::Layer& layer = *imageView.layer();
    layer.setShadowColor(gfx::Color::black());
    layer.setShadowOffset({1.0, 1.0});
    layer.setShadowOpacity(0.7);
    layer.setShadowRadius(1.0);
    imageView.setClipsToBounds(false);
}

gfx::ImagePtr kr_applyBlurWithRadius(const gfx::ImagePtr& image, double radius) {
    if (!image) {
        CORE_LOG("*** error: image must be backed by a CGImage: %@", core::Value());
        return nullptr;
    }
    gfx::Size size = image->size();
    if (size.width < 1 || size.height < 1) {
        CORE_LOG("*** error: invalid size: (%.2f x %.2f). Both dimensions must be >= 1: %@", size.width, size.height,
                 core::Value("<image " + std::to_string(image->pixelWidth()) + "x" +
                             std::to_string(image->pixelHeight()) + " pixels>"));
        return nullptr;
    }
    // The radius counts the pixels of the picture's file. A picture read at
    // scale 1 (a remote picture, kept at the size shown or not; a snapshot)
    // has a point for each of them; an @2x picture two pixels a point.
    return image->blurred(radius / std::max(1.0, image->scale()), gfx::Image::BlurEdges::Transparent);
}

gfx::ImagePtr kr_imageBlackAndWhite(const gfx::ImagePtr& image) { return image ? image->monochrome() : nullptr; }
