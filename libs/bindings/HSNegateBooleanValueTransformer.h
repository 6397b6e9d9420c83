#pragma once
// HSNegateBooleanValueTransformer: A boolean: the opposite of the value's boolean value, both ways, so a
// view's `hidden` can follow the opposite of a flag and write it back.
// Nothing reads as NO and so gives YES.

#include "libs/bindings/ValueTransformer.h"

class HSNegateBooleanValueTransformer : public core::ValueTransformer {
    CORE_OBJECT(HSNegateBooleanValueTransformer)

public:
    core::Value transformedValue(const core::Value& value) const override;
    core::Value reverseTransformedValue(const core::Value& value) const override;
    bool allowsReverseTransformation() const override { return true; }
    std::string transformedValueClass() const override { return "NSNumber"; }
};
