#pragma once
// HSFloatField: a number field whose values become double-precision numbers.

#include "libs/forms/HSNumberField.h"

class HSFloatField : public HSNumberField {
    CORE_OBJECT(HSFloatField)

public:
    using HSNumberField::HSNumberField;

    core::Value cleanedNumber(const core::Value& number, core::ErrorPtr* error) const override;
};
