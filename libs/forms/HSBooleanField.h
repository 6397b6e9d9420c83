#pragma once
// HSBooleanField: a flag. Any number passes unchanged; the texts "YES",
// "yes", "Yes", "Y", "y", "TRUE", "true", "True", "T", "t", "1" give YES and
// "NO", "no", "No", "N", "n", "FALSE", "false", "False", "F", "f", "0" give
// NO, exactly as written; anything else is error 4.

#include "libs/forms/HSField.h"

class HSBooleanField : public HSField {
    CORE_OBJECT(HSBooleanField)

public:
    using HSField::HSField;
    static core::Ref<HSBooleanField> optionalBooleanField() { return std::make_shared<HSBooleanField>(); }
    static core::Ref<HSBooleanField> requiredBooleanField() {
        return std::make_shared<HSBooleanField>(std::string(), core::Value(), true);
    }

    core::Value cleanValue(const core::Value& value, core::ErrorPtr* error) const override;
};
