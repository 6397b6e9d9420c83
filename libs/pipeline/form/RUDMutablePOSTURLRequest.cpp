/*
 * Builds a POST request whose body is the form encoding of a name-to-value table, rebuilt after
 * every field change. Free functions here percent-escape text byte by byte and join a dictionary
 * into query-string text.
 */
#include "libs/pipeline/form/RUDMutablePOSTURLRequest.h"

CORE_DEFINE_CLASS(RUDMutablePOSTURLRequest, net::URLRequest)

RUDMutablePOSTURLRequest::RUDMutablePOSTURLRequest() {
    setHTTPMethod("POST");
    // No body is set here, so a new request has none until its first field is set.
    setValueForHTTPHeaderField("application/x-www-form-urlencoded", "content-type");
}

RUDMutablePOSTURLRequest::RUDMutablePOSTURLRequest(core::URL url) : RUDMutablePOSTURLRequest() {
    setURL(std::move(url));
}

core::Ref<RUDMutablePOSTURLRequest> RUDMutablePOSTURLRequest::requestWithURL(core::URL url) {
    return std::make_shared<RUDMutablePOSTURLRequest>(std::move(url));
}

core::Ref<net::URLRequest> RUDMutablePOSTURLRequest::copy() const {
    auto other = std::make_shared<RUDMutablePOSTURLRequest>();
    other->assignFields(*this);
    // assignFields copies the base request's fields; the parameter table is copied separately so
    // the copy can rebuild the same body.
    other->parameters_ = parameters_;
    return other;
}

void RUDMutablePOSTURLRequest::setValueForHTTPFormField(std::optional<std::string> value, const std::string& field) {
    if (value) {
        parameters_[field] = std::move(*value);
    } else {
        // Erasing an absent field changes nothing, but the body is still rebuilt; removing the
        // last field leaves an empty body rather than none.
        parameters_.erase(field);
    }
    setHTTPBody(std::nullopt);
    loadPOSTBody();
}

core::Data RUDMutablePOSTURLRequest::formHTTPBodyData() const {
    std::string body;
    // std::map orders names by byte value, so {"b": "1", "a": "x y"} gives "a=x%20y&b=1".
    for (const auto& [name, value] : parameters_) {
        if (!body.empty()) body += '&';
        body += stringByAddingAllPercentEscapesUsingEncoding(name);
        body += '=';
        body += stringByAddingAllPercentEscapesUsingEncoding(value);
    }
    return core::Data(body.begin(), body.end());
}

void RUDMutablePOSTURLRequest::loadPOSTBody() { setHTTPBody(formHTTPBodyData()); }

std::string URLQueryString(const core::Dictionary& dictionary) {
    std::string out;
    for (const auto& [key, value] : dictionary) {
        if (!out.empty()) out += '&';
        out += stringByAddingAllPercentEscapesUsingEncoding(key.description());
        out += '=';
        out += stringByAddingAllPercentEscapesUsingEncoding(value.description());
    }
    return out;
}

std::string stringByAddingAllPercentEscapesUsingEncoding(std::string_view text) {
    // Escaping: every byte but the ASCII letters and digits and a few marks
    // is escaped.
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Three characters per byte is the worst case, reached when every byte is escaped.
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '_' || c == '.' || c == '!' || c == '~' || c == '*' || c == '\'' || c == '(' || c == ')' ||
                    c == '$';
        if (keep) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // The high nibble comes first, in uppercase hex: "é" in UTF-8 (bytes C3 A9) gives
            // "%C3%A9".
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}
