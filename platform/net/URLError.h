#pragma once
// The errors of a fetch that got no usable answer: the transport's own
// failures, as opposed to an answer with a failing status (see
// HTTPFetcher::StatusDomain). The domain and codes are the platform's usual
// ones for URL loading, so that readers can tell a time-out from a refused
// connection.

namespace net {

inline constexpr const char* URLErrorDomain = "NSURLErrorDomain";
// The user-info key under which the failing URL travels (a string).
inline constexpr const char* URLErrorFailingURLStringKey = "NSErrorFailingURLStringKey";

enum URLErrorCode : long {
    URLErrorUnknown = -1,
    URLErrorCancelled = -999,
    URLErrorBadURL = -1000,
    URLErrorTimedOut = -1001,
    URLErrorUnsupportedURL = -1002,
    URLErrorCannotFindHost = -1003,
    URLErrorCannotConnectToHost = -1004,
    URLErrorNetworkConnectionLost = -1005,
    URLErrorHTTPTooManyRedirects = -1007,
    URLErrorNotConnectedToInternet = -1009,
    URLErrorBadServerResponse = -1011,
    URLErrorCannotDecodeContentData = -1016,  // a compressed body that cannot be read
    URLErrorSecureConnectionFailed = -1200,
    URLErrorServerCertificateUntrusted = -1202,
    URLErrorDataLengthExceedsMaximum = -1103,  // a body larger than the fetcher's maximum
};

}  // namespace net
