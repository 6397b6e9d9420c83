#include "platform/gfx/Canvas.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/core/diagnostics/Assert.h"
#include "platform/gfx/Blur.h"
#include "platform/gfx/ShownText.h"
#include "platform/gfx/TextEngine.h"

namespace gfx {

struct Canvas::Group {
    bool shadowed = false;
    Shadow shadow;
    bool drawContent = true;
};

namespace {

cairo_t* ctx(void* p) { return static_cast<cairo_t*>(p); }

void setColor(cairo_t* cr, Color c) { cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha); }

void addPath(cairo_t* cr, const Path& path) {
    cairo_new_path(cr);
    for (const Path::Element& e : path.elements()) {
        switch (e.op) {
            case Path::Op::Move:
                cairo_move_to(cr, e.points[0].x, e.points[0].y);
                break;
            case Path::Op::Line:
                cairo_line_to(cr, e.points[0].x, e.points[0].y);
                break;
            case Path::Op::Curve:
                cairo_curve_to(cr, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x,
                               e.points[2].y);
                break;
            case Path::Op::Close:
                cairo_close_path(cr);
                break;
        }
    }
}

AffineTransform fromCairo(const cairo_matrix_t& m) { return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0}; }

cairo_matrix_t toCairo(const AffineTransform& t) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    return m;
}

Color colorOfPixel(std::uint32_t p) {
    double a = (p >> 24) / 255.0;
    if (a == 0) {
        return Color::clear();
    }
    return {((p >> 16) & 0xff) / 255.0 / a, ((p >> 8) & 0xff) / 255.0 / a, (p & 0xff) / 255.0 / a, a};
}

// 3x3 matrices for row vectors [x y 1] * M.
struct Matrix3 {
    double m[3][3];

    Matrix3 operator*(const Matrix3& o) const {
        Matrix3 r{};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j];
            }
        }
        return r;
    }

    bool inverse(Matrix3& out) const {
        const auto& a = m;
        double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                     a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                     a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
        if (std::fabs(det) < 1e-14) {
            return false;
        }
        double inv = 1 / det;
        out.m[0][0] = (a[1][1] * a[2][2] - a[1][2] * a[2][1]) * inv;
        out.m[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) * inv;
        out.m[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) * inv;
        out.m[1][0] = (a[1][2] * a[2][0] - a[1][0] * a[2][2]) * inv;
        out.m[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) * inv;
        out.m[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) * inv;
        out.m[2][0] = (a[1][0] * a[2][1] - a[1][1] * a[2][0]) * inv;
        out.m[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) * inv;
        out.m[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) * inv;
        return true;
    }
};

// Linear mix of two premultiplied pixels, `t` from 0 to 256: two channels
// at a time in the 0x00ff00ff lanes.
inline std::uint32_t mix(std::uint32_t a, std::uint32_t b, std::uint32_t t) {
    std::uint32_t s = 256 - t;
    std::uint32_t rb = (((a & 0x00ff00ffu) * s + (b & 0x00ff00ffu) * t) >> 8) & 0x00ff00ffu;
    std::uint32_t ag = (((a >> 8) & 0x00ff00ffu) * s + ((b >> 8) & 0x00ff00ffu) * t) & 0xff00ff00u;
    return rb | ag;
}

// Bilinear sample of premultiplied pixels at (u, v), given in 16.16 fixed
// point pixel units (pixel centres at half-integers); taps outside the
// picture are transparent, so its edges come out smooth.
inline std::uint32_t sample(const std::uint32_t* pixels, int width, int height, std::int32_t u, std::int32_t v) {
    std::int32_t fx = u - 0x8000;
    std::int32_t fy = v - 0x8000;
    int x0 = fx >> 16;  // an arithmetic shift: floor, also below zero
    int y0 = fy >> 16;
    auto wx = static_cast<std::uint32_t>((fx >> 8) & 0xff);
    auto wy = static_cast<std::uint32_t>((fy >> 8) & 0xff);
    std::uint32_t p00, p10, p01, p11;
    if (x0 >= 0 && y0 >= 0 && x0 + 1 < width && y0 + 1 < height) {
        const std::uint32_t* row = pixels + std::size_t(y0) * width + x0;
        p00 = row[0];
        p10 = row[1];
        p01 = row[width];
        p11 = row[width + 1];
    } else {
        auto at = [&](int x, int y) -> std::uint32_t {
            return x < 0 || y < 0 || x >= width || y >= height ? 0 : pixels[std::size_t(y) * width + x];
        };
        p00 = at(x0, y0);
        p10 = at(x0 + 1, y0);
        p01 = at(x0, y0 + 1);
        p11 = at(x0 + 1, y0 + 1);
    }
    return mix(mix(p00, p10, wx), mix(p01, p11, wx), wy);
}

