/*
 * Sets up, once per process, the fontconfig configuration, a Pango font map and the contexts that
 * measuring and drawing use, and gives the static helpers that lay text out the same way for both.
 * Two caches keep recent results: each is a list, most recent first, with a map from key to list
 * position, so a hit moves to the front in constant time and the last entry is dropped past the
 * cap. Both are keyed by layoutKey and are plain members, so callers hold mutex() around every
 * call.
 */
#include "platform/gfx/TextEngine.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/core/files/Bundle.h"
#include "platform/core/diagnostics/Log.h"

namespace gfx {

TextEngine& TextEngine::shared() {
    // Never deleted, so no destructor runs at exit; the function-local static is initialized once
    // even with concurrent first calls.
    static TextEngine* engine = new TextEngine;  // lives for the process
    return *engine;
}

TextEngine::TextEngine() {
    // The process's one configuration, which the window's toolkit uses too:
    // the system's files and font lists are read once per process (a
    // configuration of our own beside it would read them all again). The
    // project's own rules come after the system's, so its aliases are put
    // in front of the families they name; they are aliases only, so the
    // fonts already listed need no new scan.
    FcConfig* config = FcConfigReference(nullptr);
    std::optional<std::string> path = core::Bundle::mainBundle()->pathForResource("fonts", "conf", "fonts");
    if (!path) {
        CORE_LOG("no fonts/fonts.conf in the resources: faces without a free version fall back to the system font");
    } else if (!FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(path->c_str()), FcTrue)) {
        CORE_LOG("cannot load the font configuration %@", *path);
    }
    config_ = config;
    // A FreeType font map is backed by fontconfig, which is what lets the PANGO_FC_FONT_MAP cast
    // and the configuration below apply.
    fontMap_ = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(fontMap_), config);
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(fontMap_), 72);
    measuringContext_ = newContext();
    measuringLayout_ = pango_layout_new(measuringContext_);
    drawingContext_ = newContext();
}

PangoContext* TextEngine::newContext() const {
    PangoContext* context = pango_font_map_create_context(fontMap_);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context, FALSE);
    return context;
}

namespace {

bool hasFonts(FcConfig* config, const FcChar8* family) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, family);
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = FcFontList(config, pattern, objects);
    bool found = fonts && fonts->nfont > 0;
    if (fonts) {
        FcFontSetDestroy(fonts);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

}  // namespace

std::string TextEngine::providingFamily(const std::string& family) const {
    auto* config = static_cast<FcConfig*>(config_);
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    // The families before the requested one are the ones an alias prefers
    // to it; those after it are generic fallbacks, which do not count as
    // providing the face.
    std::string found;
    FcChar8* candidate = nullptr;
    // Example: an alias that puts a free family before the requested one returns the free family
    // when it is installed, the requested one when only that is, and an empty string when neither
    // is, even though generic families follow.
    for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &candidate) == FcResultMatch; ++i) {
        if (hasFonts(config, candidate)) {
            found = reinterpret_cast<const char*>(candidate);
            break;
        }
        if (FcStrCmpIgnoreCase(candidate, reinterpret_cast<const FcChar8*>(family.c_str())) == 0) {
            break;
        }
    }
    FcPatternDestroy(pattern);
    return found;
}

double TextEngine::effectiveWidth(double maxWidth) {
    // "No limit" also for widths too large for Pango's units (callers pass
    // the largest float to mean unbounded) and for NaN.
    return maxWidth > 0 && maxWidth < 1e6 ? maxWidth : 0;
}

