#pragma once
// RUDMutablePOSTURLRequest: an HTTP POST whose body is the form encoding
// ("application/x-www-form-urlencoded") of named fields, made anew at each
// change of a field. Before the first field is set the request has no body.

#include <map>
#include <optional>
#include <string>

#include "platform/net/URLRequest.h"

class RUDMutablePOSTURLRequest : public net::URLRequest {
    CORE_OBJECT(RUDMutablePOSTURLRequest)
public:
    RUDMutablePOSTURLRequest();
    explicit RUDMutablePOSTURLRequest(core::URL url);
    static core::Ref<RUDMutablePOSTURLRequest> requestWithURL(core::URL url);

    core::Ref<net::URLRequest> copy() const override;

    // Sets a field (nullopt removes it) and rebuilds the body.
    void setValueForHTTPFormField(std::optional<std::string> value, const std::string& field);
    // The form encoding of the fields, "name=value" pairs joined by "&", as UTF-8.
    core::Data formHTTPBodyData() const;
    void loadPOSTBody();

    const std::map<std::string, std::string>& parameters() const noexcept { return parameters_; }

private:
    std::map<std::string, std::string> parameters_;
};

// The query-string text of a dictionary, without a leading "?": each key and
// value by its description, escaped, as "key=value", joined by "&", in the
// dictionary's order.
std::string URLQueryString(const core::Dictionary& dictionary);

// Percent-escapes a string for a query or a form body (UTF-8). Only ASCII
// letters and digits and - _ . ! ~ * ' ( ) $ stay as they are.
std::string stringByAddingAllPercentEscapesUsingEncoding(std::string_view text);
