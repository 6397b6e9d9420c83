/*
 * Builds shared, immutable Error values, every make overload ending in the dictionary form, and
 * renders them as a sentence for a person or a line for the logs.
 */
#include "platform/core/objects/Error.h"

namespace core {

Error::Error(std::string domain, long code, Dictionary userInfo)
    : domain_(std::move(domain)), code_(code), userInfo_(std::move(userInfo)) {}

ErrorPtr Error::make(std::string domain, long code, Dictionary userInfo) {
    return std::make_shared<const Error>(std::move(domain), code, std::move(userInfo));
}

// Only the description key is set, so UserInfo in description() shows just that entry.
ErrorPtr Error::make(std::string domain, long code, std::string localizedDescription) {
    Dictionary info;
    info.set(LocalizedDescriptionKey, Value(std::move(localizedDescription)));
    return make(std::move(domain), code, std::move(info));
}

ErrorPtr Error::make(std::string domain, long code, std::string sentence, std::string detail) {
    Dictionary info;
    info.set(LocalizedDescriptionKey, Value(std::move(sentence)));
    info.set(DebugDescriptionKey, Value(std::move(detail)));
    return make(std::move(domain), code, std::move(info));
}

std::string Error::localizedDescription() const {
    const Value& d = userInfo_.get(LocalizedDescriptionKey);
    // A value stored under the key that is not a string falls through to the fixed sentence.
    if (d.isString()) return d.string();
    // A person reads this sentence; the domain and code are for the logs
    // (description()).
    return "L\u2019opération n\u2019a pas pu aboutir.";
}

std::string Error::description() const {
    std::string out =
        "Error Domain=" + domain_ + " Code=" + std::to_string(code_) + " \"" + localizedDescription() + "\"";
    // The UserInfo part is left out only when the dictionary is empty.
    if (!userInfo_.empty()) out += " UserInfo=" + Value(userInfo_).description();
    return out;
}

}  // namespace core
