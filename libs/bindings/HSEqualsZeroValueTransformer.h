#pragma once
// HSEqualsZeroValueTransformer: A boolean: whether the value's integer value is 0 (nothing and the null
// marker read as 0, so they give YES).

#include "libs/bindings/ValueTransformer.h"

class HSEqualsZeroValueTransformer : public core::ValueTransformer {
    CORE_OBJECT(HSEqualsZeroValueTransformer)

public:
    core::Value transformedValue(const core::Value& value) const override;
    bool allowsReverseTransformation() const override { return false; }
    std::string transformedValueClass() const override { return "NSNumber"; }
};
