/*
 * Cleans raw input into an exact decimal and checks it against optional bounds. Texts are parsed
 * with the field's own separator, decimals pass, doubles and integers are converted, and the
 * result is compared with maxValue before minValue.
 */
#include "libs/forms/HSDecimalField.h"

#include <optional>

#include "libs/forms/HSFieldText.h"
#include "platform/core/objects/Class.h"
#include "platform/core/objects/Decimal.h"
#include "platform/core/diagnostics/Log.h"

CORE_DEFINE_CLASS(HSDecimalField, HSField, [](core::ClassBuilder<HSDecimalField>& c) {
    c.property("minValue", &HSDecimalField::minValue, &HSDecimalField::setMinValue);
    c.property("maxValue", &HSDecimalField::maxValue, &HSDecimalField::setMaxValue);
    c.property("decimalSeparator", &HSDecimalField::decimalSeparator, &HSDecimalField::setDecimalSeparator);
})

namespace {

// Reads "3,25" with the separator ",". The separator is the only mark
// allowed between the integer and the fraction, so with "," the text "3.25"
// is not a number (it would be read as 325 in a locale that groups with ".").
std::optional<core::Decimal> parseDecimal(const std::string& raw, const std::string& separator) {
    std::string text = hsTrimmed(raw);
    // With the separator ".", the text goes to the parser as it is; otherwise a single separator
    // is swapped for ".", and a second one, as in "1,2,3", fails.
    if (separator != ".") {
        if (text.find('.') != std::string::npos) return std::nullopt;
        std::size_t at = text.find(separator);
        if (at != std::string::npos) {
            if (text.find(separator, at + separator.size()) != std::string::npos) return std::nullopt;
            text.replace(at, separator.size(), ".");
        }
    }
    return core::Decimal::parse(text);
}

}  // namespace

HSDecimalField::HSDecimalField(std::string label, core::Value initialValue, bool required, core::Value minValue,
                               core::Value maxValue, std::string decimalSeparator)
    : HSField(std::move(label), std::move(initialValue), required),
      minValue_(std::move(minValue)),
      maxValue_(std::move(maxValue)) {
    // Goes through the setter so that an empty separator becomes ".".
    setDecimalSeparator(std::move(decimalSeparator));
}

core::Value HSDecimalField::cleanValue(const core::Value& value, core::ErrorPtr* error) const {
    core::Value cleaned = HSField::cleanValue(value, error);
    if (cleaned.isNilOrNull()) return cleaned;
    core::Decimal decimal;
    if (cleaned.isString()) {
        auto parsed = parseDecimal(cleaned.string(), decimalSeparator_);
        if (!parsed) return fail(error, HSFieldInvalidKindError);
        decimal = *parsed;
    } else if (cleaned.isDecimal()) {
        decimal = cleaned.decimalValue();
    } else if (cleaned.isNumber()) {
        // Doubles and integers take separate constructors, so an integer never passes through a
        // double.
        decimal = cleaned.isDouble() ? core::Decimal::fromDouble(cleaned.doubleValue())
                                     : core::Decimal(cleaned.integerValue());
    } else {
        // The log is written only when the caller asked for an error.
        if (error) CORE_LOG("Can't make a decimal number out of a %@", cleaned.typeName());
        return fail(error, HSFieldInvalidKindError);
    }
    core::Value number(decimal);
    // Both bounds are inclusive: with maxValue 10, the text "10" passes and "10.01" fails; max is
    // tested first, so if minValue exceeded maxValue a too-big value would report error 6.
    if (maxValue_.isNumber() && number.compare(maxValue_) > 0) return fail(error, HSFieldTooBigError, "too big");
    if (minValue_.isNumber() && number.compare(minValue_) < 0) return fail(error, HSFieldTooSmallError, "too small");
    return number;
}
