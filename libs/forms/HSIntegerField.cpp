#include "libs/forms/HSIntegerField.h"

#include <cstdint>
#include <limits>

#include "platform/core/Class.h"

CORE_DEFINE_CLASS(HSIntegerField, HSNumberField)

core::Value HSIntegerField::integerWithin(const core::Value& number, std::int64_t min, std::int64_t max,
                                          core::ErrorPtr* error) {
    if (number.compare(core::Value(max)) > 0) return fail(error, HSFieldTooBigError, "too big");
    if (number.compare(core::Value(min)) < 0) return fail(error, HSFieldTooSmallError, "too small");
    return core::Value(number.integerValue());
}

core::Value HSIntegerField::cleanedNumber(const core::Value& number, core::ErrorPtr* error) const {
    return integerWithin(number, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(),
                         error);
}
