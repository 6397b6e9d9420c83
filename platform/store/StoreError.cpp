/*
 * Builds the store's errors: makeError puts the description into the user info, combineErrors
 * folds validation errors into one, and fail hands an error to an optional out-pointer while
 * returning false.
 */
#include "platform/store/StoreError.h"

namespace store {

core::ErrorPtr makeError(ErrorCode code, std::string description, core::Dictionary userInfo) {
    userInfo.set(core::Error::LocalizedDescriptionKey, core::Value(std::move(description)));
    return core::Error::make(ErrorDomain, code, std::move(userInfo));
}

core::ErrorPtr combineErrors(const std::vector<core::ErrorPtr>& errors) {
    if (errors.size() == 1) return errors.front();
    core::Array details;
    // Two errors described "a" and "b" give "2 validation errors: a; b;"; an empty list still
    // gives a multiple-errors error, with no details.
    std::string description = std::to_string(errors.size()) + " validation errors:";
    for (const auto& e : errors) {
        details.push_back(core::Value(e->localizedDescription()));
        description += " " + e->localizedDescription() + ";";
    }
    return makeError(ValidationMultipleErrorsError, description,
                     {{DetailedErrorsKey, core::Value(std::move(details))}});
}

bool fail(core::ErrorPtr* error, core::ErrorPtr value) {
    if (error) *error = std::move(value);
    return false;
}

}  // namespace store
