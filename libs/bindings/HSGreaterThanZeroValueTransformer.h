#pragma once
// HSGreaterThanZeroValueTransformer: A boolean: whether the value's integer value is greater than 0 (nothing
// and the null marker read as 0, a text by its leading integer).

#include "libs/bindings/ValueTransformer.h"

class HSGreaterThanZeroValueTransformer : public core::ValueTransformer {
    CORE_OBJECT(HSGreaterThanZeroValueTransformer)

public:
    core::Value transformedValue(const core::Value& value) const override;
    bool allowsReverseTransformation() const override { return false; }
    std::string transformedValueClass() const override { return "NSNumber"; }
};
