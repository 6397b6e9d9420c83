/*
 * Turns raw field input into a flag: after the base field's cleaning, a number passes unchanged
 * and a text is matched exactly against two fixed word lists.
 */
#include "libs/forms/HSBooleanField.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/core/objects/Class.h"

CORE_DEFINE_CLASS(HSBooleanField, HSField)

namespace {

constexpr std::array<std::string_view, 11> kTrueWords = {"YES",  "yes",  "Yes", "Y", "y", "TRUE",
                                                         "true", "True", "T",   "t", "1"};
constexpr std::array<std::string_view, 11> kFalseWords = {"NO",    "no",    "No", "N", "n", "FALSE",
                                                          "false", "False", "F",  "f", "0"};

bool contains(const std::array<std::string_view, 11>& words, std::string_view text) {
    return std::find(words.begin(), words.end(), text) != words.end();
}

}  // namespace

core::Value HSBooleanField::cleanValue(const core::Value& value, core::ErrorPtr* error) const {
    core::Value cleaned = HSField::cleanValue(value, error);
    if (cleaned.isNilOrNull()) return cleaned;
    // A number is kept as it is, not reduced to true or false, so 2 stays 2.
    if (cleaned.isNumber()) return cleaned;
    if (cleaned.isString()) {
        // Matching is exact, so "Yes" gives YES but "yEs" is error 4; the two lists share no word,
        // so testing the true words first decides nothing.
        if (contains(kTrueWords, cleaned.string())) return core::Value(true);
        if (contains(kFalseWords, cleaned.string())) return core::Value(false);
    }
    return fail(error, HSFieldInvalidKindError);
}
