/*
 * Cleans one raw value against emptiness and builds the field's validation errors. cleanValue
 * passes any non-empty value through unchanged; subclasses call it first and build on its result.
 * stringRepresentationForValue reuses cleanValue for display text, and fail wraps validationError
 * so a failing branch can both set the error and return nothing in one statement.
 */
#include "libs/forms/HSField.h"

#include "platform/core/files/Bundle.h"
#include "platform/core/objects/Class.h"

// Registers label, initialValue and required as readable and writable properties of the class,
// each through its getter and setter.
CORE_DEFINE_CLASS(HSField, core::Object, [](core::ClassBuilder<HSField>& c) {
    c.property("label", &HSField::label, &HSField::setLabel);
    c.property("initialValue", &HSField::initialValue, &HSField::setInitialValue);
    c.property("required", &HSField::isRequired, &HSField::setRequired);
})

HSField::HSField(std::string label, core::Value initialValue, bool required)
    : label_(std::move(label)), initialValue_(std::move(initialValue)), required_(required) {}

bool HSField::valueIsEmpty(const core::Value& value) {
    return value.isNilOrNull() || (value.isString() && value.string().empty());
}

core::Value HSField::cleanValue(const core::Value& value, core::ErrorPtr* error) const {
    // Only emptiness is judged here, so text such as "abc" passes unchanged for a subclass to
    // check.
    if (!valueIsEmpty(value)) return value;
    // An empty value of an optional field becomes the null marker, which subclasses return as is.
    if (!required_) return core::Value::null();
    return fail(error, HSFieldMissingValueError, "missing");
}

std::string HSField::stringRepresentationForValue(const core::Value& value) const {
    // No error pointer is given, so a failing value cleans to nothing and is shown as empty text.
    core::Value cleaned = cleanValue(value, nullptr);
    // An empty optional value cleans to the null marker, whose text "<null>"
    // must not reach the screen.
    return cleaned.isNilOrNull() ? std::string() : cleaned.description();
}

core::ErrorPtr HSField::validationError(long code, const char* reasonKey, core::Dictionary userInfo) {
    // A null key adds no failure reason, leaving `userInfo` as the caller gave it.
    if (reasonKey) {
        userInfo.set(core::Value(HSLocalizedFailureReasonErrorKey),
                     core::Value(core::Bundle::mainBundle()->localizedString(reasonKey, "")));
    }
    return core::Error::make(HSFieldValidationErrorDomain, code, std::move(userInfo));
}

// A null `error` still yields nothing, so callers may clean without asking why a value fails.
core::Value HSField::fail(core::ErrorPtr* error, long code, const char* reasonKey, core::Dictionary userInfo) {
    if (error) *error = validationError(code, reasonKey, std::move(userInfo));
    return core::Value();
}
