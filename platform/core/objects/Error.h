#pragma once
// core::Error: a run-time failure as a value: a string domain, a small
// integer code and a user-info dictionary. Passed as ErrorPtr, null for
// "no error".

#include <memory>
#include <string>

#include "platform/core/objects/Value.h"

namespace core {

class Error;
using ErrorPtr = std::shared_ptr<const Error>;

class Error {
public:
    // The user-info keys of the description and of the underlying error.
    static constexpr const char* LocalizedDescriptionKey = "NSLocalizedDescription";
    static constexpr const char* UnderlyingErrorKey = "NSUnderlyingError";
    // The technical text of a failure (a parser's message, a library's
    // reason), for the log: a person reads the localized description, a
    // French sentence; description() carries both.
    static constexpr const char* DebugDescriptionKey = "NSDebugDescription";
    // An error whose description is `sentence` (French, for a person) and
    // whose technical text is `detail`.
    static ErrorPtr make(std::string domain, long code, std::string sentence, std::string detail);

    Error(std::string domain, long code, Dictionary userInfo = {});
    static ErrorPtr make(std::string domain, long code, Dictionary userInfo = {});
    static ErrorPtr make(std::string domain, long code, std::string localizedDescription);

    const std::string& domain() const noexcept { return domain_; }
    long code() const noexcept { return code_; }
    const Dictionary& userInfo() const noexcept { return userInfo_; }
    // The user info's description, else a French sentence without the
    // domain or code ("L'opération n'a pas pu aboutir.").
    std::string localizedDescription() const;
    // "Error Domain=<domain> Code=<code> \"<description>\" UserInfo=..."
    std::string description() const;

    bool is(std::string_view domain, long code) const noexcept { return domain_ == domain && code_ == code; }

private:
    std::string domain_;
    long code_;
    Dictionary userInfo_;
};

}  // namespace core
