#pragma once
// net::HTTPCookieStorage: the one cookie store of the process. Every HTTP
// fetch that handles cookies sends from it and keeps in it what the answers
// set, so a session begun by one request (a login) goes with the next ones.
// It is a libcurl share handle under the hood, shared by all transfers.
//
// The store is persisted in the user's data directory as a Netscape cookie
// file ("cookies.txt", mode 0600), rewritten atomically after each change.
// As on the phone, session cookies (no expiry) live only as long as the
// process and are not written.
//
// The store follows the data directory: when that directory changes (each
// test runs in a home of its own) the next use drops the cookies in memory
// and loads the file of the new place.
//
// Main thread only, like the fetches that use it (checked: use from another
// thread stops the program).

#include <string>
#include <vector>

#include "platform/core/threads/ThreadChecker.h"
#include "platform/core/formats/URL.h"
#include "platform/net/HTTPCookie.h"

namespace net {

class HTTPCookieStorage {
public:
    static constexpr const char* FileName = "cookies.txt";

    static HTTPCookieStorage& sharedHTTPCookieStorage();

    // Every cookie held, expired ones left out.
    std::vector<HTTPCookie> cookies();
    // The cookies that a request to `url` would carry: those of its host (or
    // of a domain above it), whose path covers the URL's, secure ones only
    // over https.
    std::vector<HTTPCookie> cookiesForURL(const core::URL& url);
    // Deletes the cookie with the same name, domain and path.
    void deleteCookie(const HTTPCookie& cookie);
    // Deletes every cookie that cookiesForURL(url) lists. Answers how many.
    std::size_t deleteCookiesForURL(const core::URL& url);
    // Every cookie that some request to `host` would carry, whatever its
    // path and scheme: those of the host and of the domains above it.
    std::vector<HTTPCookie> cookiesForHost(const std::string& host);
    // Deletes every cookie that cookiesForHost(host) lists (a session kept
    // under any path of the host goes too). Answers how many.
    std::size_t deleteCookiesForHost(const std::string& host);

    // The file the store is persisted in (in the current data directory).
    static std::string filePath();

    // Used by the fetcher: joins an easy handle (a CURL*) to the store, and
    // tells the store that an answer set cookies, so that it persists them.
    void attach(void* easy);
    void cookiesDidChange();

    HTTPCookieStorage(const HTTPCookieStorage&) = delete;
    HTTPCookieStorage& operator=(const HTTPCookieStorage&) = delete;

private:
    HTTPCookieStorage();
    void followDataDirectory();
    std::vector<std::string> lines();
    void replaceAll(const std::vector<std::string>& lines);
    std::size_t deleteCookies(const std::vector<HTTPCookie>& doomed);
    void save();

    void* share_ = nullptr;    // CURLSH*
    void* control_ = nullptr;  // CURL* joined to the share, used to list and load
    std::string loadedPath_;
    bool loaded_ = false;
    core::ThreadChecker threadChecker_{core::ThreadChecker::mainThread};
};

}  // namespace net
