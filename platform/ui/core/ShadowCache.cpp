#include "platform/ui/core/ShadowCache.h"

#include <cmath>
#include <cstdio>
#include <list>
#include <optional>
#include <unordered_map>

#include "platform/ui/core/View.h"
#include "platform/ui/core/ViewRenderer.h"

namespace ui {

namespace {

constexpr std::size_t kMaxShapes = 256;

struct Kept {
    gfx::ImagePtr image;
    gfx::Rect rect;  // where the picture goes, before the shadow's offset
};

// Shadows by shape, least recently used first.
struct ShapeShadows {
    std::list<std::pair<std::string, Kept>> order;
    std::unordered_map<std::string, std::list<std::pair<std::string, Kept>>::iterator> index;
};

ShapeShadows& shapes() {
    static ShapeShadows* s = new ShapeShadows;
    return *s;
}

// The padding a blur of `radius` points needs around its shape.
double padFor(double radius) { return std::ceil(radius * 3) + 1; }

// The shape's alpha turned into the shadow's colour, then blurred. The
// shadow's radius is the blur's standard deviation times two, in points.
gfx::ImagePtr shadowFromAlpha(const gfx::Image& alpha, const Layer& layer) {
    gfx::Color c = layer.shadowColor();
    double k = std::clamp(layer.shadowOpacity(), 0.0, 1.0) * c.alpha;
    int w = alpha.pixelWidth(), h = alpha.pixelHeight();
    // A shadow pixel depends on the shape's alpha alone: one table of its
    // 256 values, not four roundings per pixel.
    std::uint32_t byAlpha[256];
    for (int value = 0; value < 256; ++value) {
        double a = value / 255.0 * k;
        auto channel = [&](double v) { return static_cast<std::uint32_t>(std::lround(v * a * 255)); };
        byAlpha[value] = (static_cast<std::uint32_t>(std::lround(a * 255)) << 24) | (channel(c.red) << 16) |
                         (channel(c.green) << 8) | channel(c.blue);
    }
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
    const std::uint32_t* src = alpha.pixels();
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = byAlpha[src[i] >> 24];
    auto tinted = gfx::Image::fromPixels(w, h, alpha.scale(), std::move(pixels));
    if (!tinted) return nullptr;
    double sigma = layer.shadowRadius() / 2;
    return sigma > 0 ? tinted->blurred(sigma) : tinted;
}

std::string keyFor(const gfx::Path& path, const Layer& layer, double scale) {
    std::string key;
    char buffer[64];
    for (const auto& e : path.elements()) {
        std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(e.op));
        key += buffer;
        for (const auto& p : e.points) {
            std::snprintf(buffer, sizeof buffer, ",%.3f,%.3f", p.x, p.y);
            key += buffer;
        }
        key += ';';
    }
    std::snprintf(buffer, sizeof buffer, "|%.3f|%.3f|%.3f|", layer.shadowRadius(), layer.shadowOpacity(), scale);
    return key + layer.shadowColor().hexString() + buffer;
}

Kept shadowOfPath(const gfx::Path& path, const Layer& layer, double scale) {
    // The same shape at another place is the same picture moved: the key is
    // the path moved to its bounds' origin.
    gfx::Rect bounds = path.bounds();
    gfx::Path local = path.transformed(gfx::AffineTransform::translation(-bounds.minX(), -bounds.minY()));
    std::string key = keyFor(local, layer, scale);
    auto& cache = shapes();
    if (auto it = cache.index.find(key); it != cache.index.end()) {
        cache.order.splice(cache.order.end(), cache.order, it->second);
        Kept kept = it->second->second;
        kept.rect = kept.rect.offset(bounds.minX(), bounds.minY());
        return kept;
    }
    double pad = padFor(layer.shadowRadius());
    gfx::Rect area{-pad, -pad, bounds.width() + 2 * pad, bounds.height() + 2 * pad};
    gfx::Canvas canvas(area.size, scale);
    canvas.translate(pad, pad);
    canvas.fillPath(local, gfx::Color::black());
    Kept kept{shadowFromAlpha(*canvas.snapshot(), layer), area};
    cache.order.emplace_back(key, kept);
    cache.index[key] = std::prev(cache.order.end());
    while (cache.order.size() > kMaxShapes) {
        cache.index.erase(cache.order.front().first);
        cache.order.pop_front();
    }
    kept.rect = kept.rect.offset(bounds.minX(), bounds.minY());
    return kept;
}

// A layer whose opaque background fills its bounds, with nothing of its tree
// painted outside them, casts the shadow of its bounds (rounded when it clips
// to its rounded corners): that shape is drawn from its path and shared by
// every layer of its size, without drawing the layer's tree offscreen.
std::optional<gfx::Path> filledShape(const Layer& layer, const View* view) {
    auto background = layer.backgroundColor();
    if (!background || background->alpha < 1) return std::nullopt;
    const double radius = layer.cornerRadius();
    if (radius > 0 && !layer.masksToBounds()) return std::nullopt;
    const gfx::Rect bounds = layer.bounds();
    if (!bounds.contains(ViewRenderer::extentWithoutShadow(layer, view))) return std::nullopt;
    return radius > 0 ? gfx::Path::roundedRect(bounds, radius) : gfx::Path::rect(bounds);
}

}  // namespace

void ShadowCache::drawShadow(Layer& layer, View* view, gfx::Canvas& canvas) {
    double scale = canvas.scale();
    Kept kept;
    if (layer.shadowPath()) {
        kept = shadowOfPath(*layer.shadowPath(), layer, scale);
    } else if (auto shape = filledShape(layer, view)) {
        kept = shadowOfPath(*shape, layer, scale);
    } else {
        if (!layer.shadowCache_ || layer.shadowCache_->scale() != scale) {
            // The layer's own drawing (without its shadow and opacity) casts it.
            gfx::Rect extent = ViewRenderer::extentWithoutShadow(layer, view);
            double pad = padFor(layer.shadowRadius());
            gfx::Rect area = extent.inset(-pad, -pad).integral();
            if (area.width() <= 0 || area.height() <= 0 || area.width() * area.height() > 4e6) return;
            gfx::Canvas offscreen(area.size, scale);
            offscreen.translate(-area.minX(), -area.minY());
            ViewRenderer::drawContents(layer, view, offscreen, area, false, true);
            layer.shadowCache_ = shadowFromAlpha(*offscreen.snapshot(), layer);
            layer.shadowCacheRect_ = area;
        }
        kept = Kept{layer.shadowCache_, layer.shadowCacheRect_};
    }
    if (!kept.image) return;
    gfx::Size offset = layer.shadowOffset();
    canvas.drawImage(*kept.image, kept.rect.offset(offset.width, offset.height));
}

void ShadowCache::clear() {
    shapes().order.clear();
    shapes().index.clear();
}

}  // namespace ui