// The same for a point whose four taps all lie inside the picture.
inline std::uint32_t sampleInside(const std::uint32_t* pixels, int width, std::int32_t u, std::int32_t v) {
    std::int32_t fx = u - 0x8000;
    std::int32_t fy = v - 0x8000;
    const std::uint32_t* row = pixels + std::size_t(fy >> 16) * width + (fx >> 16);
    auto wx = static_cast<std::uint32_t>((fx >> 8) & 0xff);
    auto wy = static_cast<std::uint32_t>((fy >> 8) & 0xff);
#ifdef __SSE2__
    // The four channels of two pixels at once in 16-bit lanes: the two rows
    // mixed by wy, then the two columns by wx (255 * 256 fits a lane).
    const __m128i zero = _mm_setzero_si128();
    __m128i top = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row)), zero);
    __m128i bottom = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + width)), zero);
    __m128i column = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(top, _mm_set1_epi16(static_cast<short>(256 - wy))),
                                                  _mm_mullo_epi16(bottom, _mm_set1_epi16(static_cast<short>(wy)))),
                                    8);
    __m128i right = _mm_srli_si128(column, 8);
    __m128i mixed = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(column, _mm_set1_epi16(static_cast<short>(256 - wx))),
                                                 _mm_mullo_epi16(right, _mm_set1_epi16(static_cast<short>(wx)))),
                                   8);
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(mixed, zero)));
#else
    return mix(mix(row[0], row[1], wx), mix(row[width], row[width + 1], wx), wy);
#endif
}

// Callers clamp v to a few pixels around the picture; truncation is exact
// enough at 1/65536 of a pixel.
inline std::int32_t toFixed(double v) { return static_cast<std::int32_t>(v * 65536); }

}  // namespace

Canvas::Canvas(Size size, double scale) : size_(size), scale_(scale > 0 ? scale : 1) {
    pixelWidth_ = std::max(1, static_cast<int>(std::ceil(size.width * scale_ - 1e-9)));
    pixelHeight_ = std::max(1, static_cast<int>(std::ceil(size.height * scale_ - 1e-9)));
    auto* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth_, pixelHeight_);
    CORE_ASSERT(cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS, "cannot create a canvas of that size");
    surface_ = surface;
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale_, scale_);
    cr_ = cr;
}

Canvas::Canvas(Size size, double scale, std::vector<std::uint32_t> storage)
    : size_(size), scale_(scale > 0 ? scale : 1), storage_(std::move(storage)) {
    pixelWidth_ = std::max(1, static_cast<int>(std::ceil(size.width * scale_ - 1e-9)));
    pixelHeight_ = std::max(1, static_cast<int>(std::ceil(size.height * scale_ - 1e-9)));
    const std::size_t count = std::size_t(pixelWidth_) * pixelHeight_;
    CORE_ASSERT(count <= Image::MaxPixels, "cannot create a canvas of that size");
    // Pages already in use: clearing them costs far less than fresh ones.
    storage_.resize(count);
    std::memset(storage_.data(), 0, count * 4);
    // Rows of ARGB32 pixels are 4-byte aligned, so packed rows are Cairo's stride.
    auto* surface =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(storage_.data()), CAIRO_FORMAT_ARGB32,
                                            pixelWidth_, pixelHeight_, pixelWidth_ * 4);
    CORE_ASSERT(cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS, "cannot create a canvas of that size");
    surface_ = surface;
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale_, scale_);
    cr_ = cr;
}

Canvas::~Canvas() {
    cairo_destroy(ctx(cr_));
    cairo_surface_destroy(static_cast<cairo_surface_t*>(surface_));
}

void Canvas::save() { cairo_save(ctx(cr_)); }

void Canvas::restore() { cairo_restore(ctx(cr_)); }

