/*
 * Answers a boolean value: true exactly when the bound value is nil.
 */
#include "libs/bindings/HSIsNilValueTransformer.h"

CORE_DEFINE_CLASS(HSIsNilValueTransformer, core::ValueTransformer)

core::Value HSIsNilValueTransformer::transformedValue(const core::Value& value) const {
    return core::Value(value.isNil());
}
