#pragma once
// The picture of a GTK render node, read back into a toolkit image: what a
// screenshot of the window and the stand-in of a web view under a presented
// view both need.
#include <gtk/gtk.h>

#include "platform/gfx/Image.h"

namespace ui {

// Renders `node` with `renderer` over width x height points at `scale` pixels
// a point, and downloads the pixels. Takes the node (it is released here);
// nullptr when the renderer gives no texture.
gfx::ImagePtr pictureOfNode(GskRenderer* renderer, GskRenderNode* node, int width, int height, double scale);

}  // namespace ui
