#pragma once
// HSMediumStyleDateValueTransformer: the text of a date in the medium date
// style of the texts' locale, without the time ("14 déc. 2026"); nothing
// for nothing and for anything that is not a date. One way only.

#include "libs/bindings/ValueTransformer.h"

class HSMediumStyleDateValueTransformer : public core::ValueTransformer {
    CORE_OBJECT(HSMediumStyleDateValueTransformer)

public:
    core::Value transformedValue(const core::Value& value) const override;
    bool allowsReverseTransformation() const override { return false; }
    std::string transformedValueClass() const override { return "NSString"; }
};
