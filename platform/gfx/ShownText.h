#pragma once
// gfx::shownText: what of a text `numberOfLines` lines (1 or more) of
// `maxWidth` points (0 or less: a line of 10,000 points) in `font` can show,
// when that is less than the whole. No glyph is narrower than a tenth of the
// point size, so a line shows at most width / (pointSize / 10) characters.
// A text longer than all its lines can show is cut before it is laid out,
// so that its cost follows what is seen rather than its length: its start,
// and for the modes that show the end (an ellipsis at the head or the
// middle) its end too, each at a whole character. nullopt (the text as it
// stands) for every text that fits, and without a line limit.
// Font::measure and Canvas::drawText cut their texts so whenever they have
// a line limit; ui::Label gives one from its height when it has none.
//
//   auto shown = gfx::shownText(*font, title, 300, gfx::LineBreakMode::TruncateTail, 2);
//   font->measure(shown ? *shown : title, 300, gfx::LineBreakMode::TruncateTail, 0);

#include <optional>
#include <string>
#include <string_view>

#include "platform/gfx/Font.h"

namespace gfx {

std::optional<std::string> shownText(const Font& font, std::string_view text, double maxWidth, LineBreakMode mode,
                                     int numberOfLines);

}  // namespace gfx
