#pragma once
// How the drawing layer's value types travel through key-value coding.
//
// Properties of views and layers are declared to core::Class like every other
// property, so that interface files, key-value coding and observation reach
// them by name. A geometry value travels as its text ("{{0, 0}, {320, 44}}"),
// a colour as "#RRGGBBAA", a font as "<name> <size>", and an image inside a
// ui::ImageObject. Reading accepts any text whose numbers come in the right
// count ("0 0 320 44" reads as well as the braces), which is what an
// interface file writes.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"

namespace ui {

// The numbers of a text in order ("{{0, 1.5}, {-2, 3}}" gives 0, 1.5, -2, 3);
// nullopt when the text holds anything but numbers, blanks, commas, braces
// and brackets.
std::optional<std::vector<double>> parseNumbers(std::string_view text);

// Readers of the texts that interface files and key-value coding use; each
// answers nullopt for a text it cannot read.
std::optional<gfx::Point> parsePoint(std::string_view text);
std::optional<gfx::Size> parseSize(std::string_view text);
std::optional<gfx::Rect> parseRect(std::string_view text);
std::optional<gfx::EdgeInsets> parseEdgeInsets(std::string_view text);
std::optional<gfx::AffineTransform> parseAffineTransform(std::string_view text);
std::optional<gfx::Transform3D> parseTransform3D(std::string_view text);
// "#RRGGBB", "#RRGGBBAA", "clear", "black", "white", "white 0.5" (a grey
// level, then optionally an alpha: "white 0.2 0.8") or "rgb 255 128 0" (0-255
// components, then optionally an alpha from 0 to 1).
std::optional<gfx::Color> parseColor(std::string_view text);
// "PTSans-Bold 17": a face name and a point size.
gfx::FontPtr parseFont(std::string_view text);

std::string describe(const gfx::Point& p);
std::string describe(const gfx::Size& s);
std::string describe(const gfx::Rect& r);
std::string describe(const gfx::EdgeInsets& e);
std::string describe(const gfx::AffineTransform& t);
std::string describe(const gfx::Transform3D& t);

// An image as an object, so that it can be held by a core::Value (an image
// property, an outlet of an interface file). Knows the name it was loaded by,
// when it was loaded by name.
class ImageObject : public core::Object {
    CORE_OBJECT(ImageObject)
public:
    ImageObject() = default;
    explicit ImageObject(gfx::ImagePtr image);
    const gfx::ImagePtr& image() const noexcept { return image_; }
    std::string description() const override;

private:
    gfx::ImagePtr image_;
};

// A named image of `bundle` (the main bundle when null) at the main screen's
// scale, remembered with its name so that tree dumps can tell it.
gfx::ImagePtr imageNamed(std::string_view name, const std::shared_ptr<core::Bundle>& bundle = nullptr);
// The name an image was loaded by through imageNamed, or "" when none.
std::string nameOfImage(const gfx::ImagePtr& image);
// Records the name of an image that was made some other way.
void setNameOfImage(const gfx::ImagePtr& image, std::string name);

}  // namespace ui

namespace core {

#define UI_TEXT_VALUE_CONVERSION(Type, TypeName, parser, fallback)          \
    template <>                                                             \
    struct ValueConversion<Type> {                                          \
        static Value to(const Type& v) { return Value(::ui::describe(v)); } \
        static Type from(const Value& v) {                                  \
            if (!v.isString()) return fallback;                             \
            return ::ui::parser(v.string()).value_or(fallback);             \
        }                                                                   \
        static constexpr const char* name = TypeName;                       \
    };

UI_TEXT_VALUE_CONVERSION(gfx::Point, "CGPoint", parsePoint, gfx::Point{})
UI_TEXT_VALUE_CONVERSION(gfx::Size, "CGSize", parseSize, gfx::Size{})
UI_TEXT_VALUE_CONVERSION(gfx::Rect, "CGRect", parseRect, gfx::Rect{})
UI_TEXT_VALUE_CONVERSION(gfx::EdgeInsets, "UIEdgeInsets", parseEdgeInsets, gfx::EdgeInsets{})
UI_TEXT_VALUE_CONVERSION(gfx::AffineTransform, "CGAffineTransform", parseAffineTransform, gfx::AffineTransform{})
UI_TEXT_VALUE_CONVERSION(gfx::Transform3D, "CATransform3D", parseTransform3D, gfx::Transform3D{})

#undef UI_TEXT_VALUE_CONVERSION

template <>
struct ValueConversion<gfx::Color> {
    static Value to(const gfx::Color& c) { return Value(c.hexString()); }
    static gfx::Color from(const Value& v) {
        return v.isString() ? ::ui::parseColor(v.string()).value_or(gfx::Color::clear()) : gfx::Color::clear();
    }
    static constexpr const char* name = "UIColor";
};

template <>
struct ValueConversion<std::optional<gfx::Color>> {
    static Value to(const std::optional<gfx::Color>& c) { return c ? Value(c->hexString()) : Value(); }
    static std::optional<gfx::Color> from(const Value& v) {
        return v.isString() ? ::ui::parseColor(v.string()) : std::nullopt;
    }
    static constexpr const char* name = "UIColor";
};

template <>
struct ValueConversion<gfx::FontPtr> {
    static Value to(const gfx::FontPtr& f);
    static gfx::FontPtr from(const Value& v) { return v.isString() ? ::ui::parseFont(v.string()) : nullptr; }
    static constexpr const char* name = "UIFont";
};

template <>
struct ValueConversion<gfx::ImagePtr> {
    static Value to(const gfx::ImagePtr& image) {
        return image ? Value(std::make_shared<::ui::ImageObject>(image)) : Value();
    }
    static gfx::ImagePtr from(const Value& v) {
        if (auto box = v.objectAs<::ui::ImageObject>()) return box->image();
        if (v.isString()) return ::ui::imageNamed(v.string());
        return nullptr;
    }
    static constexpr const char* name = "UIImage";
};

// An outlet collection: an array of objects of one class.
template <class T>
struct ValueConversion<std::vector<std::shared_ptr<T>>> {
    static Value to(const std::vector<std::shared_ptr<T>>& list) {
        Array out;
        out.reserve(list.size());
        for (const auto& item : list)
            out.push_back(item ? Value(std::static_pointer_cast<Object>(item)) : Value::null());
        return Value(std::move(out));
    }
    static std::vector<std::shared_ptr<T>> from(const Value& v) {
        std::vector<std::shared_ptr<T>> out;
        if (!v.isArray()) return out;
        for (const Value& item : v.array())
            if (auto object = item.objectAs<T>()) out.push_back(std::move(object));
        return out;
    }
    static constexpr const char* name = "NSArray";
};

}  // namespace core
