#pragma once
// Small effects the radio's screens apply to images and image views.
//
//   kr_setupShadow(*coverView);                     // a dark 1-point shadow, not clipped
//   gfx::ImagePtr blurred = kr_applyBlurWithRadius(cover, 12);

#include "platform/gfx/Image.h"

namespace ui {
class ImageView;
}

// Shadow black, offset (1, 1), opacity 0.7, radius 1; the view stops
// clipping to its bounds so the shadow shows.
void kr_setupShadow(ui::ImageView& imageView);

// A Gaussian blur of `radius` pixels of the picture's file (its points for a
// picture read at scale 1, reduced to the size shown or not; half as many
// points for an @2x picture), same size as the image. An image less
// than 1 point wide or high logs "*** error: invalid size: ..." and gives
// null; no image logs "*** error: image must be backed by a CGImage: ..."
// and gives null.
gfx::ImagePtr kr_applyBlurWithRadius(const gfx::ImagePtr& image, double radius);

// The image in grey levels (alpha kept); null for null.
gfx::ImagePtr kr_imageBlackAndWhite(const gfx::ImagePtr& image);