void Canvas::translate(double dx, double dy) { cairo_translate(ctx(cr_), dx, dy); }

void Canvas::scaleBy(double sx, double sy) {
    if (sx == 0 || sy == 0) {
        // A flattened space draws nothing; Cairo would enter an error state.
        cairo_rectangle(ctx(cr_), 0, 0, 0, 0);
        cairo_clip(ctx(cr_));
        return;
    }
    cairo_scale(ctx(cr_), sx, sy);
}

void Canvas::rotate(double angle) { cairo_rotate(ctx(cr_), angle); }

void Canvas::concat(const AffineTransform& t) {
    double det = t.a * t.d - t.b * t.c;
    if (det == 0 || !std::isfinite(det)) {
        cairo_rectangle(ctx(cr_), 0, 0, 0, 0);
        cairo_clip(ctx(cr_));
        return;
    }
    cairo_matrix_t m = toCairo(t);
    cairo_transform(ctx(cr_), &m);
}

AffineTransform Canvas::currentTransform() const {
    cairo_matrix_t m;
    cairo_get_matrix(ctx(cr_), &m);
    return fromCairo(m).concat(AffineTransform::scaling(1 / scale_, 1 / scale_));
}

void Canvas::clipToRect(const Rect& r) {
    cairo_t* cr = ctx(cr_);
    cairo_new_path(cr);
    cairo_rectangle(cr, r.minX(), r.minY(), r.width(), r.height());
    cairo_clip(cr);
}

void Canvas::clipToRoundedRect(const Rect& r, double radius) { clipToPath(Path::roundedRect(r, radius)); }

void Canvas::clipToPath(const Path& p) {
    addPath(ctx(cr_), p);
    cairo_clip(ctx(cr_));
}

void Canvas::clear(Color color) {
    cairo_t* cr = ctx(cr_);
    cairo_save(cr);
    cairo_reset_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    setColor(cr, color);
    cairo_paint(cr);
    cairo_restore(cr);
}

void Canvas::fillRect(const Rect& r, Color color) {
    cairo_t* cr = ctx(cr_);
    cairo_new_path(cr);
    cairo_rectangle(cr, r.minX(), r.minY(), r.width(), r.height());
    setColor(cr, color);
    cairo_fill(cr);
}

void Canvas::strokeRect(const Rect& r, Color color, double lineWidth) { strokePath(Path::rect(r), color, lineWidth); }

void Canvas::fillRoundedRect(const Rect& r, double radius, Color color) {
    fillPath(Path::roundedRect(r, radius), color);
}

void Canvas::strokeRoundedRect(const Rect& r, double radius, Color color, double lineWidth) {
    // The line's middle runs half a width inside the edge, so the whole line
    // lies within the rectangle.
    double half = lineWidth / 2;
    strokePath(Path::roundedRect(r.inset(half, half), std::max(0.0, radius - half)), color, lineWidth);
}

void Canvas::fillPath(const Path& p, Color color) {
    cairo_t* cr = ctx(cr_);
    addPath(cr, p);
    setColor(cr, color);
    cairo_fill(cr);
}

void Canvas::strokePath(const Path& p, Color color, double lineWidth) {
    cairo_t* cr = ctx(cr_);
    addPath(cr, p);
    setColor(cr, color);
    cairo_set_line_width(cr, lineWidth);
    cairo_stroke(cr);
}

void Canvas::drawImage(const Image& image, const Rect& r, double alpha) {
    if (r.isEmpty() || alpha <= 0) {
        return;
    }
    cairo_t* cr = ctx(cr_);
    // How many device pixels one picture pixel covers at most: a picture
    // drawn at less than half its pixels starts from a halved copy (see
    // Image::reduced), so bilinear filtering never skips pixels.
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    double coverX = std::hypot(m.xx, m.yx) * r.width() / image.pixelWidth();
    double coverY = std::hypot(m.xy, m.yy) * r.height() / image.pixelHeight();
    double cover = std::max(coverX, coverY);
    int level = 0;
    while (cover > 0 && cover * (1 << level) < 0.5 && level < 16) {
        ++level;
    }
    const Image& source = image.reduced(level);
    auto* surface = static_cast<cairo_surface_t*>(source.cairoSurface());
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, r.minX(), r.minY(), r.width(), r.height());
    cairo_clip(cr);
    cairo_translate(cr, r.minX(), r.minY());
    cairo_scale(cr, r.width() / source.pixelWidth(), r.height() / source.pixelHeight());
    cairo_set_source_surface(cr, surface, 0, 0);
    // Edges repeat the border pixels under the filter instead of fading into
    // transparency; the clip above keeps the picture inside `r`.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

