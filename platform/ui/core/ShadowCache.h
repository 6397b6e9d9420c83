#pragma once
// ui::ShadowCache: the blurred pictures of layers' shadows, kept between
// frames (internal to the toolkit's drawing).
//
// Blurring is the costly part of a shadow, and a shadow rarely changes: a
// shadow cast by a path is kept by the path's shape and the shadow's look
// (shared by every layer with the same, such as the cards of a list); a
// shadow cast by a layer's drawn content is kept by that layer until
// something in its tree changes. Each frame then lays the kept picture down.

#include <string>

#include "platform/gfx/Canvas.h"
#include "platform/ui/core/Layer.h"

namespace ui {

class View;

class ShadowCache {
public:
    // Draws `layer`'s shadow onto `canvas`, whose current coordinates are
    // the layer's bounds' coordinates.
    static void drawShadow(Layer& layer, View* view, gfx::Canvas& canvas);
    // Forgets the shadows kept by shape (tests, memory warnings).
    static void clear();
};

}  // namespace ui
