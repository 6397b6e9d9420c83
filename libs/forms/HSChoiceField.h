#pragma once
// HSChoiceField: one of a fixed set of values. `values` maps each allowed
// value to its display value; a raw value is accepted as an allowed value or
// as a display value (which gives the last allowed value shown that way).
// Anything else is error 8, whose user information holds the raw value under
// "value" and the allowed values under "allowedValues".

#include "libs/forms/HSField.h"

class HSChoiceField : public HSField {
    CORE_OBJECT(HSChoiceField)

public:
    // initWithLabel:initialValue:required:values: null when `values` is no dictionary.
    static core::Ref<HSChoiceField> initWithLabel(std::string label, core::Value initialValue, bool required,
                                                  const core::Value& values);
    HSChoiceField(std::string label, core::Value initialValue, bool required, core::Dictionary values);
    HSChoiceField() = default;

    const core::Dictionary& values() const noexcept { return values_; }

    core::Value cleanValue(const core::Value& value, core::ErrorPtr* error) const override;

private:
    core::Dictionary values_;
};
