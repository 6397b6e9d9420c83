/*
 * Turns any value that is not nil into a value holding its description text; nil stays nil.
 */
#include "libs/bindings/HSDescriptionValueTransformer.h"

CORE_DEFINE_CLASS(HSDescriptionValueTransformer, core::ValueTransformer)

core::Value HSDescriptionValueTransformer::transformedValue(const core::Value& value) const {
    return value.isNil() ? core::Value() : core::Value(value.description());
}
