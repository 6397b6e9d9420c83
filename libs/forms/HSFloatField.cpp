/*
 * Converts each number it is given to a double, with no failure case.
 */
#include "libs/forms/HSFloatField.h"

#include "platform/core/objects/Class.h"

CORE_DEFINE_CLASS(HSFloatField, HSNumberField)

core::Value HSFloatField::cleanedNumber(const core::Value& number, core::ErrorPtr*) const {
    return core::Value(number.doubleValue());
}
