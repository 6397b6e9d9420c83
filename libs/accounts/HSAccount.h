#pragma once
// HSAccount: the user's sign-in to an outside web service: its type, a
// description chosen by the type, the credential, an identifier unique within
// the account store (it names the account's keychain item) and the user name.

#include <memory>
#include <string>

#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"

class HSAccountCredential;
class HSAccountType;

class HSAccount : public core::Object {
    CORE_OBJECT(HSAccount)

public:
    // An account with nothing set; the account store fills it in.
    HSAccount() = default;
    // An account of `type`, which must not be null.
    explicit HSAccount(core::Ref<HSAccountType> type);

    const core::Ref<HSAccountType>& accountType() const { return accountType_; }
    void setAccountType(core::Ref<HSAccountType> type);
    const std::string& accountDescription() const { return accountDescription_; }
    void setAccountDescription(std::string description);
    const core::Ref<HSAccountCredential>& credential() const { return credential_; }
    void setCredential(core::Ref<HSAccountCredential> credential);
    const std::string& identifier() const { return identifier_; }
    void setIdentifier(std::string identifier);
    const std::string& username() const { return username_; }
    void setUsername(std::string username);

private:
    core::Ref<HSAccountType> accountType_;
    std::string accountDescription_;
    core::Ref<HSAccountCredential> credential_;
    std::string identifier_;
    std::string username_;
};
