/*
 * Answers a boolean value telling whether hsIntegerValueOf reads the bound value as above zero, so
 * negatives give false.
 */
#include "libs/bindings/HSGreaterThanZeroValueTransformer.h"

#include "libs/bindings/HSValueConversions.h"

CORE_DEFINE_CLASS(HSGreaterThanZeroValueTransformer, core::ValueTransformer)

core::Value HSGreaterThanZeroValueTransformer::transformedValue(const core::Value& value) const {
    return core::Value(hsIntegerValueOf(value) > 0);
}
