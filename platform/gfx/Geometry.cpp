/*
 * Implements the geometry value types. Rect helpers go through minX/maxX/minY/maxY, so a negative
 * size reads as the same area flipped. The 2D and 3D transforms multiply row vectors on the left,
 * so `first.concat(second)` is the matrix product first * second, and the builders put their new
 * step first. Transform3D does its products and its inverse on plain 4x4 arrays copied from and
 * back into its sixteen members.
 */
#include "platform/gfx/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace gfx {

namespace {

std::string formatNumber(double v) {
    // Integral values print without a fraction, others with up to 6 digits.
    char buffer[32];
    // "%g" keeps six significant digits, so 0.1 prints as "0.1" and 1234567 as "1.23457e+06".
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

}  // namespace

std::string Point::description() const { return "{" + formatNumber(x) + ", " + formatNumber(y) + "}"; }

std::string Size::description() const { return "{" + formatNumber(width) + ", " + formatNumber(height) + "}"; }

std::string Rect::description() const { return "{" + origin.description() + ", " + size.description() + "}"; }

Rect Rect::standardized() const {
    // Each negative axis moves its origin by the size and flips the sign: {10, 10, -4, 5} becomes
    // {6, 10, 4, 5}.
    Rect r = *this;
    if (r.size.width < 0) {
        r.origin.x += r.size.width;
        r.size.width = -r.size.width;
    }
    if (r.size.height < 0) {
        r.origin.y += r.size.height;
        r.size.height = -r.size.height;
    }
    return r;
}

double Rect::minX() const { return std::min(origin.x, origin.x + size.width); }
double Rect::maxX() const { return std::max(origin.x, origin.x + size.width); }
double Rect::midX() const { return origin.x + size.width / 2; }
double Rect::minY() const { return std::min(origin.y, origin.y + size.height); }
double Rect::maxY() const { return std::max(origin.y, origin.y + size.height); }
double Rect::midY() const { return origin.y + size.height / 2; }
double Rect::width() const { return std::fabs(size.width); }
double Rect::height() const { return std::fabs(size.height); }

bool Rect::contains(Point p) const {
    // Half-open ranges: for {0, 0, 10, 10}, (0, 0) is inside and (10, 5) is not, so adjacent
    // rectangles never share a point.
    return !isEmpty() && p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
}

bool Rect::contains(const Rect& r) const {
    if (isEmpty() || r.isEmpty()) {
        return false;
    }
    // Edges may touch: a rectangle contains itself.
    return r.minX() >= minX() && r.maxX() <= maxX() && r.minY() >= minY() && r.maxY() <= maxY();
}

bool Rect::intersects(const Rect& r) const { return !intersection(r).isEmpty(); }

// Moves the origin only; a negative size is kept as given.
Rect Rect::offset(double dx, double dy) const { return {origin.x + dx, origin.y + dy, size.width, size.height}; }

Rect Rect::inset(double dx, double dy) const {
    Rect s = standardized();
    // The size is not clamped: insetting {0, 0, 10, 10} by 6 gives width -2, which later helpers
    // read as a flipped rectangle.
    return {s.origin.x + dx, s.origin.y + dy, s.size.width - 2 * dx, s.size.height - 2 * dy};
}

Rect Rect::inset(const EdgeInsets& e) const {
    Rect s = standardized();
    return {s.origin.x + e.left, s.origin.y + e.top, s.size.width - e.left - e.right, s.size.height - e.top - e.bottom};
}

Rect Rect::intersection(const Rect& r) const {
    double x0 = std::max(minX(), r.minX());
    double y0 = std::max(minY(), r.minY());
    double x1 = std::min(maxX(), r.maxX());
    double y1 = std::min(maxY(), r.maxY());
    // Touching edges (x1 == x0) count as no overlap, to match the half-open rule of contains.
    if (isEmpty() || r.isEmpty() || x1 <= x0 || y1 <= y0) {
        return Rect{};
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Rect::unionWith(const Rect& r) const {
    if (r.isEmpty()) {
        // The empty side is ignored even when its origin lies far away.
        return standardized();
    }
    if (isEmpty()) {
        return r.standardized();
    }
    double x0 = std::min(minX(), r.minX());
    double y0 = std::min(minY(), r.minY());
    return {x0, y0, std::max(maxX(), r.maxX()) - x0, std::max(maxY(), r.maxY()) - y0};
}

Rect Rect::integral() const {
    if (isEmpty()) {
        return standardized();
    }
    double x0 = std::floor(minX());
    double y0 = std::floor(minY());
    // Floors the minimum edges and ceils the maximum ones: {0.5, 0.5, 2, 2} becomes {0, 0, 3, 3}.
    return {x0, y0, std::ceil(maxX()) - x0, std::ceil(maxY()) - y0};
}

// MARK: AffineTransform

AffineTransform AffineTransform::translation(double dx, double dy) { return {1, 0, 0, 1, dx, dy}; }

AffineTransform AffineTransform::scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }

AffineTransform AffineTransform::rotation(double angle) {
    double c = std::cos(angle);
    double s = std::sin(angle);
    return {c, s, -s, c, 0, 0};
}

AffineTransform AffineTransform::concat(const AffineTransform& t) const {
    // The row-vector product this * t: translation(10, 0).concat(scaling(2, 2)) maps (0, 0) to
    // (20, 0), translating first.
    return {a * t.a + b * t.c, a * t.b + b * t.d,          c * t.a + d * t.c,
            c * t.b + d * t.d, tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
}

// The new step comes first, so t.translated(10, 0) moves by 10 and then applies t.
AffineTransform AffineTransform::translated(double dx, double dy) const { return translation(dx, dy).concat(*this); }

AffineTransform AffineTransform::scaled(double sx, double sy) const { return scaling(sx, sy).concat(*this); }

AffineTransform AffineTransform::rotated(double angle) const { return rotation(angle).concat(*this); }

std::optional<AffineTransform> AffineTransform::inverted() const {
    double det = a * d - b * c;
    // A non-finite determinant, from infinite or NaN entries, is refused like a zero one.
    if (det == 0 || !std::isfinite(det)) {
        return std::nullopt;
    }
    double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    // The inverse of the 2x2 part, then the translation carried back through it: scaling(2, 4)
    // inverts to scaling(0.5, 0.25).
    return AffineTransform{ia, ib, ic, id, -(tx * ia + ty * ic), -(tx * ib + ty * id)};
}

Point AffineTransform::apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }

// The translation is left out and signs may flip: a 90-degree rotation turns {10, 20} into {-20,
// 10}.
Size AffineTransform::apply(Size s) const { return {a * s.width + c * s.height, b * s.width + d * s.height}; }

// Rotating {0, 0, 10, 20} by pi/2 maps its corners to (0, 0), (0, 10), (-20, 0) and (-20, 10),
// giving the box {-20, 0, 20, 10}.
Rect AffineTransform::apply(const Rect& r) const {
    Rect s = r.standardized();
    Point corners[4] = {apply(Point{s.minX(), s.minY()}), apply(Point{s.maxX(), s.minY()}),
                        apply(Point{s.minX(), s.maxY()}), apply(Point{s.maxX(), s.maxY()})};
    double x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (const Point& p : corners) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// MARK: Transform3D

namespace {

using Matrix = double[4][4];

// Reads the sixteen members in declaration order as a row-major matrix, m11 to m14 being the first
// row.
void toArray(const Transform3D& t, Matrix m) {
    const double* src = &t.m11;
    for (int i = 0; i < 16; ++i) {
        m[i / 4][i % 4] = src[i];
    }
}

Transform3D fromArray(const Matrix m) {
    Transform3D t;
    double* dst = &t.m11;
    for (int i = 0; i < 16; ++i) {
        dst[i] = m[i / 4][i % 4];
    }
    return t;
}

}  // namespace

Transform3D Transform3D::translation(double tx, double ty, double tz) {
    Transform3D t;
    t.m41 = tx;
    t.m42 = ty;
    t.m43 = tz;
    return t;
}

Transform3D Transform3D::scaling(double sx, double sy, double sz) {
    Transform3D t;
    t.m11 = sx;
    t.m22 = sy;
    t.m33 = sz;
    return t;
}

Transform3D Transform3D::rotation(double angle, double x, double y, double z) {
    // The axis is normalised, so (0, 0, 5) rotates like (0, 0, 1).
    double length = std::sqrt(x * x + y * y + z * z);
    if (length == 0) {
        return {};
    }
    x /= length;
    y /= length;
    z /= length;
    double c = std::cos(angle);
    double s = std::sin(angle);
    double k = 1 - c;
    // The rotation matrix for row vectors (the transpose of the column-vector
    // form), so that rotating about z by a positive angle maps x towards y.
    Transform3D t;
    // About z by pi/2, m12 is 1 and m21 is -1, so the row (1, 0, 0) maps to (0, 1, 0).
    t.m11 = x * x * k + c;
    t.m12 = x * y * k + z * s;
    t.m13 = x * z * k - y * s;
    t.m21 = y * x * k - z * s;
    t.m22 = y * y * k + c;
    t.m23 = y * z * k + x * s;
    t.m31 = z * x * k + y * s;
    t.m32 = z * y * k - x * s;
    t.m33 = z * z * k + c;
    return t;
}

Transform3D Transform3D::fromAffine(const AffineTransform& a) {
    Transform3D t;
    // The 2D matrix fills the x/y block and the translation the fourth row; z and w keep the
    // identity.
    t.m11 = a.a;
    t.m12 = a.b;
    t.m21 = a.c;
    t.m22 = a.d;
    t.m41 = a.tx;
    t.m42 = a.ty;
    return t;
}

Transform3D Transform3D::concat(const Transform3D& then) const {
    Matrix x, y, r;
    toArray(*this, x);
    toArray(then, y);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) {
                // The row-vector product this * then, so this transform applies first.
                sum += x[i][k] * y[k][j];
            }
            r[i][j] = sum;
        }
    }
    return fromArray(r);
}

