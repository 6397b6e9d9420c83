/*
 * Reads and writes the text forms of geometry, colours and fonts, and keeps the names of images
 * loaded by name. Every geometry reader goes through parseNumbers and then requires an exact count
 * of numbers, and describe writes the braced form that those readers take back. Image names live
 * in one table guarded by a mutex, keyed by address with a weak reference beside each name.
 * imageNamed and setNameOfImage fill the table, and nameOfImage and ImageObject's description read
 * it.
 */
#include "platform/ui/core/ValueConversions.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/core/files/Bundle.h"
#include "platform/core/diagnostics/Log.h"
#include "platform/ui/core/Screen.h"

namespace ui {

namespace {

// Whole numbers print without a fraction ("320", not "320.000000"). Other numbers use %g, which
// keeps six significant digits, so 0.1234567 prints as "0.123457" and reads back slightly changed;
// whole numbers of 1e15 or more also fall to %g, as in "1e+20".
std::string number(double v) {
    char buffer[32];
    if (std::floor(v) == v && std::fabs(v) < 1e15) {
        std::snprintf(buffer, sizeof buffer, "%.0f", v);
    } else {
        std::snprintf(buffer, sizeof buffer, "%g", v);
    }
    return buffer;
}

std::string trimmed(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    return std::string(text.substr(b, e - b));
}

// "1 2 3" read as a point gives nullopt rather than dropping the extra number.
std::optional<std::vector<double>> numbersOfCount(std::string_view text, std::size_t count) {
    auto numbers = parseNumbers(text);
    if (!numbers || numbers->size() != count) return std::nullopt;
    return numbers;
}

// Names of images loaded through imageNamed, held by the image's address
// beside a weak reference, so that a freed image's address is not mistaken
// for a new one's.
struct ImageNames {
    std::mutex mutex;
    std::map<const gfx::Image*, std::pair<std::weak_ptr<const gfx::Image>, std::string>> names;
};

ImageNames& imageNames() {
    // Allocated once and never deleted, so it stays usable even from code run during static
    // destruction.
    static ImageNames* names = new ImageNames;
    return *names;
}

}  // namespace

// The text is copied so that strtod reads a terminated string. Separators are skipped one
// character at a time, and any other character must start a number, so "1 x" gives nullopt while
// "" gives an empty list. "1-2" reads as 1 and -2.
std::optional<std::vector<double>> parseNumbers(std::string_view text) {
    std::vector<double> out;
    std::string s(text);
    const char* p = s.c_str();
    while (*p) {
        char c = *p;
        if (std::isspace(static_cast<unsigned char>(c)) || c == ',' || c == '{' || c == '}' || c == '[' || c == ']' ||
            c == '(' || c == ')') {
            ++p;
            continue;
        }
        char* end = nullptr;
        double v = std::strtod(p, &end);
        // strtod accepts "inf" and "nan", which isfinite turns away, along with text that starts
        // no number at all.
        if (end == p || !std::isfinite(v)) return std::nullopt;
        out.push_back(v);
        p = end;
    }
    return out;
}

std::optional<gfx::Point> parsePoint(std::string_view text) {
    auto n = numbersOfCount(text, 2);
    if (!n) return std::nullopt;
    return gfx::Point{(*n)[0], (*n)[1]};
}

std::optional<gfx::Size> parseSize(std::string_view text) {
    auto n = numbersOfCount(text, 2);
    if (!n) return std::nullopt;
    return gfx::Size{(*n)[0], (*n)[1]};
}

std::optional<gfx::Rect> parseRect(std::string_view text) {
    auto n = numbersOfCount(text, 4);
    if (!n) return std::nullopt;
    return gfx::Rect{(*n)[0], (*n)[1], (*n)[2], (*n)[3]};
}

std::optional<gfx::EdgeInsets> parseEdgeInsets(std::string_view text) {
    auto n = numbersOfCount(text, 4);
    if (!n) return std::nullopt;
    return gfx::EdgeInsets{(*n)[0], (*n)[1], (*n)[2], (*n)[3]};
}

std::optional<gfx::AffineTransform> parseAffineTransform(std::string_view text) {
    auto n = numbersOfCount(text, 6);
    if (!n) return std::nullopt;
    return gfx::AffineTransform{(*n)[0], (*n)[1], (*n)[2], (*n)[3], (*n)[4], (*n)[5]};
}

// The sixteen numbers fill the matrix row by row, m11 to m14 first, which is the order describe
// writes them in.
std::optional<gfx::Transform3D> parseTransform3D(std::string_view text) {
    auto n = numbersOfCount(text, 16);
    if (!n) return std::nullopt;
    const auto& m = *n;
    gfx::Transform3D t;
    t.m11 = m[0], t.m12 = m[1], t.m13 = m[2], t.m14 = m[3];
    t.m21 = m[4], t.m22 = m[5], t.m23 = m[6], t.m24 = m[7];
    t.m31 = m[8], t.m32 = m[9], t.m33 = m[10], t.m34 = m[11];
    t.m41 = m[12], t.m42 = m[13], t.m43 = m[14], t.m44 = m[15];
    return t;
}

// Names match exactly and case matters after trimming. A text with a known prefix but unreadable
// numbers ends in nullopt.
std::optional<gfx::Color> parseColor(std::string_view text) {
    std::string t = trimmed(text);
    if (t.empty()) return std::nullopt;
    if (t[0] == '#') return gfx::Color::fromHex(t);
    if (t == "clear") return gfx::Color::clear();
    if (t == "black") return gfx::Color::black();
    if (t == "white") return gfx::Color::white();
    auto withPrefix = [&](std::string_view prefix) -> std::optional<std::vector<double>> {
        if (t.rfind(prefix, 0) != 0) return std::nullopt;
        return parseNumbers(std::string_view(t).substr(prefix.size()));
    };
    if (auto n = withPrefix("white ")) {
        if (n->empty() || n->size() > 2) return std::nullopt;
        // "white 0.5" is grey 0.5 at alpha 1.
        return gfx::Color::colorWithWhite((*n)[0], n->size() == 2 ? (*n)[1] : 1.0);
    }
    if (auto n = withPrefix("rgb ")) {
        if (n->size() != 3 && n->size() != 4) return std::nullopt;
        // The components are divided by 255 but the alpha is not: "rgb 255 128 0 0.5" gives (1,
        // about 0.502, 0, 0.5).
        return gfx::Color((*n)[0] / 255.0, (*n)[1] / 255.0, (*n)[2] / 255.0, n->size() == 4 ? (*n)[3] : 1.0);
    }
    return std::nullopt;
}

gfx::FontPtr parseFont(std::string_view text) {
    std::string t = trimmed(text);
    // The last space splits the name from the size, so "Helvetica Neue 17" gives the face
    // "Helvetica Neue" at 17. A text with no space gives null, and so does a size that is not one
    // positive number.
    std::size_t space = t.find_last_of(' ');
    if (space == std::string::npos || space == 0) return nullptr;
    auto size = parseNumbers(std::string_view(t).substr(space + 1));
    if (!size || size->size() != 1 || (*size)[0] <= 0) return nullptr;
    std::string name = trimmed(std::string_view(t).substr(0, space));
    // "system" and "boldSystem" pick the system faces instead of a face by that name.
    if (name == "system") return gfx::Font::systemFont((*size)[0]);
    if (name == "boldSystem") return gfx::Font::boldSystemFont((*size)[0]);
    return gfx::Font::fontWithName(name, (*size)[0]);
}

std::string describe(const gfx::Point& p) { return "{" + number(p.x) + ", " + number(p.y) + "}"; }
std::string describe(const gfx::Size& s) { return "{" + number(s.width) + ", " + number(s.height) + "}"; }
// Nests the point and the size, as in "{{0, 0}, {320, 44}}", which parseRect reads back.
std::string describe(const gfx::Rect& r) { return "{" + describe(r.origin) + ", " + describe(r.size) + "}"; }
std::string describe(const gfx::EdgeInsets& e) {
    return "{" + number(e.top) + ", " + number(e.left) + ", " + number(e.bottom) + ", " + number(e.right) + "}";
}
std::string describe(const gfx::AffineTransform& t) {
    return "[" + number(t.a) + ", " + number(t.b) + ", " + number(t.c) + ", " + number(t.d) + ", " + number(t.tx) +
           ", " + number(t.ty) + "]";
}
std::string describe(const gfx::Transform3D& t) {
    const double m[16] = {t.m11, t.m12, t.m13, t.m14, t.m21, t.m22, t.m23, t.m24,
                          t.m31, t.m32, t.m33, t.m34, t.m41, t.m42, t.m43, t.m44};
    std::string out = "[";
    for (int i = 0; i < 16; ++i) {
        if (i) out += ", ";
        out += number(m[i]);
    }
    return out + "]";
}

ImageObject::ImageObject(gfx::ImagePtr image) : image_(std::move(image)) {}

std::string ImageObject::description() const {
    if (!image_) return "<ImageObject: no image>";
    std::string name = nameOfImage(image_);
    return "<ImageObject: " + (name.empty() ? std::string("unnamed") : name) + " " + describe(image_->size()) + ">";
}

gfx::ImagePtr imageNamed(std::string_view name, const std::shared_ptr<core::Bundle>& bundle) {
    auto image = gfx::Image::named(name, bundle, Screen::mainScreen()->scale());
    if (image) setNameOfImage(image, std::string(name));
    return image;
}

std::string nameOfImage(const gfx::ImagePtr& image) {
    if (!image) return {};
    auto& names = imageNames();
    std::lock_guard<std::mutex> lock(names.mutex);
    auto it = names.names.find(image.get());
    if (it == names.names.end()) return {};
    // The address may now belong to an image made after the named one was freed. The weak
    // reference then locks to null or to another object, and no name is given.
    if (it->second.first.lock() != image) return {};
    return it->second.second;
}

void setNameOfImage(const gfx::ImagePtr& image, std::string name) {
    if (!image) return;
    auto& names = imageNames();
    std::lock_guard<std::mutex> lock(names.mutex);
    // Drop the entries of freed images now and then, so the table stays small.
    if (names.names.size() > 256) {
        for (auto it = names.names.begin(); it != names.names.end();)
            it = it->second.first.expired() ? names.names.erase(it) : std::next(it);
    }
    // Overwrites any earlier name for the same image. The map holds a weak reference, not
    // ownership.
    names.names[image.get()] = {image, std::move(name)};
}

}  // namespace ui

CORE_DEFINE_CLASS(ui::ImageObject, core::Object)

namespace core {

// Writes "<name> <size>" with %g so that parseFont reads it back; a size of 17.5 is written as
// "17.5". A null font gives an empty Value.
Value ValueConversion<gfx::FontPtr>::to(const gfx::FontPtr& f) {
    if (!f) return Value();
    char size[32];
    std::snprintf(size, sizeof size, "%g", f->pointSize());
    return Value(f->fontName() + " " + size);
}

}  // namespace core
