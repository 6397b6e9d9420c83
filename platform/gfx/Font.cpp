/*
 * Turns a font name into a Pango family, weight and style, and keeps one Font per name and size
 * for the process. The name is looked up in the table of known faces or else parsed from its
 * "Family-Style" form, and the TextEngine is asked which installed family provides it; when none
 * does, the system family stands in, and "sans-serif" if even that is missing. Resolved names and
 * built fonts are cached in a process-wide registry guarded by its own mutex. Every Pango call
 * runs under the engine's mutex, and the two locks are never held together.
 */
#include "platform/gfx/Font.h"

#include <cmath>
#include <map>
#include <set>

#include "platform/core/diagnostics/Log.h"
#include "platform/gfx/ShownText.h"
#include "platform/gfx/TextEngine.h"

namespace gfx {

namespace {

constexpr const char* SystemFamily = "Kestrel System";  // an alias in resources/fonts/fonts.conf

// Weight and style start as normal, so a plain family name with no style words gives the regular
// upright face.
struct Face {
    std::string family;
    int weight = PANGO_WEIGHT_NORMAL;
    int style = PANGO_STYLE_NORMAL;
};

// The faces the screens name, by name. Other names are read by faceForName.
const std::map<std::string, Face, std::less<>>& knownFaces() {
    // A function-local static, built once on first use; C++ makes that first initialisation
    // thread-safe.
    static const std::map<std::string, Face, std::less<>> faces = {
        {"PTSans-Regular", {"PT Sans", PANGO_WEIGHT_NORMAL, PANGO_STYLE_NORMAL}},
        {"PTSans-Bold", {"PT Sans", PANGO_WEIGHT_BOLD, PANGO_STYLE_NORMAL}},
        {"PTSans-Italic", {"PT Sans", PANGO_WEIGHT_NORMAL, PANGO_STYLE_ITALIC}},
        {"PTSans-BoldItalic", {"PT Sans", PANGO_WEIGHT_BOLD, PANGO_STYLE_ITALIC}},
        {"PTSans-Caption", {"PT Sans Caption", PANGO_WEIGHT_NORMAL, PANGO_STYLE_NORMAL}},
        {"PTSans-CaptionBold", {"PT Sans Caption", PANGO_WEIGHT_BOLD, PANGO_STYLE_NORMAL}},
        {"PTSans-Narrow", {"PT Sans Narrow", PANGO_WEIGHT_NORMAL, PANGO_STYLE_NORMAL}},
        {"PTSans-NarrowBold", {"PT Sans Narrow", PANGO_WEIGHT_BOLD, PANGO_STYLE_NORMAL}},
        {"MuseoSans-500", {"MuseoSans", PANGO_WEIGHT_NORMAL, PANGO_STYLE_NORMAL}},
        {"MuseoSans-700", {"MuseoSans", PANGO_WEIGHT_BOLD, PANGO_STYLE_NORMAL}},
        {"Gotham-Light", {"Gotham", PANGO_WEIGHT_LIGHT, PANGO_STYLE_NORMAL}},
        {"Gotham-Book", {"Gotham", PANGO_WEIGHT_BOOK, PANGO_STYLE_NORMAL}},  // a little lighter than regular
        {"Gotham-Medium", {"Gotham", PANGO_WEIGHT_MEDIUM, PANGO_STYLE_NORMAL}},
        {"Gotham-Bold", {"Gotham", PANGO_WEIGHT_BOLD, PANGO_STYLE_NORMAL}},
        {Font::SystemFontName, {SystemFamily, PANGO_WEIGHT_NORMAL, PANGO_STYLE_NORMAL}},
        {Font::BoldSystemFontName, {SystemFamily, PANGO_WEIGHT_BOLD, PANGO_STYLE_NORMAL}},
    };
    return faces;
}

// A name outside the table: "Family-Style" where the style words give the
// weight and slant ("Bold", "Italic", "Medium", "Light", "BoldItalic"), or
// a plain family name.
Face faceForName(std::string_view name) {
    // The transparent comparator std::less<> lets a string_view be looked up without building a
    // std::string.
    auto known = knownFaces().find(name);
    if (known != knownFaces().end()) {
        return known->second;
    }
    Face face;
    // The last dash splits the name, so "Foo-Bar-BoldItalic" gives family "Foo-Bar" and style
    // "BoldItalic"; with no dash, substr(0, npos) keeps the whole name as the family and the style
    // stays empty.
    std::size_t dash = name.rfind('-');
    std::string_view style;
    face.family = std::string(name.substr(0, dash));
    if (dash != std::string_view::npos) {
        style = name.substr(dash + 1);
    }
    // Substring tests in this order, so "SemiBold" counts as bold and "ExtraLight" as light, and a
    // style naming both Bold and Light is bold.
    if (style.find("Bold") != std::string_view::npos) {
        face.weight = PANGO_WEIGHT_BOLD;
    } else if (style.find("Medium") != std::string_view::npos) {
        face.weight = PANGO_WEIGHT_MEDIUM;
    } else if (style.find("Light") != std::string_view::npos) {
        face.weight = PANGO_WEIGHT_LIGHT;
    }
    // Slant is tested apart from weight, so "BoldItalic" sets both.
    if (style.find("Italic") != std::string_view::npos || style.find("Oblique") != std::string_view::npos) {
        face.style = PANGO_STYLE_ITALIC;
    }
    return face;
}

struct Resolved {
    std::string family;  // the installed family that draws the face
    int weight;
    int style;
    // True when the system family stands in for a name no installed face provides.
    bool fallback;
};

struct Registry {
    std::mutex mutex;
    std::map<std::string, Resolved, std::less<>> faces;       // by name
    std::map<std::pair<std::string, double>, FontPtr> fonts;  // by name and size
};

Registry& registry() {
    // Allocated and never freed, so the registry stays usable while other statics are destroyed at
    // exit.
    static Registry* r = new Registry;
    return *r;
}

// Resolves a name once: the first lookup of an unknown name logs the one line.
Resolved resolve(std::string_view name) {
    Registry& r = registry();
    {
        std::lock_guard lock(r.mutex);
        auto found = r.faces.find(name);
        if (found != r.faces.end()) {
            return found->second;
        }
    }
    TextEngine& engine = TextEngine::shared();
    Face face = faceForName(name);
    std::string family;
    {
        std::lock_guard lock(engine.mutex());
        family = engine.providingFamily(face.family);
    }
    Resolved resolved{family, face.weight, face.style, false};
    // An empty family means no installed face provides the asked-for family.
    if (family.empty()) {
        Face system = knownFaces().at(Font::SystemFontName);
        {
            std::lock_guard lock(engine.mutex());
            resolved.family = engine.providingFamily(system.family);
        }
        if (resolved.family.empty()) {
            resolved.family = "sans-serif";
        }
        resolved.fallback = true;
    }
    // Two threads may resolve the same name at once; emplace keeps whichever entry came first and
    // returns it, and only the thread that inserted logs, so the line appears once per name.
    std::lock_guard lock(r.mutex);
    auto [it, inserted] = r.faces.emplace(std::string(name), resolved);
    if (inserted && resolved.fallback) {
        CORE_LOG("no installed face provides the font \"%@\": the system font (%@) stands in", std::string(name),
                 resolved.family);
    }
    return it->second;
}

}  // namespace

Font::Font(PrivateTag, std::string name, double pointSize, std::string family, int weight, int style)
    : name_(std::move(name)), pointSize_(pointSize), family_(std::move(family)), weight_(weight), style_(style) {
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, family_.c_str());
    pango_font_description_set_weight(description, static_cast<PangoWeight>(weight_));
    pango_font_description_set_style(description, static_cast<PangoStyle>(style_));
    // The absolute size is in Pango units, so 15 points becomes 15 * PANGO_SCALE.
    pango_font_description_set_absolute_size(description, pointSize_ * PANGO_SCALE);
    description_ = description;
}

