#pragma once
// Names of the toolkit's enumerations and option sets, as interface files
// and key-value coding write them: "flexibleWidth flexibleHeight" for an
// autoresizing mask, "scaleAspectFill" for a content mode, "center" for a
// text alignment. A set of options is its names separated by blanks or "|".

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/objects/Value.h"

namespace ui {

using EnumNames = std::vector<std::pair<std::string_view, long>>;

const EnumNames& autoresizingNames();
const EnumNames& contentModeNames();
const EnumNames& textAlignmentNames();
const EnumNames& lineBreakModeNames();

// The value of `text`: a number, one name, or names joined by blanks or "|"
// (their values or-ed); nullopt when a name is unknown or the text is empty.
std::optional<long> parseEnum(std::string_view text, const EnumNames& names);
// A number value as it is, a text through parseEnum (0 when unreadable).
long enumValue(const core::Value& value, const EnumNames& names);

}  // namespace ui
