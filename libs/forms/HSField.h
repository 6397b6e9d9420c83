#pragma once
// HSField: cleans one raw value (whatever a decoder or a user produced: a
// text, a number, a date, the null marker or nothing) into the value to keep,
// or says why it cannot. The base handles emptiness: an empty value (nothing,
// the null marker, "") of an optional field cleans to the null marker, of a
// required field to error 1. Each subclass first asks its base class and
// stops when that gives nothing or the null marker.
//
// Errors have the domain HSFieldValidationErrorDomain and the codes below; a
// failure reason, where there is one, is the main bundle's "Localizable" text
// for a fixed key, under "NSLocalizedFailureReason".
//
//   core::ErrorPtr error;
//   core::Value cleaned = HSCharField::requiredCharField()->cleanValue(core::Value(""), &error);
//   // cleaned is nil, error->code() == HSFieldMissingValueError

#include <string>

#include "platform/core/objects/Error.h"
#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"

inline constexpr const char* HSFieldValidationErrorDomain = "rez.azivizivuvuzav.HSFieldValidationError";
inline constexpr const char* HSLocalizedFailureReasonErrorKey = "NSLocalizedFailureReason";

enum HSFieldValidationErrorCode : long {
    HSFieldMissingValueError = 1,
    HSFieldTooShortError = 2,
    HSFieldTooLongError = 3,
    HSFieldInvalidKindError = 4,
    HSFieldUnreadableDateError = 5,
    HSFieldTooBigError = 6,
    HSFieldTooSmallError = 7,
    HSFieldInvalidChoiceError = 8,
};

class HSField : public core::Object {
    CORE_OBJECT(HSField)

public:
    // initWithLabel:initialValue:required:
    explicit HSField(std::string label = {}, core::Value initialValue = {}, bool required = false);

    const std::string& label() const noexcept { return label_; }
    void setLabel(std::string label) { label_ = std::move(label); }
    // Shown by form screens; never used in cleaning.
    const core::Value& initialValue() const noexcept { return initialValue_; }
    void setInitialValue(core::Value value) { initialValue_ = std::move(value); }
    bool isRequired() const noexcept { return required_; }
    void setRequired(bool required) { required_ = required; }

    // The cleaned value, the null marker for an empty optional value, or
    // nothing; an invalid value fills *error when `error` is given.
    virtual core::Value cleanValue(const core::Value& value, core::ErrorPtr* error) const;
    // Nothing, the null marker and the empty text.
    static bool valueIsEmpty(const core::Value& value);
    // The text form of the cleaned value (empty for nothing), for form screens.
    std::string stringRepresentationForValue(const core::Value& value) const;

protected:
    // An error of the field domain; `reasonKey` names the failure reason in
    // the "Localizable" table (none when null).
    static core::ErrorPtr validationError(long code, const char* reasonKey, core::Dictionary userInfo = {});
    // Fills *error when given; answers nothing, for `return fail(...)`.
    static core::Value fail(core::ErrorPtr* error, long code, const char* reasonKey = nullptr,
                            core::Dictionary userInfo = {});

private:
    std::string label_;
    core::Value initialValue_;
    bool required_ = false;
};
