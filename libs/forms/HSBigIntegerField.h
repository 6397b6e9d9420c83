#pragma once
// HSBigIntegerField: an integer field whose values become signed 64-bit
// integers; a number beyond that range is error 6 or 7.

#include "libs/forms/HSIntegerField.h"

class HSBigIntegerField : public HSIntegerField {
    CORE_OBJECT(HSBigIntegerField)

public:
    using HSIntegerField::HSIntegerField;

    core::Value cleanedNumber(const core::Value& number, core::ErrorPtr* error) const override;
};
