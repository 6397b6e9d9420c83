/*
 * Declares a transformer that allows reversal and overrides the reverse step itself, so
 * reverseTransformedValue never goes through the base class's assertion; its result class is the
 * generic "id".
 */
#pragma once
// HSIdentityValueTransformer: Hands every value through unchanged, both ways.

#include "libs/bindings/ValueTransformer.h"

class HSIdentityValueTransformer : public core::ValueTransformer {
    CORE_OBJECT(HSIdentityValueTransformer)

public:
    core::Value transformedValue(const core::Value& value) const override;
    core::Value reverseTransformedValue(const core::Value& value) const override;
    bool allowsReverseTransformation() const override { return true; }
    std::string transformedValueClass() const override { return "id"; }
};
