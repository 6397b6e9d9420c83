/*
 * Estimates from the width and point size the most characters a text's lines could show, and when
 * the text is longer, cuts it to that many UTF-8 characters from its start, adding as many from
 * its end for head and middle truncation, so the layout that follows still has enough to place its
 * ellipsis.
 */
#include "platform/gfx/ShownText.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/TextEngine.h"

namespace gfx {

std::optional<std::string> shownText(const Font& font, std::string_view text, double maxWidth, LineBreakMode mode,
                                     int numberOfLines) {
    constexpr double NarrowestAdvance = 0.1;      // of the point size
    constexpr double UnboundedLineWidth = 10000;  // points
    if (numberOfLines <= 0) {
        return std::nullopt;
    }
    double width = TextEngine::effectiveWidth(maxWidth);
    if (width <= 0) {
        width = UnboundedLineWidth;
    }
    // Example: 300 points at 12 points gives ceil(300 / 1.2) + 1 = 251 per line; two lines allow
    // 518, so a text of 518 bytes or fewer returns nullopt.
    double perLine = std::ceil(width / std::max(0.1, font.pointSize() * NarrowestAdvance)) + 1;
    // A character is at least one byte: a text this short shows whole.
    double limit = perLine * numberOfLines + 16;
    if (limit >= double(text.size())) {
        return std::nullopt;
    }
    auto characters = static_cast<std::size_t>(limit);
    auto continuation = [&](std::size_t at) { return (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80; };
    std::size_t headEnd = 0;
    for (std::size_t count = 0; headEnd < text.size() && count < characters; ++count) {
        ++headEnd;
        while (headEnd < text.size() && continuation(headEnd)) {
            ++headEnd;
        }
    }
    if (headEnd == text.size()) {
        return std::nullopt;
    }
    std::string shown(text.substr(0, headEnd));
    if (mode == LineBreakMode::TruncateHead || mode == LineBreakMode::TruncateMiddle) {
        std::size_t tailStart = text.size();
        // Stops at headEnd, so head and tail never share bytes.
        for (std::size_t count = 0; tailStart > headEnd && count < characters; ++count) {
            --tailStart;
            while (tailStart > headEnd && continuation(tailStart)) {
                --tailStart;
            }
        }
        shown.append(text.substr(tailStart));
    }
    return shown;
}

}  // namespace gfx
