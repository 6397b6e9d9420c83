#pragma once
// HSIsNilValueTransformer: A boolean: whether the value is nothing (the null marker and the empty text
// are values, so they give NO).

#include "libs/bindings/ValueTransformer.h"

class HSIsNilValueTransformer : public core::ValueTransformer {
    CORE_OBJECT(HSIsNilValueTransformer)

public:
    core::Value transformedValue(const core::Value& value) const override;
    bool allowsReverseTransformation() const override { return false; }
    std::string transformedValueClass() const override { return "NSNumber"; }
};
