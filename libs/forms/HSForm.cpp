#include "libs/forms/HSForm.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/core/diagnostics/Log.h"
#include "platform/core/files/Bundle.h"
#include "platform/core/objects/Class.h"

CORE_DEFINE_CLASS(HSForm, core::Object, [](core::ClassBuilder<HSForm>& c) {
    c.property("validated", &HSForm::isValidated);
    c.property("isValid", "BOOL", [](const core::Object& o) {
        return core::Value(const_cast<HSForm&>(static_cast<const HSForm&>(o)).isValid());
    });
    c.keyPathsAffecting("isValid", {"validated"});
})

namespace {

// The key of a property in a form's data and cleaned data: one text per
// name for the process, shared by every form, rather than a new one per
// form and property (the mappers of a listing of 100,000 radios fill a
// form per radio, and their records keep the cleaned data). Up to a few
// hundred names; past that, keys are made as before.
core::Value hsFormSharedPropertyKey(std::string_view name) {
    constexpr std::size_t kMostNames = 512;
    static std::mutex mutex;
    static auto* keys = new std::unordered_map<std::string, core::Value>;  // lives for the process
    std::string text(name);
    std::lock_guard lock(mutex);
    auto found = keys->find(text);
    if (found != keys->end()) return found->second;
    core::Value key(name);
    if (keys->size() < kMostNames) keys->emplace(std::move(text), key);
    return key;
}

}  // namespace

HSForm::HSForm(core::Dictionary data) : data_(std::move(data)) {}

void HSForm::setValidated(bool validated) {
    if (validated == validated_) return;
    setProperty("validated", validated_, validated);
}

void HSForm::setValueForFormProperty(const core::Value& value, std::string_view property) {
    data_.set(hsFormSharedPropertyKey(property), value.isNil() ? core::Value::null() : value);
    setValidated(false);
}

core::Ref<HSField> HSForm::fieldForPropertyNamed(std::string_view) const { return nullptr; }

void HSForm::fullClean() {
    core::Dictionary cleaned;
    Errors errors;
    for (const auto& name : properties()) {
        auto field = fieldForPropertyNamed(name);
        if (!field) continue;
        core::ErrorPtr error;
        core::Value value = field->cleanValue(data_.get(name), &error);
        if (!value.isNil()) {
            cleaned.set(hsFormSharedPropertyKey(name), std::move(value));
        } else if (error) {
            errors.emplace_back(name, std::move(error));
        }
    }
    if (formValidationBlock_) {
        Errors extra;
        if (!formValidationBlock_(cleaned, extra)) {
            // A rejection must make the form invalid even when the callback
            // names no error: otherwise a rejected form reads as valid.
            if (extra.empty()) {
                extra.emplace_back(
                    HSFormValidationErrorKey,
                    core::Error::make(HSFormValidationErrorDomain, HSFormInvalidError,
                                      core::Dictionary{{HSLocalizedFailureReasonErrorKey,
                                                        core::Bundle::mainBundle()->localizedString("invalid", "")}}));
            }
            for (auto& [name, error] : extra) {
                auto existing =
                    std::find_if(errors.begin(), errors.end(), [&](const auto& e) { return e.first == name; });
                if (existing != errors.end()) {
                    existing->second = std::move(error);
                } else {
                    errors.emplace_back(name, std::move(error));
                }
            }
        }
    }
    errors_ = std::move(errors);
    cleanedData_ = std::move(cleaned);
    setValidated(true);
}

const core::Dictionary& HSForm::cleanedData() {
    if (!validated_) fullClean();
    return cleanedData_;
}

const HSForm::Errors& HSForm::errors() {
    if (!validated_) fullClean();
    return errors_;
}

bool HSForm::isValid() { return errors().empty(); }

core::ErrorPtr HSForm::errorForProperty(std::string_view property) {
    for (const auto& [name, error] : errors())
        if (name == property) return error;
    return nullptr;
}

core::ErrorPtr HSForm::loggedValidationError() {
    core::Dictionary described;
    for (const auto& [property, propertyError] : errors()) {
        described.set(property, core::Value(propertyError ? propertyError->description() : std::string()));
    }
    CORE_LOG("failed to validate: %@", core::Value(std::move(described)));
    return errors().empty() ? nullptr : errors().back().second;
}
