#pragma once
// net::URLRequest: one HTTP request to make: the URL, the method, the header
// fields, the body, the time allowed and whether the shared cookie store
// takes part. It is an object so that it can travel through the dynamic
// machinery (a pipeline's input is a core::Value) and be subclassed (a form
// POST request is one). Requests are mutable; copy() gives an independent
// copy of the same class.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"
#include "platform/core/formats/URL.h"
#include "platform/net/HTTPHeaders.h"

namespace net {

class URLRequest : public core::Object {
    CORE_OBJECT(URLRequest)

public:
    // The time allowed for a whole fetch when the caller sets none, in seconds.
    static constexpr double DefaultTimeoutInterval = 60.0;

    URLRequest() = default;
    explicit URLRequest(core::URL url);
    static core::Ref<URLRequest> requestWithURL(core::URL url);

    // An independent copy. Subclasses with state of their own override it.
    virtual core::Ref<URLRequest> copy() const;

    const core::URL& url() const noexcept { return url_; }
    void setURL(core::URL url) { url_ = std::move(url); }

    // "GET" unless set; methods are sent as given.
    const std::string& httpMethod() const noexcept { return method_; }
    void setHTTPMethod(std::string method) { method_ = std::move(method); }

    const HTTPHeaders& allHTTPHeaderFields() const noexcept { return headers_; }
    void setAllHTTPHeaderFields(HTTPHeaders headers) { headers_ = std::move(headers); }
    std::optional<std::string> valueForHTTPHeaderField(std::string_view field) const { return headers_.value(field); }
    // Sets a field; nullopt removes it.
    void setValueForHTTPHeaderField(std::optional<std::string_view> value, std::string_view field);
    void addValueForHTTPHeaderField(std::string_view value, std::string_view field) { headers_.add(field, value); }

    // No body (nullopt) differs from an empty one: a POST with an empty body
    // still says "Content-Length: 0".
    const std::optional<core::Data>& httpBody() const noexcept { return body_; }
    void setHTTPBody(std::optional<core::Data> body) { body_ = std::move(body); }

    // The time allowed for the whole fetch, redirects included, in seconds.
    double timeoutInterval() const noexcept { return timeout_; }
    void setTimeoutInterval(double seconds) { timeout_ = seconds; }

    // Whether the fetch sends the shared store's cookies and keeps the ones
    // the answer sets. On by default.
    bool httpShouldHandleCookies() const noexcept { return handleCookies_; }
    void setHTTPShouldHandleCookies(bool handle) { handleCookies_ = handle; }

    // The largest body, once decoded, that the answer may have (0: the
    // fetcher's own, HTTPFetcher::DefaultMaximumBodySize). A request whose
    // answer is one object or one page sets it, so that an answer far past
    // that size ends the fetch as soon as it passes it, with
    // URLErrorDataLengthExceedsMaximum, before anything holds or reads it.
    std::size_t maximumBodySize() const noexcept { return maximumBodySize_; }
    void setMaximumBodySize(std::size_t bytes) { maximumBodySize_ = bytes; }

    // Equal when URL, method, header fields, body, time-out, cookie handling
    // and largest body are equal.
    bool isEqual(const core::Object& other) const override;
    std::size_t hash() const override;
    // "<URLRequest: GET http://host/path>"
    std::string description() const override;

protected:
    // Copies every field of `other` into this request (for copy() of subclasses).
    void assignFields(const URLRequest& other);

private:
    core::URL url_;
    std::string method_ = "GET";
    HTTPHeaders headers_;
    std::optional<core::Data> body_;
    double timeout_ = DefaultTimeoutInterval;
    bool handleCookies_ = true;
    std::size_t maximumBodySize_ = 0;
};

}  // namespace net
