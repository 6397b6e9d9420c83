#pragma once
// The Pango side of gfx, shared by Font (measurement) and Canvas (drawing):
// one fontconfig configuration with the project's font file loaded on top of
// the system's, one font map at 72 units per inch (so one Pango point is one
// canvas point), and one measuring layout. Pango is not thread-safe: every
// use holds `mutex()`. Internal to gfx.

#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include <pango/pangocairo.h>

#include "platform/gfx/Font.h"

namespace gfx {

class TextEngine {
public:
    static TextEngine& shared();

    std::recursive_mutex& mutex() { return mutex_; }
    PangoFontMap* fontMap() const { return fontMap_; }
    // A context for measuring: no hinting of metrics and no rounding of
    // glyph positions, so sizes do not depend on the drawing scale.
    PangoContext* newContext() const;
    PangoLayout* measuringLayout() const { return measuringLayout_; }

    // The installed family that draws `family` after the configuration's
    // substitutions (the project's aliases included); empty when none does.
    std::string providingFamily(const std::string& family) const;

    // The width a layout is limited to: 0 (none) for a width of 0 or less,
    // NaN or one too large to be a real limit.
    static double effectiveWidth(double maxWidth);
    // Sets up `layout` as Font::measure and Canvas::drawText lay text out.
    static void configure(PangoLayout* layout, std::string_view text, const Font& font, double maxWidth,
                          LineBreakMode mode, int numberOfLines);
    // The logical size of the first `numberOfLines` lines (all when 0), in
    // points, not rounded.
    static void linesExtent(PangoLayout* layout, int numberOfLines, double& width, double& height);

    // A text laid out for drawing, kept for the next time the same text is
    // drawn the same way (a screen draws the same labels frame after frame):
    // the layout on the drawing context, the height of the lines allowed,
    // and how far an unwrapped line is moved to be aligned.
    struct DrawnText {
        PangoLayout* layout = nullptr;
        double clipHeight = 0;  // 0: no cut
        double xOffset = 0;
    };
    // The most recently drawn texts are kept (at most `MaxDrawnTexts`).
    static constexpr std::size_t MaxDrawnTexts = 512;
    const DrawnText& drawnText(std::string_view text, const Font& font, double width, LineBreakMode mode,
                               int numberOfLines, TextAlignment alignment);
    // Measured sizes of recent texts (Font::measure), at most
    // `MaxMeasuredTexts`: a table measures the same cells at every reload.
    static constexpr std::size_t MaxMeasuredTexts = 4096;
    static std::string layoutKey(std::string_view text, const Font& font, double width, LineBreakMode mode,
                                 int numberOfLines, int alignment);
    const Size* measuredSize(const std::string& key);
    void rememberMeasuredSize(std::string key, Size size);

    // The context the drawn texts are laid out on (never given a canvas's
    // transform: see Canvas::drawText).
    PangoContext* drawingContext() const { return drawingContext_; }

private:
    TextEngine();
    std::recursive_mutex mutex_;
    void* config_ = nullptr;  // FcConfig*
    PangoFontMap* fontMap_ = nullptr;
    PangoContext* measuringContext_ = nullptr;
    PangoLayout* measuringLayout_ = nullptr;
    PangoContext* drawingContext_ = nullptr;
    struct DrawnEntry {
        std::string key;
        DrawnText text;
    };
    std::list<DrawnEntry> drawn_;  // most recent first
    std::unordered_map<std::string, std::list<DrawnEntry>::iterator> drawnByKey_;
    struct MeasuredEntry {
        std::string key;
        Size size;
    };
    std::list<MeasuredEntry> measured_;  // most recent first
    std::unordered_map<std::string, std::list<MeasuredEntry>::iterator> measuredByKey_;
};

}  // namespace gfx
