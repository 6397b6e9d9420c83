#pragma once
// gfx::Font: a face by name and point size, measured and drawn by Pango over
// fontconfig. Names are the faces' PostScript-style names ("PTSans-Bold",
// "Gotham-Medium"); the faces that are not free are mapped to free ones by
// resources/fonts/fonts.conf (see platform/gfx/README.md). A name that no
// installed face provides gives the system font of that size and one log
// line (once per name).
//
//   auto font = gfx::Font::fontWithName("PTSans-Regular", 15);
//   gfx::Size size = font->measure(title, 300, gfx::LineBreakMode::WordWrap, 2);

#include <memory>
#include <string>
#include <string_view>

#include "platform/gfx/Geometry.h"

namespace gfx {

enum class TextAlignment { Left, Center, Right, Justified };

// How text that does not fit is broken and cut: wrapping at words or at any
// character, clipping, or an ellipsis at the head, the middle or the tail of
// the last line that fits.
enum class LineBreakMode { WordWrap, CharacterWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

class Font;
using FontPtr = std::shared_ptr<const Font>;

class Font {
    struct PrivateTag {};

public:
    // The face `name` at `pointSize` points (the system font when unknown).
    // One instance per name and size for the whole process.
    static FontPtr fontWithName(std::string_view name, double pointSize);
    static FontPtr systemFont(double pointSize);
    static FontPtr boldSystemFont(double pointSize);
    // The names of the system faces, regular and bold.
    static constexpr const char* SystemFontName = "System";
    static constexpr const char* BoldSystemFontName = "System-Bold";

    Font(PrivateTag, std::string name, double pointSize, std::string family, int weight, int style);
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    ~Font();

    // The name as asked for ("Gotham-Book", even when another face draws it).
    const std::string& fontName() const noexcept { return name_; }
    double pointSize() const noexcept { return pointSize_; }
    // The fontconfig family that draws it ("PT Sans").
    const std::string& familyName() const noexcept { return family_; }
    // Whether the name was unknown and the system font stands in.
    bool isFallback() const noexcept { return fallback_; }

    // The same face at another size.
    FontPtr withSize(double pointSize) const;

    // The distance from one baseline to the next, ascender and descender (the
    // latter positive, below the baseline), in points.
    double lineHeight() const;
    double ascender() const;
    double descender() const;

    // The size of `text` laid out within `maxWidth` points (0 or less: no
    // limit) with `mode`, at most `numberOfLines` lines (0: no limit). The
    // width is that of the widest line; the height is lines * line height.
    // Sizes are rounded up to whole points as the drawing uses them. The
    // sizes of the 4096 most recently measured texts are kept.
    Size measure(std::string_view text, double maxWidth = 0, LineBreakMode mode = LineBreakMode::WordWrap,
                 int numberOfLines = 0) const;
    // The number of lines `text` takes within `maxWidth` (no line limit).
    int lineCount(std::string_view text, double maxWidth, LineBreakMode mode = LineBreakMode::WordWrap) const;

    // A PangoFontDescription* for this font, kept for the font's life. For
    // gfx's own drawing code.
    void* pangoDescription() const noexcept { return description_; }

private:
    std::string name_;
    double pointSize_;
    std::string family_;
    int weight_;  // Pango weight (400 regular, 700 bold)
    int style_;   // Pango style (0 normal, 2 italic)
    bool fallback_ = false;
    void* description_ = nullptr;
    mutable double lineHeight_ = -1, ascender_ = 0, descender_ = 0;
};

}  // namespace gfx
