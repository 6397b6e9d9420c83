/*
 * Checks a raw value against a dictionary of allowed values, maps a display value back to its key,
 * and reports the allowed keys when neither matches.
 */
#include "libs/forms/HSChoiceField.h"

#include "platform/core/objects/Class.h"

CORE_DEFINE_CLASS(HSChoiceField, HSField)

core::Ref<HSChoiceField> HSChoiceField::initWithLabel(std::string label, core::Value initialValue, bool required,
                                                      const core::Value& values) {
    // A values argument that is not a dictionary gives a null field rather than a field with no
    // choices.
    if (!values.isDictionary()) return nullptr;
    return std::make_shared<HSChoiceField>(std::move(label), std::move(initialValue), required, values.dictionary());
}

HSChoiceField::HSChoiceField(std::string label, core::Value initialValue, bool required, core::Dictionary values)
    : HSField(std::move(label), std::move(initialValue), required), values_(std::move(values)) {}

core::Value HSChoiceField::cleanValue(const core::Value& value, core::ErrorPtr* error) const {
    core::Value cleaned = HSField::cleanValue(value, error);
    if (cleaned.isNilOrNull()) return cleaned;
    // An allowed value is tested before any display value, so it wins over a display value equal
    // to it.
    if (values_.contains(cleaned)) return cleaned;
    core::Value shownAs;
    // The loop does not stop at a match, so the last key in the dictionary's iteration order whose
    // display equals the value is returned.
    for (const auto& [key, display] : values_)
        if (display == cleaned) shownAs = key;
    if (!shownAs.isNil()) return shownAs;
    return fail(error, HSFieldInvalidChoiceError, nullptr,
                core::Dictionary{{"value", cleaned}, {"allowedValues", core::Value(values_.keys())}});
}
