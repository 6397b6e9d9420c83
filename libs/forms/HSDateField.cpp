/*
 * Cleans raw input into a date: a text that is wholly one number becomes seconds since the epoch,
 * other texts go through the field's formatter under one process-wide mutex, and numbers and dates
 * are converted or kept. The two ISO formatters are each built lazily once and shared by every
 * field given them.
 */
#include "libs/forms/HSDateField.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "libs/forms/HSFieldText.h"
#include "platform/core/objects/Class.h"

CORE_DEFINE_CLASS(HSDateField, HSField)

namespace {

// A function-local static, made on the first call; this one mutex serialises every formatter, not
// just the shared ISO ones.
std::mutex& formatterMutex() {
    static std::mutex mutex;
    return mutex;
}

// The text as one number with nothing else around it but white space.
std::optional<double> wholeNumber(const std::string& text) {
    std::string trimmed = hsTrimmed(text);
    if (trimmed.empty()) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    double number = std::strtod(trimmed.c_str(), &end);
    // Rejects trailing text, an out-of-range value such as "1e999", and non-finite results such as
    // "inf" or "nan", which then fall through to the formatter.
    if (end != trimmed.c_str() + trimmed.size() || errno == ERANGE || !std::isfinite(number)) return std::nullopt;
    return number;
}

}  // namespace

HSDateField::HSDateField(std::string label, core::Value initialValue, bool required,
                         std::shared_ptr<core::DateFormatter> dateFormatter)
    : HSField(std::move(label), std::move(initialValue), required), dateFormatter_(std::move(dateFormatter)) {}

std::shared_ptr<core::DateFormatter> HSDateField::isoDateFormatter() {
    static std::shared_ptr<core::DateFormatter> formatter;
    static std::once_flag once;
    // call_once makes the first creation thread-safe; later calls return the same shared object.
    std::call_once(once, [] { formatter = std::make_shared<core::DateFormatter>("yyyy-MM-dd HH:mm:ss"); });
    return formatter;
}

std::shared_ptr<core::DateFormatter> HSDateField::isoDayFormatter() {
    static std::shared_ptr<core::DateFormatter> formatter;
    static std::once_flag once;
    std::call_once(once, [] { formatter = std::make_shared<core::DateFormatter>("yyyy-MM-dd"); });
    return formatter;
}

core::Ref<HSDateField> HSDateField::isoDateFieldWithLabel(std::string label, core::Value initialValue, bool required) {
    return std::make_shared<HSDateField>(std::move(label), std::move(initialValue), required, isoDateFormatter());
}

core::Ref<HSDateField> HSDateField::isoDayFieldWithLabel(std::string label, core::Value initialValue, bool required) {
    return std::make_shared<HSDateField>(std::move(label), std::move(initialValue), required, isoDayFormatter());
}

core::Value HSDateField::cleanValue(const core::Value& value, core::ErrorPtr* error) const {
    core::Value cleaned = HSField::cleanValue(value, error);
    if (cleaned.isNilOrNull()) return cleaned;
    if (cleaned.isString()) {
        // Tried before the formatter, so a digit-only text is always a count of seconds even when
        // the formatter could also read it.
        if (auto seconds = wholeNumber(cleaned.string())) return core::Value(core::Date{*seconds});
        std::optional<core::Date> date;
        // A field without a formatter can read only numeric texts; any other text is error 5.
        if (dateFormatter_) {
            std::lock_guard lock(formatterMutex());
            date = dateFormatter_->date(cleaned.string());
        }
        if (!date) return fail(error, HSFieldUnreadableDateError);
        return core::Value(*date);
    }
    if (cleaned.isDate()) return cleaned;
    if (cleaned.isNumber()) return core::Value(core::Date{cleaned.doubleValue()});
    return fail(error, HSFieldInvalidKindError);
}
