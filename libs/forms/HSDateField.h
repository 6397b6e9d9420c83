#pragma once
// HSDateField: a point in time. A text that is wholly one number is a count
// of seconds since 1970-01-01 00:00:00 UTC, as is a number; any other text is
// read with the field's date formatter (error 5 when it cannot be); a date
// passes unchanged; any other kind of value is error 4.
//
// The two shared ISO formatters read and write in the device's time zone and
// locale. Formatters are not safe to use from two threads at once, and the
// fields of the mappers run on the map queue while form screens run on the
// main thread, so every use of a formatter by a field is serialised.

#include <memory>

#include "libs/forms/HSField.h"
#include "platform/core/formats/DateFormatter.h"

class HSDateField : public HSField {
    CORE_OBJECT(HSDateField)

public:
    // initWithLabel:initialValue:required:dateFormatter:
    explicit HSDateField(std::string label = {}, core::Value initialValue = {}, bool required = false,
                         std::shared_ptr<core::DateFormatter> dateFormatter = nullptr);
    static core::Ref<HSDateField> isoDateFieldWithLabel(std::string label, core::Value initialValue, bool required);
    static core::Ref<HSDateField> isoDayFieldWithLabel(std::string label, core::Value initialValue, bool required);
    // "yyyy-MM-dd HH:mm:ss" and "yyyy-MM-dd", made once.
    static std::shared_ptr<core::DateFormatter> isoDateFormatter();
    static std::shared_ptr<core::DateFormatter> isoDayFormatter();

    const std::shared_ptr<core::DateFormatter>& dateFormatter() const noexcept { return dateFormatter_; }

    core::Value cleanValue(const core::Value& value, core::ErrorPtr* error) const override;

private:
    std::shared_ptr<core::DateFormatter> dateFormatter_;
};
