/*
 * Bounds integer fields to the full signed 64-bit range by passing int64's minimum and maximum to
 * the inherited integerWithin check.
 */
#include "libs/forms/HSBigIntegerField.h"

#include <cstdint>
#include <limits>

#include "platform/core/objects/Class.h"

CORE_DEFINE_CLASS(HSBigIntegerField, HSIntegerField)

core::Value HSBigIntegerField::cleanedNumber(const core::Value& number, core::ErrorPtr* error) const {
    return integerWithin(number, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(),
                         error);
}
