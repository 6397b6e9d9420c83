/*
 * Builds shapes as a flat list of elements, each an operation with up to three points, and that
 * list is the path's only state. The shape helpers standardize their rectangle and then go through
 * moveTo, lineTo, curveTo and close, so a rectangle given with negative width or height gives the
 * same outline. Curved parts are cubics whose control points sit Kappa of a radius from the arc's
 * ends. bounds and transformed read and copy the list.
 */
#include "platform/gfx/Path.h"

#include <algorithm>

namespace gfx {

namespace {

// The distance of a cubic curve's control points from the corner that makes
// a quarter circle (4/3 * (sqrt(2) - 1)).
constexpr double Kappa = 0.5522847498307936;

}  // namespace

Path Path::rect(const Rect& r) {
    Path p;
    p.addRect(r);
    return p;
}

Path Path::roundedRect(const Rect& r, double radius) {
    Path p;
    p.addRoundedRect(r, radius);
    return p;
}

Path Path::ellipse(const Rect& r) {
    Path p;
    p.addEllipse(r);
    return p;
}

void Path::moveTo(Point p) { elements_.push_back({Op::Move, {p, {}, {}}}); }

void Path::lineTo(Point p) { elements_.push_back({Op::Line, {p, {}, {}}}); }

void Path::curveTo(Point control1, Point control2, Point end) {
    elements_.push_back({Op::Curve, {control1, control2, end}});
}

void Path::close() { elements_.push_back({Op::Close, {}}); }

void Path::addRect(const Rect& r) {
    Rect s = r.standardized();
    moveTo({s.minX(), s.minY()});
    lineTo({s.maxX(), s.minY()});
    lineTo({s.maxX(), s.maxY()});
    lineTo({s.minX(), s.maxY()});
    close();
}

void Path::addRoundedRect(const Rect& r, double radius) {
    Rect s = r.standardized();
    // Example: a 40 x 20 rectangle with radius 15 gets 10, so its left and right ends become full
    // half circles.
    double rad = std::clamp(radius, 0.0, std::min(s.width(), s.height()) / 2);
    // A zero or negative radius, or a rectangle with no width or height, gives a plain rectangle.
    if (rad <= 0) {
        addRect(s);
        return;
    }
    // For a radius of 10, k is about 4.48: each control point lies 5.52 from its arc's end toward
    // the corner.
    double k = rad * (1 - Kappa);
    double x0 = s.minX(), y0 = s.minY(), x1 = s.maxX(), y1 = s.maxY();
    moveTo({x0 + rad, y0});
    lineTo({x1 - rad, y0});
    curveTo({x1 - k, y0}, {x1, y0 + k}, {x1, y0 + rad});
    lineTo({x1, y1 - rad});
    curveTo({x1, y1 - k}, {x1 - k, y1}, {x1 - rad, y1});
    lineTo({x0 + rad, y1});
    curveTo({x0 + k, y1}, {x0, y1 - k}, {x0, y1 - rad});
    lineTo({x0, y0 + rad});
    curveTo({x0, y0 + k}, {x0 + k, y0}, {x0 + rad, y0});
    close();
}

void Path::addEllipse(const Rect& r) {
    Rect s = r.standardized();
    double rx = s.width() / 2, ry = s.height() / 2;
    double cx = s.midX(), cy = s.midY();
    double kx = rx * Kappa, ky = ry * Kappa;
    // Starts at the point of greatest x and draws four quarter arcs, each ending on the next axis
    // point; for a 20 x 10 rectangle kx is about 5.52 and ky about 2.76.
    moveTo({cx + rx, cy});
    curveTo({cx + rx, cy + ky}, {cx + kx, cy + ry}, {cx, cy + ry});
    curveTo({cx - kx, cy + ry}, {cx - rx, cy + ky}, {cx - rx, cy});
    curveTo({cx - rx, cy - ky}, {cx - kx, cy - ry}, {cx, cy - ry});
    curveTo({cx + kx, cy - ry}, {cx + rx, cy - ky}, {cx + rx, cy});
    close();
}

Rect Path::bounds() const {
    bool any = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const Element& e : elements_) {
        int count = e.op == Op::Curve ? 3 : (e.op == Op::Close ? 0 : 1);
        for (int i = 0; i < count; ++i) {
            const Point& p = e.points[i];
            // The first point seeds the box, so the origin counts only if the path reaches it; an
            // empty path gives a zero rectangle at the origin.
            if (!any) {
                x0 = x1 = p.x;
                y0 = y1 = p.y;
                any = true;
            }
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Path Path::transformed(const AffineTransform& t) const {
    Path out = *this;
    for (Element& e : out.elements_) {
        for (Point& p : e.points) {
            p = t.apply(p);
        }
    }
    return out;
}

}  // namespace gfx
