#pragma once
// HSIntegerField: a number field whose values become signed 32-bit integers
// (a fraction is dropped). A number outside that range is error 6 or 7
// rather than a wrapped value.

#include "libs/forms/HSNumberField.h"

class HSIntegerField : public HSNumberField {
    CORE_OBJECT(HSIntegerField)

public:
    using HSNumberField::HSNumberField;

    core::Value cleanedNumber(const core::Value& number, core::ErrorPtr* error) const override;

protected:
    // The integer of `number` when it lies within [min, max], else nothing and error 6 or 7.
    static core::Value integerWithin(const core::Value& number, std::int64_t min, std::int64_t max,
                                     core::ErrorPtr* error);
};
