#pragma once
// HSNumberField: a number with optional bounds. A text is read as a decimal
// number; a text that is not one, or a value of another kind, is error 4.
// The number then goes through cleanedNumber (the conversion of each
// subclass) and the bounds: greater than maxValue is error 6 (tested first),
// smaller than minValue error 7; equal values pass.

#include "libs/forms/HSField.h"

class HSNumberField : public HSField {
    CORE_OBJECT(HSNumberField)

public:
    // initWithLabel:initialValue:required:minValue:maxValue:
    explicit HSNumberField(std::string label = {}, core::Value initialValue = {}, bool required = false,
                           core::Value minValue = {}, core::Value maxValue = {});

    const core::Value& minValue() const noexcept { return minValue_; }
    void setMinValue(core::Value value) { minValue_ = std::move(value); }
    const core::Value& maxValue() const noexcept { return maxValue_; }
    void setMaxValue(core::Value value) { maxValue_ = std::move(value); }

    core::Value cleanValue(const core::Value& value, core::ErrorPtr* error) const override;
    // The conversion hook: the number unchanged here. A subclass whose kind
    // cannot hold the number answers nothing and fills *error.
    virtual core::Value cleanedNumber(const core::Value& number, core::ErrorPtr* error) const;

private:
    core::Value minValue_;
    core::Value maxValue_;
};