void TextEngine::configure(PangoLayout* layout, std::string_view text, const Font& font, double maxWidth,
                           LineBreakMode mode, int numberOfLines) {
    maxWidth = effectiveWidth(maxWidth);
    pango_layout_set_font_description(layout, static_cast<PangoFontDescription*>(font.pangoDescription()));
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    bool singleClippedLine = mode == LineBreakMode::Clip && numberOfLines == 1;
    // A single clipped line gets no width, so it never wraps; drawnText aligns it by hand instead.
    pango_layout_set_width(layout, maxWidth > 0 && !singleClippedLine ? static_cast<int>(maxWidth * PANGO_SCALE) : -1);
    // Every other mode breaks between words, and inside a word only when it alone is wider than
    // the line.
    pango_layout_set_wrap(layout, mode == LineBreakMode::CharacterWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
    PangoEllipsizeMode ellipsis = PANGO_ELLIPSIZE_NONE;
    // Only the truncating modes ellipsize, and only with both a width and a line limit.
    if (maxWidth > 0 && numberOfLines > 0) {
        switch (mode) {
            case LineBreakMode::TruncateHead:
                ellipsis = PANGO_ELLIPSIZE_START;
                break;
            case LineBreakMode::TruncateMiddle:
                ellipsis = PANGO_ELLIPSIZE_MIDDLE;
                break;
            case LineBreakMode::TruncateTail:
                ellipsis = PANGO_ELLIPSIZE_END;
                break;
            default:
                break;
        }
    }
    pango_layout_set_ellipsize(layout, ellipsis);
    // A negative height gives Pango the most lines per paragraph, so -2 ellipsizes at the end of
    // the second line; -1 is Pango's default, which has no effect without ellipsizing.
    pango_layout_set_height(layout, ellipsis != PANGO_ELLIPSIZE_NONE ? -numberOfLines : -1);
}

void TextEngine::linesExtent(PangoLayout* layout, int numberOfLines, double& width, double& height) {
    width = 0;
    height = 0;
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    int line = 0;
    do {
        if (numberOfLines > 0 && line >= numberOfLines) {
            break;
        }
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        width = std::max(width, double(logical.width) / PANGO_SCALE);
        // Lines go downward, so the last counted line's bottom is the height, the spacing above it
        // included.
        height = double(logical.y + logical.height) / PANGO_SCALE;
        ++line;
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
}

}  // namespace gfx

namespace gfx {

std::string TextEngine::layoutKey(std::string_view text, const Font& font, double width, LineBreakMode mode,
                                  int numberOfLines, int alignment) {
    // Fonts live for the whole process (one instance per name and size), so
    // their address names them.
    std::string key;
    key.reserve(text.size() + 48);
    key.append(std::to_string(reinterpret_cast<std::uintptr_t>(&font)));
    key.push_back('|');
    // The width enters in Pango units, rounded: 300 points becomes 307200, and widths that round
    // to the same unit share an entry.
    key.append(std::to_string(static_cast<long long>(std::lround(effectiveWidth(width) * PANGO_SCALE))));
    key.push_back('|');
    key.push_back(static_cast<char>('0' + static_cast<int>(mode)));
    key.push_back(static_cast<char>('0' + alignment));
    key.append(std::to_string(numberOfLines));
    key.push_back('|');
    // The text comes last, so a '|' inside it cannot be mistaken for a separator of the fields
    // before.
    key.append(text);
    return key;
}

const Size* TextEngine::measuredSize(const std::string& key) {
    auto found = measuredByKey_.find(key);
    if (found == measuredByKey_.end()) {
        return nullptr;
    }
    // splice moves the node without copying it, so the map's iterators stay valid; the returned
    // pointer lasts until the entry is evicted.
    measured_.splice(measured_.begin(), measured_, found->second);
    return &measured_.front().size;
}

void TextEngine::rememberMeasuredSize(std::string key, Size size) {
    measured_.push_front({key, size});
    measuredByKey_.emplace(std::move(key), measured_.begin());
    // Past the cap the least recently used entry is removed from the map and the list.
    if (measured_.size() > MaxMeasuredTexts) {
        measuredByKey_.erase(measured_.back().key);
        measured_.pop_back();
    }
}

const TextEngine::DrawnText& TextEngine::drawnText(std::string_view text, const Font& font, double width,
                                                   LineBreakMode mode, int numberOfLines, TextAlignment alignment) {
    std::string key = layoutKey(text, font, width, mode, numberOfLines, static_cast<int>(alignment));
    auto found = drawnByKey_.find(key);
    if (found != drawnByKey_.end()) {
        drawn_.splice(drawn_.begin(), drawn_, found->second);
        return drawn_.front().text;
    }
    DrawnText drawn;
    drawn.layout = pango_layout_new(drawingContext_);
    configure(drawn.layout, text, font, width, mode, numberOfLines);
    pango_layout_set_alignment(drawn.layout, alignment == TextAlignment::Center  ? PANGO_ALIGN_CENTER
                                             : alignment == TextAlignment::Right ? PANGO_ALIGN_RIGHT
                                                                                 : PANGO_ALIGN_LEFT);
    pango_layout_set_justify(drawn.layout, alignment == TextAlignment::Justified);
    if (numberOfLines > 0) {
        // Lines past the limit are cut off, not shown half.
        double lineWidth = 0;
        // clipHeight is set to the bottom of the last allowed line; the width found is not used.
        linesExtent(drawn.layout, numberOfLines, lineWidth, drawn.clipHeight);
    }
    if (mode == LineBreakMode::Clip && numberOfLines == 1 &&
        (alignment == TextAlignment::Center || alignment == TextAlignment::Right)) {
        // An unwrapped line has no width to align in: it is placed by hand.
        PangoRectangle logical;
        pango_layout_get_extents(drawn.layout, nullptr, &logical);
        // Uses the width as given: for 200 and a 120-point line, Right moves it by 80 and Center
        // by 40; a wider line gives a negative offset.
        double free = width - double(logical.width) / PANGO_SCALE;
        drawn.xOffset = alignment == TextAlignment::Right ? free : free / 2;
    }
    drawn_.push_front({key, drawn});
    drawnByKey_.emplace(std::move(key), drawn_.begin());
    if (drawn_.size() > MaxDrawnTexts) {
        // The cache holds the reference it took from pango_layout_new, so eviction releases it.
        g_object_unref(drawn_.back().text.layout);
        drawnByKey_.erase(drawn_.back().key);
        drawn_.pop_back();
    }
    return drawn_.front().text;
}

}  // namespace gfx