// Font cannot be copied, so this instance is the description's only owner.
Font::~Font() { pango_font_description_free(static_cast<PangoFontDescription*>(description_)); }

FontPtr Font::fontWithName(std::string_view name, double pointSize) {
    // The negated test also sends negative sizes and NaN to 12.
    if (!(pointSize > 0)) {
        pointSize = 12;  // a size of 0 means the default text size
    }
    Registry& r = registry();
    // The key uses the adjusted size, so asking for 0 or 12 gives the same instance.
    auto key = std::make_pair(std::string(name), pointSize);
    {
        std::lock_guard lock(r.mutex);
        auto found = r.fonts.find(key);
        if (found != r.fonts.end()) {
            return found->second;
        }
    }
    // Called without the registry lock held, because resolve takes that same non-recursive mutex
    // itself.
    Resolved resolved = resolve(name);
    auto font = std::make_shared<Font>(PrivateTag{}, std::string(name), pointSize, resolved.family, resolved.weight,
                                       resolved.style);
    // Set before the font is put in the registry, so no other thread sees it unset.
    font->fallback_ = resolved.fallback;
    std::lock_guard lock(r.mutex);
    // If another thread inserted this key in the meantime, emplace keeps that font and returns it,
    // so each name and size has one instance.
    return r.fonts.emplace(key, font).first->second;
}