void Canvas::drawImage(const Image& image, const Rect& r, const Transform3D& t, double alpha) {
    if (r.isEmpty() || alpha <= 0) {
        return;
    }
    if (t.isAffine()) {
        save();
        concat(t.affine());
        drawImage(image, r, alpha);
        restore();
        return;
    }
    cairo_t* cr = ctx(cr_);
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    // Picture pixels -> rectangle points -> projected points -> device pixels.
    Matrix3 toRect{
        {{r.width() / image.pixelWidth(), 0, 0}, {0, r.height() / image.pixelHeight(), 0}, {r.minX(), r.minY(), 1}}};
    Matrix3 projection{{{t.m11, t.m12, t.m14}, {t.m21, t.m22, t.m24}, {t.m41, t.m42, t.m44}}};
    Matrix3 device{{{ctm.xx, ctm.yx, 0}, {ctm.xy, ctm.yy, 0}, {ctm.x0, ctm.y0, 1}}};
    Matrix3 forward = toRect * projection * device;
    Matrix3 backward;
    if (!forward.inverse(backward)) {
        return;  // seen edge-on: nothing to draw
    }
    // The device area to fill: the projected corners when all are in front
    // of the viewer, else everything the clip allows.
    double clipX0, clipY0, clipX1, clipY1;
    cairo_clip_extents(cr, &clipX0, &clipY0, &clipX1, &clipY1);
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (double cx : {clipX0, clipX1}) {
        for (double cy : {clipY0, clipY1}) {
            // All four corners: under a rotation two would not bound the area.
            double dx = cx, dy = cy;
            cairo_user_to_device(cr, &dx, &dy);
            x0 = std::min(x0, dx);
            x1 = std::max(x1, dx);
            y0 = std::min(y0, dy);
            y1 = std::max(y1, dy);
        }
    }
    // The projected corners, in order around the picture.
    Point quad[4];
    bool allInFront = true;
    {
        double corners[4][2] = {{0, 0},
                                {double(image.pixelWidth()), 0},
                                {double(image.pixelWidth()), double(image.pixelHeight())},
                                {0, double(image.pixelHeight())}};
        double bx0 = 1e300, by0 = 1e300, bx1 = -1e300, by1 = -1e300;
        for (auto& c : corners) {
            double X = c[0] * forward.m[0][0] + c[1] * forward.m[1][0] + forward.m[2][0];
            double Y = c[0] * forward.m[0][1] + c[1] * forward.m[1][1] + forward.m[2][1];
            double W = c[0] * forward.m[0][2] + c[1] * forward.m[1][2] + forward.m[2][2];
            if (W <= 1e-9) {
                allInFront = false;
                break;
            }
            quad[&c - corners] = Point{X / W, Y / W};
            bx0 = std::min(bx0, X / W);
            bx1 = std::max(bx1, X / W);
            by0 = std::min(by0, Y / W);
            by1 = std::max(by1, Y / W);
        }
        if (allInFront) {
            // A pixel more on each side for the smooth edges.
            x0 = std::max(x0, bx0 - 1);
            x1 = std::min(x1, bx1 + 1);
            y0 = std::max(y0, by0 - 1);
            y1 = std::min(y1, by1 + 1);
        }
    }
    // The target may be a group whose device space starts elsewhere, but the
    // whole canvas bounds every group.
    int px0 = std::max(0, static_cast<int>(std::floor(x0)));
    int py0 = std::max(0, static_cast<int>(std::floor(y0)));
    int px1 = std::min(pixelWidth_, static_cast<int>(std::ceil(x1)));
    int py1 = std::min(pixelHeight_, static_cast<int>(std::ceil(y1)));
    if (px1 <= px0 || py1 <= py0) {
        return;
    }
    int width = px1 - px0;
    int height = py1 - py0;
    // The projected pixels go into a buffer the thread keeps from one call to
    // the next: a turning picture is projected at every frame, and fresh
    // pages for each frame cost page faults and zeroing on top of the
    // projection. Every row is cleared before it is written.
    thread_local std::vector<std::uint32_t> tilePixels;
    if (tilePixels.size() < std::size_t(width) * height) tilePixels.resize(std::size_t(width) * height);
    cairo_surface_t* tile = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(tilePixels.data()),
                                                                CAIRO_FORMAT_ARGB32, width, height, width * 4);
    auto* out = tilePixels.data();
    const int outStride = width;
    const std::uint32_t* pixels = image.pixels();
    int iw = image.pixelWidth(), ih = image.pixelHeight();
    const auto& b = backward.m;
    // w of the projection at a picture point: a point with w <= 0 lies
    // behind the viewer and is not drawn.
    Matrix3 toRectProjection = toRect * projection;
    const auto& rp = toRectProjection.m;
    for (int y = 0; y < height; ++y) {
        double Y = py0 + y + 0.5;
        std::uint32_t* row = out + std::size_t(y) * outStride;
        std::memset(row, 0, std::size_t(width) * 4);
        // The part of the row the projected picture covers (a convex
        // quadrilateral when every corner is in front), widened by a pixel
        // for the smooth edges.
        int first = 0, last = width;
        if (allInFront) {
            double left = 1e300, right = -1e300;
            // The x extent of the quadrilateral's edges within the band of
            // rows around this one: the extremes of a convex shape in a band
            // lie on its edges.
            double bandTop = Y - 1.5, bandBottom = Y + 1.5;
            for (int e = 0; e < 4; ++e) {
                Point p = quad[e], q = quad[(e + 1) % 4];
                if (std::max(p.y, q.y) < bandTop || std::min(p.y, q.y) > bandBottom) {
                    continue;
                }
                double t0 = 0, t1 = 1;
                if (p.y != q.y) {
                    t0 = std::clamp((bandTop - p.y) / (q.y - p.y), 0.0, 1.0);
                    t1 = std::clamp((bandBottom - p.y) / (q.y - p.y), 0.0, 1.0);
                }
                double xa = p.x + t0 * (q.x - p.x), xb = p.x + t1 * (q.x - p.x);
                left = std::min({left, xa, xb});
                right = std::max({right, xa, xb});
            }
            if (left > right) {
                continue;
            }
            first = std::max(0, static_cast<int>(std::floor(left)) - 2 - px0);
            last = std::min(width, static_cast<int>(std::ceil(right)) + 2 - px0);
        }
        // The exact source point every `Span` pixels, straight lines in
        // between: within a short span the perspective's curvature is far
        // below a pixel, and the division per pixel is saved.
        constexpr int Span = 16;
        auto sourceAt = [&](int x, double& su, double& sv) {
            double X = px0 + x + 0.5;
            double u = X * b[0][0] + Y * b[1][0] + b[2][0];
            double v = X * b[0][1] + Y * b[1][1] + b[2][1];
            double w = X * b[0][2] + Y * b[1][2] + b[2][2];
            if (w == 0 || (!allInFront && (u / w) * rp[0][2] + (v / w) * rp[1][2] + rp[2][2] <= 0)) {
                return false;
            }
            su = std::clamp(u / w, -4.0, iw + 4.0);
            sv = std::clamp(v / w, -4.0, ih + 4.0);
            return true;
        };
        const std::int32_t lowLimit = -0x10000, highU = (iw + 1) * 0x10000, highV = (ih + 1) * 0x10000;
        for (int start = first; start < last; start += Span) {
            int end = std::min(start + Span, last);
            double su0, sv0, su1, sv1;
            bool startOK = sourceAt(start, su0, sv0);
            bool endOK = sourceAt(end, su1, sv1);
            if (!startOK || !endOK) {
                // Near the horizon: exact points, one by one.
                for (int x = start; x < end; ++x) {
                    double su, sv;
                    if (sourceAt(x, su, sv) && su > -1 && sv > -1 && su < iw + 1 && sv < ih + 1) {
                        row[x] = sample(pixels, iw, ih, toFixed(su), toFixed(sv));
                    }
                }
                continue;
            }
            std::int32_t u = toFixed(su0), v = toFixed(sv0);
            std::int32_t du = (toFixed(su1) - u) / (end - start), dv = (toFixed(sv1) - v) / (end - start);
            // Both ends (and so every point between) with all four taps
            // inside the picture: no checks per pixel.
            auto inside = [&](std::int32_t pu, std::int32_t pv) {
                return pu >= 0x8000 && pv >= 0x8000 && pu < (iw - 1) * 0x10000 + 0x8000 &&
                       pv < (ih - 1) * 0x10000 + 0x8000;
            };
            if (inside(u, v) && inside(u + du * (end - start - 1), v + dv * (end - start - 1))) {
                for (int x = start; x < end; ++x, u += du, v += dv) {
                    row[x] = sampleInside(pixels, iw, u, v);
                }
                continue;
            }
            for (int x = start; x < end; ++x, u += du, v += dv) {
                if (u > lowLimit && v > lowLimit && u < highU && v < highV) {
                    row[x] = sample(pixels, iw, ih, u, v);
                }
            }
        }
    }
    cairo_surface_mark_dirty(tile);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, tile, px0, py0);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
    cairo_surface_destroy(tile);
}

