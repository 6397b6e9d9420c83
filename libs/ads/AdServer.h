#pragma once
// ads::AdServer: the ad-server client's configuration, set once per launch
// before any ad view loads: the site identifier, the base URL of the ad host
// (used as given) and whether the client logs what it does.
//
//   ads::AdServer::configure(siteID, "http://127.0.0.1:8642");
//   ads::AdServer::setLoggingEnabled(true);
//
// An ad view asks the host with
//   GET <base>/ads?site=<site>&kind=<interstitial|banner>&format=<format>&page=<page>&master=<0|1>[&target=<target>]
// and expects a JSON object: {"image": "<picture URL>", "link": "<URL opened on a tap>"}.
// The picture URL may be relative to the request's; the link is optional.
// Main thread only, like the views that read it.

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/formats/URL.h"

namespace ads {

// The domain of the client's own errors; failures of the transfer keep the
// fetcher's errors (a 404 is net::HTTPFetcher::StatusDomain, code 404).
extern const char* const ErrorDomain;
enum ErrorCode : long {
    ErrorNotConfigured = 1,  // no base URL, or one that is not an absolute URL
    ErrorBadAnswer = 2,      // the answer is not a JSON object with an "image" URL
    ErrorNotAPicture = 3,    // the picture is neither PNG nor JPEG, is damaged, or is larger than any remote
                             // picture may be (RIImageDecoding::MaxPixels, told by its header)
    ErrorTimedOut = 4,       // the ad and its picture did not arrive within the view's timeout
};

class AdServer {
public:
    static void configure(unsigned long siteID, std::string baseURL);
    static unsigned long siteID();
    // The base URL as given (empty before configure).
    static const std::string& baseURLString();
    // The request for one ad, or nullopt when the base URL is missing or not absolute.
    static std::optional<core::URL> requestURL(std::string_view kind, unsigned long formatID, std::string_view pageID,
                                               bool master, std::string_view target);
    static bool isLoggingEnabled();
    static void setLoggingEnabled(bool enabled);
    // Back to the state before configure (tests).
    static void resetForTesting();
};

}  // namespace ads
