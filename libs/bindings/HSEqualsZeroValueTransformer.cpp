/*
 * Answers a boolean value telling whether hsIntegerValueOf reads the bound value as zero.
 */
#include "libs/bindings/HSEqualsZeroValueTransformer.h"

#include "libs/bindings/HSValueConversions.h"

CORE_DEFINE_CLASS(HSEqualsZeroValueTransformer, core::ValueTransformer)

core::Value HSEqualsZeroValueTransformer::transformedValue(const core::Value& value) const {
    return core::Value(hsIntegerValueOf(value) == 0);
}
