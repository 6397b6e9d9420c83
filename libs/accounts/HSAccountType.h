#pragma once
// HSAccountType: how accounts of one outside service are obtained and
// checked. Each service's own code derives a concrete type from it and
// supplies it through an HSAccountTypePlugin; the account store runs the two
// operations. Each completion is called exactly once, on a thread of the
// type's choosing.

#include <functional>
#include <string>

#include "platform/core/objects/Error.h"
#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"

class HSAccount;

// For account types that report a failed check: a caller that gets an error
// of this domain from a check treats the account as no longer valid.
inline constexpr const char* HSAccountTypeAccountCheckErrorDomain = "HSAccountTypeAccountCheckErrorDomain";

class HSAccountType : public core::Object {
    CORE_OBJECT(HSAccountType)

public:
    using RequestCompletion = std::function<void(core::Ref<HSAccount> account, core::ErrorPtr error)>;
    using CheckCompletion = std::function<void(bool granted, core::ErrorPtr error)>;

    // Obtains an account from the service (for example by posting a login
    // form, `options` telling what to post). On success the account comes
    // with its type, identifier, description, user name and credential set;
    // on failure null and the error.
    virtual void requestAccessToAccountsWithOptions(const core::Value& options, RequestCompletion completion);
    // Checks that `account` is still valid on the service.
    virtual void checkAccessToAccount(core::Ref<HSAccount> account, CheckCompletion completion);

    bool accessGranted() const { return accessGranted_; }
    void setAccessGranted(bool granted);
    const std::string& accountTypeDescription() const { return accountTypeDescription_; }
    void setAccountTypeDescription(std::string description);
    // Accounts are filed under this identifier in the store; the plug-in that
    // supplies the type answers the same string.
    const std::string& identifier() const { return identifier_; }
    void setIdentifier(std::string identifier);

private:
    bool accessGranted_ = false;
    std::string accountTypeDescription_;
    std::string identifier_;
};
