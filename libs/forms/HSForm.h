#pragma once
// HSForm: raw values by property name, cleaned each through the field of its
// property into `cleanedData`, with the failures in `errors`. A full cleaning
// runs on the first read of cleanedData, errors or isValid after a change of
// a value, and its results stay until the next change made through
// setValueForFormProperty.
//
// The base stores the property names it is given and has no fields; the
// subclasses (HSModelForm, HSDeclarativeForm) supply both.
//
//   HSModelForm form({}, *entity);
//   form.setValueForFormProperty(core::Value("42"), "identifier");
//   core::Dictionary fields = form.cleanedData();
//   if (!form.isValid()) return fail(form.loggedValidationError());
//
// A form is not shared between threads.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "libs/forms/HSField.h"
#include "platform/core/objects/Error.h"
#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"

// The entry of `errors` that says the form as a whole is invalid when its
// validation callback answers NO without naming errors of its own.
inline constexpr const char* HSFormValidationErrorKey = "HSFormValidation";
inline constexpr const char* HSFormValidationErrorDomain = "rez.azivizivuvuzav.HSFormValidationError";
inline constexpr long HSFormInvalidError = 1;

class HSForm : public core::Object {
    CORE_OBJECT(HSForm)

public:
    // Property name to error, in the order of `properties`, then the
    // validation callback's entries.
    using Errors = std::vector<std::pair<std::string, core::ErrorPtr>>;
    // Validates the form as a whole. It may change the cleaned values; it
    // answers false to reject the form, adding errors by property name.
    using ValidationBlock = std::function<bool(core::Dictionary& cleanedData, Errors& errors)>;

    // initWithFormData:
    explicit HSForm(core::Dictionary data = {});

    core::Dictionary& data() noexcept { return data_; }
    const core::Dictionary& data() const noexcept { return data_; }
    virtual std::vector<std::string> properties() const { return properties_; }
    void setProperties(std::vector<std::string> properties) { properties_ = std::move(properties); }
    const ValidationBlock& formValidationBlock() const noexcept { return formValidationBlock_; }
    void setFormValidationBlock(ValidationBlock block) { formValidationBlock_ = std::move(block); }
    bool isValidated() const noexcept { return validated_; }

    // Stores the value (nothing as the null marker) and marks the form for cleaning.
    void setValueForFormProperty(const core::Value& value, std::string_view property);
    virtual core::Ref<HSField> fieldForPropertyNamed(std::string_view property) const;

    void fullClean();
    const core::Dictionary& cleanedData();
    const Errors& errors();
    bool isValid();
    // The error of one property (or HSFormValidationErrorKey); null for none.
    core::ErrorPtr errorForProperty(std::string_view property);
    // For a caller that gives up on an invalid form: logs every error as
    // "failed to validate: {property = description; ...}" and answers the
    // last one (null when the form has none).
    core::ErrorPtr loggedValidationError();

private:
    void setValidated(bool validated);

    core::Dictionary data_;
    std::vector<std::string> properties_;
    core::Dictionary cleanedData_;
    Errors errors_;
    bool validated_ = false;
    ValidationBlock formValidationBlock_;
};
