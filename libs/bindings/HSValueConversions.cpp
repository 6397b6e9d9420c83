/*
 * Reads numbers and texts through the value's own conversions; every other kind of value gives 0
 * or false.
 */
#include "libs/bindings/HSValueConversions.h"

std::int64_t hsIntegerValueOf(const core::Value& value) {
    if (value.isNumber() || value.isString()) return value.integerValue();
    return 0;
}

bool hsBoolValueOf(const core::Value& value) {
    if (value.isNumber() || value.isString()) return value.boolValue();
    return false;
}
