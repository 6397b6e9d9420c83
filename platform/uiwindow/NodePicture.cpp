#include "platform/uiwindow/NodePicture.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace ui {

gfx::ImagePtr pictureOfNode(GskRenderer* renderer, GskRenderNode* node, int width, int height, double scale) {
    graphene_rect_t viewport =
        GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width * scale), static_cast<float>(height * scale));
    GdkTexture* texture = gsk_renderer_render_texture(renderer, node, &viewport);
    gsk_render_node_unref(node);
    if (!texture) return nullptr;
    int pixelWidth = gdk_texture_get_width(texture);
    int pixelHeight = gdk_texture_get_height(texture);
    // GDK's default download format is premultiplied B8G8R8A8 on little
    // endian machines, A8R8G8B8 on big endian: a native ARGB32 word either way.
    std::vector<std::uint32_t> pixels(std::size_t(pixelWidth) * pixelHeight);
    gdk_texture_download(texture, reinterpret_cast<guchar*>(pixels.data()), std::size_t(pixelWidth) * 4);
    g_object_unref(texture);
    return gfx::Image::fromPixels(pixelWidth, pixelHeight, double(pixelWidth) / width, std::move(pixels));
}

}  // namespace ui