void Canvas::beginTransparencyGroup() {
    cairo_push_group(ctx(cr_));
    groups_.push_back(Group{});
}

void Canvas::endTransparencyGroup(double alpha) {
    CORE_ASSERT(!groups_.empty() && !groups_.back().shadowed, "endTransparencyGroup without its begin");
    groups_.pop_back();
    cairo_t* cr = ctx(cr_);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, std::clamp(alpha, 0.0, 1.0));
}

void Canvas::beginShadowGroup(const Shadow& shadow) {
    cairo_push_group(ctx(cr_));
    groups_.push_back(Group{true, shadow, true});
}

void Canvas::endShadowGroup() {
    CORE_ASSERT(!groups_.empty() && groups_.back().shadowed, "endShadowGroup without its begin");
    Group group = groups_.back();
    groups_.pop_back();
    cairo_t* cr = ctx(cr_);
    cairo_pattern_t* content = cairo_pop_group(cr);
    double opacity = std::clamp(group.shadow.opacity, 0.0, 1.0) * group.shadow.color.alpha;
    cairo_surface_t* surface = nullptr;
    if (opacity > 0 && cairo_pattern_get_surface(content, &surface) == CAIRO_STATUS_SUCCESS &&
        cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE) {
        cairo_surface_flush(surface);
        int w = cairo_image_surface_get_width(surface);
        int h = cairo_image_surface_get_height(surface);
        int stride = cairo_image_surface_get_stride(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        // The group's pixel (0, 0) sits at this point of the device space.
        double originX = 0, originY = 0;
        cairo_surface_get_device_offset(surface, &originX, &originY);
        originX = -originX;
        originY = -originY;
        // The shadow's radius and offset are in the current coordinates.
        cairo_matrix_t ctm;
        cairo_get_matrix(cr, &ctm);
        double unit = std::sqrt(std::fabs(ctm.xx * ctm.yy - ctm.xy * ctm.yx));
        double sigma = std::max(0.0, group.shadow.radius) * unit / 2;
        double dx = group.shadow.offset.width, dy = group.shadow.offset.height;
        cairo_user_to_device_distance(cr, &dx, &dy);
        int pad = static_cast<int>(std::ceil(sigma * 3)) + 1;
        int mw = w + 2 * pad, mh = h + 2 * pad;
        cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, mw, mh);
        unsigned char* maskData = cairo_image_surface_get_data(mask);
        int maskStride = cairo_image_surface_get_stride(mask);
        std::memset(maskData, 0, std::size_t(maskStride) * mh);
        for (int y = 0; y < h; ++y) {
            const auto* src = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
            unsigned char* dst = maskData + std::size_t(y + pad) * maskStride + pad;
            for (int x = 0; x < w; ++x) {
                dst[x] = static_cast<unsigned char>(src[x] >> 24);
            }
        }
        if (sigma > 0) {
            blur::blurA8(maskData, mw, mh, maskStride, sigma);
        }
        cairo_surface_mark_dirty(mask);
        cairo_save(cr);
        cairo_identity_matrix(cr);
        Color c = group.shadow.color;
        cairo_set_source_rgba(cr, c.red, c.green, c.blue, opacity);
        cairo_mask_surface(cr, mask, originX - pad + dx, originY - pad + dy);
        cairo_restore(cr);
        cairo_surface_destroy(mask);
    }
    if (group.drawContent) {
        cairo_set_source(cr, content);
        cairo_paint(cr);
    }
    cairo_pattern_destroy(content);
}

