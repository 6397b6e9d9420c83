#pragma once
// gfx::Path: a shape made of lines and cubic curves, in points. Filled with
// the non-zero winding rule.
//
//   gfx::Path badge = gfx::Path::roundedRect({0, 0, 40, 20}, 10);

#include <vector>

#include "platform/gfx/Geometry.h"

namespace gfx {

class Path {
public:
    enum class Op { Move, Line, Curve, Close };
    struct Element {
        Op op;
        Point points[3];  // Move/Line: [0]; Curve: control 1, control 2, end
    };

    static Path rect(const Rect& r);
    // Corners of `radius`, clamped to half the shorter side.
    static Path roundedRect(const Rect& r, double radius);
    static Path ellipse(const Rect& r);

    void moveTo(Point p);
    void lineTo(Point p);
    void curveTo(Point control1, Point control2, Point end);
    void close();
    void addRect(const Rect& r);
    void addRoundedRect(const Rect& r, double radius);
    void addEllipse(const Rect& r);

    bool isEmpty() const { return elements_.empty(); }
    const std::vector<Element>& elements() const { return elements_; }
    // The bounding box of the points, control points included.
    Rect bounds() const;
    // The same path with every point mapped by `t`.
    Path transformed(const AffineTransform& t) const;

private:
    std::vector<Element> elements_;
};

}  // namespace gfx
