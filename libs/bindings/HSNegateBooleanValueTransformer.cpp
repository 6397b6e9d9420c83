/*
 * Negates hsBoolValueOf of the value; the reverse direction applies the same negation, since
 * negating a boolean twice gives it back.
 */
#include "libs/bindings/HSNegateBooleanValueTransformer.h"

#include "libs/bindings/HSValueConversions.h"

CORE_DEFINE_CLASS(HSNegateBooleanValueTransformer, core::ValueTransformer)

core::Value HSNegateBooleanValueTransformer::transformedValue(const core::Value& value) const {
    return core::Value(!hsBoolValueOf(value));
}

core::Value HSNegateBooleanValueTransformer::reverseTransformedValue(const core::Value& value) const {
    return transformedValue(value);
}