Transform3D Transform3D::translated(double tx, double ty, double tz) const {
    // Prepended, as the 2D builders are.
    return translation(tx, ty, tz).concat(*this);
}

Transform3D Transform3D::scaled(double sx, double sy, double sz) const { return scaling(sx, sy, sz).concat(*this); }

Transform3D Transform3D::rotated(double angle, double x, double y, double z) const {
    return rotation(angle, x, y, z).concat(*this);
}

std::optional<Transform3D> Transform3D::inverted() const {
    // Gauss-Jordan elimination with partial pivoting.
    Matrix m, inv;
    toArray(*this, m);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            inv[i][j] = i == j ? 1 : 0;
        }
    }
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int row = col + 1; row < 4; ++row) {
            // Picks the largest entry left in the column as the pivot, which keeps the elimination
            // stable.
            if (std::fabs(m[row][col]) > std::fabs(m[pivot][col])) {
                pivot = row;
            }
        }
        // Below this absolute threshold the matrix counts as singular, so a scale as small as
        // 1e-13 also gives nullopt.
        if (std::fabs(m[pivot][col]) < 1e-12) {
            return std::nullopt;
        }
        // The same row operations applied to the identity turn it into the inverse as m becomes
        // the identity.
        for (int j = 0; j < 4; ++j) {
            std::swap(m[col][j], m[pivot][j]);
            std::swap(inv[col][j], inv[pivot][j]);
        }
        double p = m[col][col];
        for (int j = 0; j < 4; ++j) {
            m[col][j] /= p;
            inv[col][j] /= p;
        }
        for (int row = 0; row < 4; ++row) {
            if (row != col) {
                // Clears this column from every other row, above and below, so no back
                // substitution is needed.
                double f = m[row][col];
                for (int j = 0; j < 4; ++j) {
                    m[row][j] -= f * m[col][j];
                    inv[row][j] -= f * inv[col][j];
                }
            }
        }
    }
    return fromArray(inv);
}

bool Transform3D::isAffine() const {
    // Checks the z column and row, the perspective column and m43 and m44; any other value mixes
    // depth or adds perspective into x and y.
    return m13 == 0 && m14 == 0 && m23 == 0 && m24 == 0 && m31 == 0 && m32 == 0 && m33 == 1 && m34 == 0 && m43 == 0 &&
           m44 == 1;
}

// Keeps only the x/y entries and the translation; z and perspective are dropped even when isAffine
// is false.
AffineTransform Transform3D::affine() const { return {m11, m12, m21, m22, m41, m42}; }

Point Transform3D::apply(Point p, double* w) const {
    // With z = 0 as input, the third row (m31 to m34) plays no part.
    double x = p.x * m11 + p.y * m21 + m41;
    double y = p.x * m12 + p.y * m22 + m42;
    double pw = p.x * m14 + p.y * m24 + m44;
    if (w) {
        *w = pw;
    }
    // With w = 0 the undivided coordinates are returned.
    if (pw == 0) {
        return {x, y};
    }
    return {x / pw, y / pw};
}

}  // namespace gfx
