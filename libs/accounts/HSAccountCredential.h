#pragma once
// HSAccountCredential: the two secret strings of a service account. For the
// news service they are the login name and the password. A string may be
// missing (a stored item that lacks it), which is not the same as empty.

#include <optional>
#include <string>

#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"

class HSAccountCredential : public core::Object {
    CORE_OBJECT(HSAccountCredential)

public:
    HSAccountCredential() = default;
    HSAccountCredential(std::optional<std::string> oauthToken, std::optional<std::string> oauthTokenSecret);

    const std::optional<std::string>& oauthToken() const { return oauthToken_; }
    void setOauthToken(std::optional<std::string> token);
    const std::optional<std::string>& oauthTokenSecret() const { return oauthTokenSecret_; }
    void setOauthTokenSecret(std::optional<std::string> secret);

    // The credential's description never shows the secrets, so that logging
    // an account or a credential cannot leak them.
    std::string description() const override;

private:
    std::optional<std::string> oauthToken_;
    std::optional<std::string> oauthTokenSecret_;
};
