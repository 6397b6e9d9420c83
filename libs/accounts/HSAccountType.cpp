/*
 * Base account type: it registers its three properties with the class system under the same names
 * its setters pass to setProperty. It leaves both operations to concrete types, whose overrides
 * replace the bodies here.
 */
#include "libs/accounts/HSAccountType.h"

#include "platform/core/diagnostics/Assert.h"
#include "platform/core/objects/Class.h"

CORE_DEFINE_CLASS(HSAccountType, core::Object, [](core::ClassBuilder<HSAccountType>& c) {
    c.property("accessGranted", &HSAccountType::accessGranted, &HSAccountType::setAccessGranted);
    c.property("accountTypeDescription", &HSAccountType::accountTypeDescription,
               &HSAccountType::setAccountTypeDescription);
    c.property("identifier", &HSAccountType::identifier, &HSAccountType::setIdentifier);
});

// The base type cannot obtain or check accounts by itself, so a type supplied through a plug-in
// must override both methods.
void HSAccountType::requestAccessToAccountsWithOptions(const core::Value&, RequestCompletion) {
    CORE_NOT_IMPLEMENTED();
}

void HSAccountType::checkAccessToAccount(core::Ref<HSAccount>, CheckCompletion) { CORE_NOT_IMPLEMENTED(); }

void HSAccountType::setAccessGranted(bool granted) { setProperty("accessGranted", accessGranted_, granted); }

void HSAccountType::setAccountTypeDescription(std::string description) {
    setProperty("accountTypeDescription", accountTypeDescription_, std::move(description));
}

void HSAccountType::setIdentifier(std::string identifier) {
    setProperty("identifier", identifier_, std::move(identifier));
}
