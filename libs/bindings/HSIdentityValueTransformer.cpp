/*
 * Defines both directions of the identity transformer; each simply returns the value it was given.
 */
#include "libs/bindings/HSIdentityValueTransformer.h"

CORE_DEFINE_CLASS(HSIdentityValueTransformer, core::ValueTransformer)

core::Value HSIdentityValueTransformer::transformedValue(const core::Value& value) const { return value; }

core::Value HSIdentityValueTransformer::reverseTransformedValue(const core::Value& value) const { return value; }
