/*
 * Answers a boolean value: true for every bound value that is not nil.
 */
#include "libs/bindings/HSIsNotNilValueTransformer.h"

CORE_DEFINE_CLASS(HSIsNotNilValueTransformer, core::ValueTransformer)

core::Value HSIsNotNilValueTransformer::transformedValue(const core::Value& value) const {
    return core::Value(!value.isNil());
}
