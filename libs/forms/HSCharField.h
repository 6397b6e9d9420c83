#pragma once
// HSCharField: a text with optional bounds on its length in characters. A
// number is taken as its decimal text; any other kind of value is error 4.
// Longer than maxLength is error 3 (tested first), shorter than minLength
// error 2; a text exactly at a bound passes.

#include "libs/forms/HSField.h"

class HSCharField : public HSField {
    CORE_OBJECT(HSCharField)

public:
    // initWithLabel:initialValue:required:minLength:maxLength: (each bound a
    // number, or nothing for none).
    explicit HSCharField(std::string label = {}, core::Value initialValue = {}, bool required = false,
                         core::Value minLength = {}, core::Value maxLength = {});
    static core::Ref<HSCharField> optionalCharField() { return std::make_shared<HSCharField>(); }
    static core::Ref<HSCharField> requiredCharField() {
        return std::make_shared<HSCharField>(std::string(), core::Value(), true);
    }

    const core::Value& minLength() const noexcept { return minLength_; }
    void setMinLength(core::Value length) { minLength_ = std::move(length); }
    const core::Value& maxLength() const noexcept { return maxLength_; }
    void setMaxLength(core::Value length) { maxLength_ = std::move(length); }
    // The form screen masks the input.
    bool isSecured() const noexcept { return secured_; }
    void setSecured(bool secured) { secured_ = secured; }

    core::Value cleanValue(const core::Value& value, core::ErrorPtr* error) const override;

private:
    core::Value minLength_;
    core::Value maxLength_;
    bool secured_ = false;
};
