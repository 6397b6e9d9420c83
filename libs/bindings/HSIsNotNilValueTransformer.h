#pragma once
// HSIsNotNilValueTransformer: A boolean: whether the value is something (the null marker counts).

#include "libs/bindings/ValueTransformer.h"

class HSIsNotNilValueTransformer : public core::ValueTransformer {
    CORE_OBJECT(HSIsNotNilValueTransformer)

public:
    core::Value transformedValue(const core::Value& value) const override;
    bool allowsReverseTransformation() const override { return false; }
    std::string transformedValueClass() const override { return "NSNumber"; }
};
