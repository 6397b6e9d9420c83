#pragma once
// HSDescriptionValueTransformer: The text form (description) of the value; nothing for nothing.

#include "libs/bindings/ValueTransformer.h"

class HSDescriptionValueTransformer : public core::ValueTransformer {
    CORE_OBJECT(HSDescriptionValueTransformer)

public:
    core::Value transformedValue(const core::Value& value) const override;
    bool allowsReverseTransformation() const override { return false; }
    std::string transformedValueClass() const override { return "NSString"; }
};
