/*
 * Keeps the ad-server configuration in one function-local static record that every static member
 * of AdServer shares, and builds ad request URLs from it. configure and the setters only write the
 * record, and requestURL reads it again at each call. resetForTesting puts all three fields back
 * to their defaults, logging included.
 */
#include "libs/ads/AdServer.h"

#include <cstdio>

#include "platform/core/diagnostics/Log.h"

namespace ads {

const char* const ErrorDomain = "kestrel.ads";

namespace {

struct Configuration {
    unsigned long siteID = 0;
    std::string baseURL;
    bool logging = false;
};

Configuration& configuration() {
    static Configuration shared;
    return shared;
}

// Percent-encodes everything but the unreserved characters, so that a page
// identifier or a target never adds a parameter of its own.
std::string queryEscaped(std::string_view text) {
    // Each byte outside A–Z, a–z, 0–9 and - _ . ~ becomes % followed by two upper-case hex digits:
    // a space gives %20 and & gives %26. Each byte of a multi-byte UTF-8 character is escaped on
    // its own.
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '_' || c == '.' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace

void AdServer::configure(unsigned long siteID, std::string baseURL) {
    configuration().siteID = siteID;
    configuration().baseURL = std::move(baseURL);
    // The message shows only when logging was enabled before this call. Enabling it afterwards, as
    // the header's example does, leaves the configuration unlogged.
    if (configuration().logging) CORE_LOG("ad server: site %lu at %s", siteID, configuration().baseURL.c_str());
}

unsigned long AdServer::siteID() { return configuration().siteID; }

const std::string& AdServer::baseURLString() { return configuration().baseURL; }

std::optional<core::URL> AdServer::requestURL(std::string_view kind, unsigned long formatID, std::string_view pageID,
                                              bool master, std::string_view target) {
    std::string base = configuration().baseURL;
    while (!base.empty() && base.back() == '/') base.pop_back();
    if (base.empty()) return std::nullopt;
    std::string text = base + "/ads?site=" + std::to_string(configuration().siteID) + "&kind=" + queryEscaped(kind) +
                       "&format=" + std::to_string(formatID) + "&page=" + queryEscaped(pageID) +
                       "&master=" + (master ? "1" : "0");
    if (!target.empty()) text += "&target=" + queryEscaped(target);
    auto url = core::URL::parse(text);
    if (!url || (url->scheme() != "http" && url->scheme() != "https")) return std::nullopt;
    return url;
}

bool AdServer::isLoggingEnabled() { return configuration().logging; }

void AdServer::setLoggingEnabled(bool enabled) { configuration().logging = enabled; }

void AdServer::resetForTesting() { configuration() = Configuration{}; }

}  // namespace ads
