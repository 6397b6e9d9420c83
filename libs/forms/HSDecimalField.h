#pragma once
// HSDecimalField: an exact decimal number with optional bounds. A text is
// read with `decimalSeparator` between the integer and the fraction, whatever
// the device's locale; a text that is not such a number, or a value of
// another kind, is error 4. Greater than maxValue is error 6, smaller than
// minValue error 7.

#include "libs/forms/HSField.h"

class HSDecimalField : public HSField {
    CORE_OBJECT(HSDecimalField)

public:
    // initWithLabel:initialValue:required:minValue:maxValue:decimalSeparator:
    // (an empty separator becomes ".").
    explicit HSDecimalField(std::string label = {}, core::Value initialValue = {}, bool required = false,
                            core::Value minValue = {}, core::Value maxValue = {}, std::string decimalSeparator = ".");
    static core::Ref<HSDecimalField> optionalDecimalField() { return std::make_shared<HSDecimalField>(); }
    static core::Ref<HSDecimalField> requiredDecimalField() {
        return std::make_shared<HSDecimalField>(std::string(), core::Value(), true);
    }

    const core::Value& minValue() const noexcept { return minValue_; }
    void setMinValue(core::Value value) { minValue_ = std::move(value); }
    const core::Value& maxValue() const noexcept { return maxValue_; }
    void setMaxValue(core::Value value) { maxValue_ = std::move(value); }
    const std::string& decimalSeparator() const noexcept { return decimalSeparator_; }
    void setDecimalSeparator(std::string separator) {
        decimalSeparator_ = separator.empty() ? std::string(".") : std::move(separator);
    }

    core::Value cleanValue(const core::Value& value, core::ErrorPtr* error) const override;

private:
    core::Value minValue_;
    core::Value maxValue_;
    std::string decimalSeparator_;
};
