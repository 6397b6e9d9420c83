#pragma once
// Geometry in points: Point, Size, Rect, EdgeInsets, the 2D AffineTransform
// and the 4x4 Transform3D. Plain values with the usual helpers.
//
// Transforms use row vectors: a point (x, y) maps to
//   x' = a*x + c*y + tx,  y' = b*x + d*y + ty
// and `first.concat(second)` applies `first`, then `second`. The builders
// that take an existing transform (`translated`, `scaled`, `rotated`) put the
// new step before it, so `t.translated(10, 0)` moves points by 10 in t's own
// coordinates and then applies t. Angles are in radians; with y pointing down,
// a positive angle turns clockwise on screen.
//
//   gfx::Rect frame{10, 20, 100, 44};
//   gfx::Rect content = frame.inset(gfx::EdgeInsets{4, 8, 4, 8});  // {18, 24, 84, 36}

#include <optional>
#include <string>

namespace gfx {

struct Point {
    double x = 0;
    double y = 0;

    constexpr Point() = default;
    constexpr Point(double px, double py) : x(px), y(py) {}
    bool operator==(const Point&) const = default;
    Point operator+(const Point& o) const { return {x + o.x, y + o.y}; }
    Point operator-(const Point& o) const { return {x - o.x, y - o.y}; }
    std::string description() const;  // "{x, y}"
};

struct Size {
    double width = 0;
    double height = 0;

    constexpr Size() = default;
    constexpr Size(double w, double h) : width(w), height(h) {}
    bool operator==(const Size&) const = default;
    bool isEmpty() const { return width <= 0 || height <= 0; }
    std::string description() const;  // "{w, h}"
};

// Distances inward from each edge of a rectangle (negative values grow it).
struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;

    constexpr EdgeInsets() = default;
    constexpr EdgeInsets(double t, double l, double b, double r) : top(t), left(l), bottom(b), right(r) {}
    bool operator==(const EdgeInsets&) const = default;
};

// A rectangle. Its size may be negative as given; every helper works on the
// standardised rectangle (positive width and height), as minX/maxX do.
struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(Point o, Size s) : origin(o), size(s) {}
    constexpr Rect(double x, double y, double w, double h) : origin(x, y), size(w, h) {}
    bool operator==(const Rect&) const = default;

    // A rectangle with a positive width and height covering the same area.
    Rect standardized() const;
    double minX() const;
    double midX() const;
    double maxX() const;
    double minY() const;
    double midY() const;
    double maxY() const;
    double width() const;   // absolute
    double height() const;  // absolute
    Point center() const { return {midX(), midY()}; }

    // No area (a zero or negative-free width or height counts as empty).
    bool isEmpty() const { return size.width == 0 || size.height == 0; }
    // Points on the minimum edges are inside, on the maximum edges outside.
    bool contains(Point p) const;
    // Whether `r` lies wholly inside (an empty `r` is never contained).
    bool contains(const Rect& r) const;
    bool intersects(const Rect& r) const;

    Rect offset(double dx, double dy) const;
    // Shrinks by dx on the left and right and by dy on the top and bottom.
    Rect inset(double dx, double dy) const;
    Rect inset(const EdgeInsets& insets) const;
    // The common part; an empty Rect{} when the two do not overlap.
    Rect intersection(const Rect& r) const;
    // The smallest rectangle containing both; an empty rectangle adds nothing.
    Rect unionWith(const Rect& r) const;
    // The smallest rectangle with integral edges containing this one.
    Rect integral() const;

    std::string description() const;  // "{{x, y}, {w, h}}"
};

struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    constexpr AffineTransform() = default;
    constexpr AffineTransform(double pa, double pb, double pc, double pd, double ptx, double pty)
        : a(pa), b(pb), c(pc), d(pd), tx(ptx), ty(pty) {}
    bool operator==(const AffineTransform&) const = default;

    static constexpr AffineTransform identity() { return {}; }
    static AffineTransform translation(double dx, double dy);
    static AffineTransform scaling(double sx, double sy);
    static AffineTransform rotation(double angle);

    bool isIdentity() const { return *this == AffineTransform{}; }
    // This transform, then `then`.
    AffineTransform concat(const AffineTransform& then) const;
    // A step put before this transform (see the file comment).
    AffineTransform translated(double dx, double dy) const;
    AffineTransform scaled(double sx, double sy) const;
    AffineTransform rotated(double angle) const;
    // The inverse; nullopt when the transform is singular (determinant 0).
    std::optional<AffineTransform> inverted() const;

    Point apply(Point p) const;
    // Applies to a size as a vector (no translation).
    Size apply(Size s) const;
    // The bounding box of the transformed rectangle's four corners.
    Rect apply(const Rect& r) const;
};

// A 4x4 matrix for row vectors [x y z 1] * M, then division by w. Setting
// m34 to -1/distance before a rotation about the y axis gives perspective:
// the far edge of a turned picture draws smaller.
struct Transform3D {
    double m11 = 1, m12 = 0, m13 = 0, m14 = 0;
    double m21 = 0, m22 = 1, m23 = 0, m24 = 0;
    double m31 = 0, m32 = 0, m33 = 1, m34 = 0;
    double m41 = 0, m42 = 0, m43 = 0, m44 = 1;

    bool operator==(const Transform3D&) const = default;

    static Transform3D identity() { return {}; }
    static Transform3D translation(double tx, double ty, double tz);
    static Transform3D scaling(double sx, double sy, double sz);
    // Rotation by `angle` about the axis (x, y, z); a zero axis gives identity.
    static Transform3D rotation(double angle, double x, double y, double z);
    static Transform3D fromAffine(const AffineTransform& t);

    bool isIdentity() const { return *this == Transform3D{}; }
    Transform3D concat(const Transform3D& then) const;
    Transform3D translated(double tx, double ty, double tz) const;
    Transform3D scaled(double sx, double sy, double sz) const;
    Transform3D rotated(double angle, double x, double y, double z) const;
    std::optional<Transform3D> inverted() const;

    // No perspective and no depth mixing: the matrix acts on x and y as an
    // AffineTransform does (z is kept apart).
    bool isAffine() const;
    // The part acting on x and y (m11, m12, m21, m22, m41, m42).
    AffineTransform affine() const;

    // Maps (x, y, 0) and divides by w. `w` receives the homogeneous weight
    // when given: a point behind the viewer has w <= 0.
    Point apply(Point p, double* w = nullptr) const;
};

}  // namespace gfx