void Canvas::drawShadow(const Path& shape, const Shadow& shadow) {
    cairo_push_group(ctx(cr_));
    groups_.push_back(Group{true, shadow, false});
    fillPath(shape, Color::black());
    endShadowGroup();
}

void Canvas::drawText(std::string_view text, const Rect& r, const Font& font, Color color, TextAlignment alignment,
                      LineBreakMode mode, int numberOfLines) {
    if (text.empty() || r.isEmpty() || color.alpha <= 0) {
        return;
    }
    std::optional<std::string> shown = shownText(font, text, r.width(), mode, numberOfLines);
    if (shown) {
        text = *shown;
    }
    cairo_t* cr = ctx(cr_);
    TextEngine& engine = TextEngine::shared();
    std::lock_guard lock(engine.mutex());
    // The drawing context is not given the canvas's transform: without
    // hinting the layout does not depend on it, Cairo renders the glyphs
    // under the transform anyway, and updating the context would make every
    // kept layout lay itself out again.
    const TextEngine::DrawnText& drawn = engine.drawnText(text, font, r.width(), mode, numberOfLines, alignment);
    // Ink may reach beyond the lines' logical box (the accent of a capital
    // in a face with a short ascent: "É"): the clip lets it show above the
    // first line and below the last. The caller's own clip (a label's
    // bounds) still holds.
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(drawn.layout, &ink, &logical);
    double above = std::max(0, logical.y - ink.y);
    double below = std::max(0, (ink.y + ink.height) - (logical.y + logical.height));
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, r.minX(), r.minY() - above, r.width(), r.height() + above + below);
    cairo_clip(cr);
    if (drawn.clipHeight > 0) {
        cairo_rectangle(cr, r.minX(), r.minY() - above, r.width(), drawn.clipHeight + above);
        cairo_clip(cr);
    }
    setColor(cr, color);
    cairo_move_to(cr, r.minX() + drawn.xOffset, r.minY());
    pango_cairo_show_layout(cr, drawn.layout);
    cairo_restore(cr);
}

