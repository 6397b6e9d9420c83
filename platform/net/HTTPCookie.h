#pragma once
// net::HTTPCookie: one cookie of the shared store, as the store lists it.
// The value is a secret of the user's session: never log it.

#include <optional>
#include <string>

#include "platform/core/formats/Date.h"

namespace net {

struct HTTPCookie {
    std::string name;
    std::string value;
    // The host (host-only cookie) or the domain (sent to its sub-domains too),
    // without a leading dot.
    std::string domain;
    bool hostOnly = true;
    std::string path = "/";
    // Nullopt for a session cookie, which lives as long as the process.
    std::optional<core::Date> expiresDate;
    bool isSecure = false;
    bool isHTTPOnly = false;

    bool isSessionOnly() const noexcept { return !expiresDate.has_value(); }
};

}  // namespace net
