#include "libs/forms/HSIntegerField.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/core/objects/Class.h"

CORE_DEFINE_CLASS(HSIntegerField, HSNumberField)

namespace {

// -1, 0 or 1 as `number` is below, at or above `bound`, exactly: a double is
// not compared through a rounded copy of the bound, since 2^63 and INT64_MAX
// are the same double.
int compareExactly(const core::Value& number, std::int64_t bound) {
    if (!number.isDouble()) return number.compare(core::Value(bound));
    double d = number.doubleValue();
    constexpr double kTwoTo63 = 9223372036854775808.0;
    if (d >= kTwoTo63) return 1;
    if (d < -kTwoTo63) return -1;
    double whole = std::trunc(d);
    auto integer = static_cast<std::int64_t>(whole);  // exact within the range
    if (integer != bound) return integer < bound ? -1 : 1;
    return d > whole ? 1 : (d < whole ? -1 : 0);
}

}  // namespace

core::Value HSIntegerField::integerWithin(const core::Value& number, std::int64_t min, std::int64_t max,
                                          core::ErrorPtr* error) {
    // A NaN has no integer value; it must not pass as 0.
    if (number.isDouble() && std::isnan(number.doubleValue())) return fail(error, HSFieldInvalidKindError);
    if (compareExactly(number, max) > 0) return fail(error, HSFieldTooBigError, "too big");
    if (compareExactly(number, min) < 0) return fail(error, HSFieldTooSmallError, "too small");
    return core::Value(number.integerValue());
}

core::Value HSIntegerField::cleanedNumber(const core::Value& number, core::ErrorPtr* error) const {
    return integerWithin(number, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(),
                         error);
}