FontPtr Font::systemFont(double pointSize) { return fontWithName(SystemFontName, pointSize); }

FontPtr Font::boldSystemFont(double pointSize) { return fontWithName(BoldSystemFontName, pointSize); }

FontPtr Font::withSize(double pointSize) const { return fontWithName(name_, pointSize); }

double Font::lineHeight() const {
    TextEngine& engine = TextEngine::shared();
    std::lock_guard lock(engine.mutex());
    // A negative line height marks the metrics as not yet measured; the engine's mutex also guards
    // these mutable members.
    if (lineHeight_ < 0) {
        PangoLayout* layout = engine.measuringLayout();
        // The sample "Ag" reaches both above and below the baseline, laid out on one line.
        TextEngine::configure(layout, "Ag", *this, 0, LineBreakMode::WordWrap, 1);
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        // The baseline's distance from the top of the layout is the ascender; the rest of the
        // logical height is the descender.
        ascender_ = double(pango_layout_get_baseline(layout)) / PANGO_SCALE;
        lineHeight_ = double(logical.height) / PANGO_SCALE;
        descender_ = lineHeight_ - ascender_;
    }
    return lineHeight_;
}

double Font::ascender() const {
    // Called only so that the metrics are measured and cached.
    lineHeight();
    return ascender_;
}

double Font::descender() const {
    lineHeight();
    return descender_;
}

Size Font::measure(std::string_view text, double maxWidth, LineBreakMode mode, int numberOfLines) const {
    if (text.empty()) {
        return {0, 0};
    }
    // shownText may give the text as cut to fit the width and line limit; when it gives nullopt,
    // the text is measured as it is.
    std::optional<std::string> shown = shownText(*this, text, maxWidth, mode, numberOfLines);
    if (shown) {
        text = *shown;
    }
    TextEngine& engine = TextEngine::shared();
    std::lock_guard lock(engine.mutex());
    std::string key = TextEngine::layoutKey(text, *this, maxWidth, mode, numberOfLines, -1);
    if (const Size* known = engine.measuredSize(key)) {
        return *known;
    }
    PangoLayout* layout = engine.measuringLayout();
    TextEngine::configure(layout, text, *this, maxWidth, mode, numberOfLines);
    double width = 0;
    double height = 0;
    TextEngine::linesExtent(layout, numberOfLines, width, height);
    // Only a real width limit clamps the width, so an unlimited layout keeps its full width.
    if (TextEngine::effectiveWidth(maxWidth) > 0) {
        width = std::min(width, maxWidth);
    }
    // Rounded up, so a text of 120.2 by 17.6 points measures 121 by 18.
    Size size{std::ceil(width), std::ceil(height)};
    engine.rememberMeasuredSize(std::move(key), size);
    return size;
}

int Font::lineCount(std::string_view text, double maxWidth, LineBreakMode mode) const {
    if (text.empty()) {
        return 0;
    }
    TextEngine& engine = TextEngine::shared();
    std::lock_guard lock(engine.mutex());
    PangoLayout* layout = engine.measuringLayout();
    // Configured with no line limit and not cached, unlike measure.
    TextEngine::configure(layout, text, *this, maxWidth, mode, 0);
    return pango_layout_get_line_count(layout);
}

}  // namespace gfx
