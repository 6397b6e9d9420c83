/*
 * Defines HSAccount's five properties for the core object system and implements its setters. Each
 * setter hands the new value, with the property's registered name, to setProperty instead of
 * assigning the field itself. The constructor that takes a type asserts that it is non-null, while
 * the default constructor leaves every field empty.
 */
#include "libs/accounts/HSAccount.h"

#include "libs/accounts/HSAccountCredential.h"
#include "libs/accounts/HSAccountType.h"
#include "platform/core/diagnostics/Assert.h"
#include "platform/core/objects/Class.h"

// Each name registered here is the same string its setter passes to setProperty, so renaming a
// property means changing it in both places.
CORE_DEFINE_CLASS(HSAccount, core::Object, [](core::ClassBuilder<HSAccount>& c) {
    c.property("accountType", &HSAccount::accountType, &HSAccount::setAccountType);
    c.property("accountDescription", &HSAccount::accountDescription, &HSAccount::setAccountDescription);
    c.property("credential", &HSAccount::credential, &HSAccount::setCredential);
    c.property("identifier", &HSAccount::identifier, &HSAccount::setIdentifier);
    c.property("username", &HSAccount::username, &HSAccount::setUsername);
});

HSAccount::HSAccount(core::Ref<HSAccountType> type) : accountType_(std::move(type)) {
    CORE_ASSERT(accountType_, "Invalid parameter not satisfying: %s", "type != nil");
}

void HSAccount::setAccountType(core::Ref<HSAccountType> type) {
    setProperty("accountType", accountType_, std::move(type));
}

void HSAccount::setAccountDescription(std::string description) {
    setProperty("accountDescription", accountDescription_, std::move(description));
}

void HSAccount::setCredential(core::Ref<HSAccountCredential> credential) {
    setProperty("credential", credential_, std::move(credential));
}

void HSAccount::setIdentifier(std::string identifier) { setProperty("identifier", identifier_, std::move(identifier)); }

void HSAccount::setUsername(std::string username) { setProperty("username", username_, std::move(username)); }