ImagePtr Canvas::snapshot() const {
    auto* surface = static_cast<cairo_surface_t*>(surface_);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    std::vector<std::uint32_t> pixels;
    if (stride == pixelWidth_ * 4) {
        // Rows packed as an image keeps them: one copy, no zeroing first.
        const auto* first = reinterpret_cast<const std::uint32_t*>(data);
        pixels.assign(first, first + std::size_t(pixelWidth_) * pixelHeight_);
    } else {
        pixels.resize(std::size_t(pixelWidth_) * pixelHeight_);
        for (int y = 0; y < pixelHeight_; ++y) {
            std::memcpy(&pixels[std::size_t(y) * pixelWidth_], data + std::size_t(y) * stride,
                        std::size_t(pixelWidth_) * 4);
        }
    }
    return Image::fromPixels(pixelWidth_, pixelHeight_, scale_, std::move(pixels));
}

ImagePtr Canvas::takeImage() {
    ImagePtr image;
    if (storage_.empty()) {
        image = snapshot();
    } else {
        cairo_surface_flush(static_cast<cairo_surface_t*>(surface_));
    }
    cairo_destroy(ctx(cr_));
    cairo_surface_destroy(static_cast<cairo_surface_t*>(surface_));
    if (!storage_.empty()) image = Image::fromPixels(pixelWidth_, pixelHeight_, scale_, std::move(storage_));
    storage_ = {};
    // An empty surface: whatever is drawn afterwards goes nowhere.
    auto* empty = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 0, 0);
    surface_ = empty;
    cr_ = cairo_create(empty);
    pixelWidth_ = 0;
    pixelHeight_ = 0;
    size_ = {0, 0};
    return image;
}

core::ErrorPtr Canvas::writePNG(const std::string& path) const { return snapshot()->writePNG(path); }

Color Canvas::pixelColor(int x, int y) const {
    if (x < 0 || y < 0 || x >= pixelWidth_ || y >= pixelHeight_) {
        return Color::clear();
    }
    auto* surface = static_cast<cairo_surface_t*>(surface_);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    return colorOfPixel(reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride)[x]);
}

}  // namespace gfx
