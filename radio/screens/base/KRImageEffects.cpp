#include "radio/screens/base/KRImageEffects.h"

#include "platform/core/diagnostics/Log.h"
#include <string>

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
    // A picture kept smaller than its file (a remote picture at the size a
    // view shows it, scale below 1) is blurred over the same share of it.
    if (image->scale() < 1) radius *= image->scale();
    return image->blurred(radius, gfx::Image::BlurEdges::Transparent);
}

gfx::ImagePtr kr_imageBlackAndWhite(const gfx::ImagePtr& image) { return image ? image->monochrome() : nullptr; }
