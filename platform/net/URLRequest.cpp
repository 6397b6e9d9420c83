/*
 * Builds, copies, edits and compares requests. copy() makes a plain URLRequest and fills it
 * through assignFields, which a subclass's own copy() can reuse. isEqual compares every field that
 * assignFields copies, while hash mixes only the URL string and the method.
 */
#include "platform/net/URLRequest.h"

#include <functional>

namespace net {

CORE_DEFINE_CLASS(URLRequest, core::Object)

URLRequest::URLRequest(core::URL url) : url_(std::move(url)) {}

core::Ref<URLRequest> URLRequest::requestWithURL(core::URL url) { return std::make_shared<URLRequest>(std::move(url)); }

core::Ref<URLRequest> URLRequest::copy() const {
    // This is always a base-class object, so a subclass keeps its class and its own state only by
    // overriding copy().
    auto request = std::make_shared<URLRequest>();
    request->assignFields(*this);
    return request;
}

void URLRequest::assignFields(const URLRequest& other) {
    url_ = other.url_;
    method_ = other.method_;
    headers_ = other.headers_;
    body_ = other.body_;
    timeout_ = other.timeout_;
    handleCookies_ = other.handleCookies_;
    maximumBodySize_ = other.maximumBodySize_;
}

void URLRequest::setValueForHTTPHeaderField(std::optional<std::string_view> value, std::string_view field) {
    if (value)
        headers_.set(field, *value);
    else
        headers_.remove(field);
}

bool URLRequest::isEqual(const core::Object& other) const {
    if (this == &other) return true;
    const auto* request = dynamic_cast<const URLRequest*>(&other);
    // The class check makes a subclass instance unequal to a plain request with the same fields.
    return request && &request->objectClass() == &objectClass() && url_ == request->url_ &&
           method_ == request->method_ && headers_ == request->headers_ && body_ == request->body_ &&
           timeout_ == request->timeout_ && handleCookies_ == request->handleCookies_ &&
           maximumBodySize_ == request->maximumBodySize_;
}

std::size_t URLRequest::hash() const {
    // The shift keeps equal URL and method hashes from cancelling to zero under XOR.
    return std::hash<std::string>()(url_.absoluteString()) ^ (std::hash<std::string>()(method_) << 1);
}

std::string URLRequest::description() const {
    return "<" + className() + ": " + method_ + " " + url_.absoluteString() + ">";
}

}  // namespace net
