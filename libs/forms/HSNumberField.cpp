/*
 * Reads a raw value as a number, converts it through the subclass hook, then checks the optional
 * bounds.
 */
#include "libs/forms/HSNumberField.h"

#include "libs/forms/HSFieldText.h"
#include "platform/core/objects/Class.h"
#include "platform/core/objects/Decimal.h"

CORE_DEFINE_CLASS(HSNumberField, HSField, [](core::ClassBuilder<HSNumberField>& c) {
    c.property("minValue", &HSNumberField::minValue, &HSNumberField::setMinValue);
    c.property("maxValue", &HSNumberField::maxValue, &HSNumberField::setMaxValue);
})

HSNumberField::HSNumberField(std::string label, core::Value initialValue, bool required, core::Value minValue,
                             core::Value maxValue)
    : HSField(std::move(label), std::move(initialValue), required),
      minValue_(std::move(minValue)),
      maxValue_(std::move(maxValue)) {}

core::Value HSNumberField::cleanValue(const core::Value& value, core::ErrorPtr* error) const {
    // The base handles emptiness first; nothing (required) or the null marker (optional) ends
    // cleaning here.
    core::Value cleaned = HSField::cleanValue(value, error);
    if (cleaned.isNilOrNull()) return cleaned;
    core::Value number;
    if (cleaned.isNumber()) {
        number = cleaned;
    } else if (cleaned.isString()) {
        // Surrounding white space is trimmed before parsing, so " 12 " reads as the decimal 12.
        auto decimal = core::Decimal::parse(hsTrimmed(cleaned.string()));
        // Text that is no number must not pass as "no value": a required
        // field would then let it through.
        if (!decimal) return fail(error, HSFieldInvalidKindError);
        number = core::Value(*decimal);
    } else {
        return fail(error, HSFieldInvalidKindError);
    }
    // A subclass may fail here, such as an integer field given 3000000000; its error is already
    // set.
    number = cleanedNumber(number, error);
    if (number.isNil()) return number;
    // Bounds apply only when they are numbers; with minValue 0 and maxValue 10, "11" is error 6,
    // "-1" error 7 and "10" passes.
    if (maxValue_.isNumber() && number.compare(maxValue_) > 0) return fail(error, HSFieldTooBigError, "too big");
    if (minValue_.isNumber() && number.compare(minValue_) < 0) return fail(error, HSFieldTooSmallError, "too small");
    return number;
}

core::Value HSNumberField::cleanedNumber(const core::Value& number, core::ErrorPtr*) const { return number; }
