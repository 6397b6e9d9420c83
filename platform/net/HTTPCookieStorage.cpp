/*
 * Keeps the process's cookies in a libcurl share handle, reached through a control easy handle
 * joined to it. Reads list the jar as Netscape-format lines and parse them into HTTPCookie values.
 * Edits rebuild the whole jar: clear it, then load each kept line. Reads and edits first call
 * followDataDirectory so the jar matches the file of the current data directory, and each change
 * ends in save, which writes only persistent, unexpired cookies.
 */
#include "platform/net/HTTPCookieStorage.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>

#include "platform/core/diagnostics/Assert.h"
#include "platform/core/diagnostics/Log.h"
#include "platform/core/files/Paths.h"

namespace net {

namespace {

// Marks an HttpOnly cookie in a Netscape line, so a line starting with it is a cookie and not a
// comment.
constexpr std::string_view HttpOnlyPrefix = "#HttpOnly_";

std::string lowercased(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// One line of the Netscape format: domain, tail-match flag, path, secure
// flag, expiry (seconds since 1970, 0 for a session cookie), name, value.
std::optional<HTTPCookie> parseLine(std::string_view line) {
    HTTPCookie cookie;
    if (line.starts_with(HttpOnlyPrefix)) {
        cookie.isHTTPOnly = true;
        line.remove_prefix(HttpOnlyPrefix.size());
    }
    std::vector<std::string_view> fields;
    // Six tab-ended fields, then the rest of the line as the value, so a tab inside the value
    // stays in it. A line with fewer than six tabs is not a cookie. For example,
    // ".a.test\tTRUE\t/\tFALSE\t0\tsid\t" gives domain "a.test", not host-only, a session cookie
    // named "sid" with an empty value.
    while (fields.size() < 6) {
        std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos) return std::nullopt;
        fields.push_back(line.substr(0, tab));
        line.remove_prefix(tab + 1);
    }
    fields.push_back(line);  // the value may be empty
    std::string_view domain = fields[0];
    if (domain.starts_with('.')) domain.remove_prefix(1);
    cookie.domain = lowercased(domain);
    // Anything but exactly "TRUE" counts as host-only.
    cookie.hostOnly = fields[1] != "TRUE";
    cookie.path = std::string(fields[2]);
    cookie.isSecure = fields[3] == "TRUE";
    // strtoll answers 0 for text it cannot read, so such a line becomes a session cookie.
    long long expires = std::strtoll(std::string(fields[4]).c_str(), nullptr, 10);
    if (expires != 0) cookie.expiresDate = core::Date{static_cast<double>(expires)};
    cookie.name = std::string(fields[5]);
    cookie.value = std::string(fields[6]);
    return cookie;
}

bool isExpired(const HTTPCookie& cookie, std::time_t now) {
    // An expiry equal to now already counts as expired; a session cookie never expires here.
    return cookie.expiresDate && cookie.expiresDate->secondsSince1970 <= static_cast<double>(now);
}

// A cookie's identity for replacing and deleting: value, expiry and flags do not count.
bool sameCookie(const HTTPCookie& a, const HTTPCookie& b) {
    return a.name == b.name && a.domain == b.domain && a.path == b.path;
}

// A host-only cookie needs the exact host. A domain cookie also matches sub-domains on a dot
// boundary: "a.test" matches "x.a.test" but not "xa.test".
bool domainMatches(const HTTPCookie& cookie, const std::string& host) {
    if (host == cookie.domain) return true;
    return !cookie.hostOnly && host.size() > cookie.domain.size() && host.ends_with(cookie.domain) &&
           host[host.size() - cookie.domain.size() - 1] == '.';
}

// "/docs" covers "/docs" and "/docs/x" but not "/docsx"; "/docs/" covers "/docs/x". The index is
// in range because a prefix that is not equal is shorter.
bool pathMatches(const std::string& cookiePath, const std::string& requestPath) {
    if (requestPath == cookiePath) return true;
    return requestPath.starts_with(cookiePath) && (cookiePath.ends_with('/') || requestPath[cookiePath.size()] == '/');
}

}  // namespace

HTTPCookieStorage& HTTPCookieStorage::sharedHTTPCookieStorage() {
    // Never deleted, so the store stays usable through process exit.
    static HTTPCookieStorage* storage = new HTTPCookieStorage();
    return *storage;
}

// The control handle is joined to the share, so COOKIELIST reads and writes on it act on the jar
// that every attached transfer uses.
HTTPCookieStorage::HTTPCookieStorage() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    CURLSH* share = curl_share_init();
    CORE_ASSERT(share, "cannot create the cookie store");
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    share_ = share;
    CURL* control = curl_easy_init();
    CORE_ASSERT(control, "cannot create the cookie store");
    curl_easy_setopt(control, CURLOPT_SHARE, share);
    control_ = control;
}

std::string HTTPCookieStorage::filePath() {
    std::string directory = core::Paths::dataDirectory(false);
    // Empty when there is no data directory, which followDataDirectory takes as no file.
    return directory.empty() ? std::string() : directory + "/" + FileName;
}

void HTTPCookieStorage::followDataDirectory() {
    // The share handle has no locks: every user is on the main thread.
    CORE_CHECK_THREAD(threadChecker_);
    std::string path = filePath();
    // Reloads only on first use or when the file path has moved. save records the path it wrote,
    // so the store's own writes do not cause a reload.
    if (loaded_ && path == loadedPath_) return;
    loaded_ = true;
    loadedPath_ = path;
    std::vector<std::string> saved;
    // No file yet is no cookie yet.
    std::string text = path.empty() ? std::string() : core::Paths::readFile(path).value_or("");
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = std::min(text.find('\n', start), text.size());
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Skips blank lines and comment lines, but keeps lines with the HttpOnly prefix, which are
        // cookies.
        if (line.empty() || (line.starts_with('#') && !line.starts_with(HttpOnlyPrefix))) continue;
        saved.push_back(std::move(line));
    }
    // Clears the jar first, so cookies from the previous directory, session ones included, are
    // dropped.
    replaceAll(saved);
}

void HTTPCookieStorage::attach(void* easy) {
    CORE_CHECK_THREAD(threadChecker_);
    followDataDirectory();
    curl_easy_setopt(static_cast<CURL*>(easy), CURLOPT_SHARE, static_cast<CURLSH*>(share_));
    // An empty file name switches the cookie engine on without reading a file.
    curl_easy_setopt(static_cast<CURL*>(easy), CURLOPT_COOKIEFILE, "");
}

std::vector<std::string> HTTPCookieStorage::lines() {
    std::vector<std::string> out;
    curl_slist* list = nullptr;
    // On failure the list is empty. Otherwise curl allocates the list, and it is freed here.
    if (curl_easy_getinfo(static_cast<CURL*>(control_), CURLINFO_COOKIELIST, &list) != CURLE_OK) return out;
    for (curl_slist* item = list; item; item = item->next) out.emplace_back(item->data);
    curl_slist_free_all(list);
    return out;
}

void HTTPCookieStorage::replaceAll(const std::vector<std::string>& newLines) {
    CURL* control = static_cast<CURL*>(control_);
    // "ALL" empties the jar; each following line is then loaded as one Netscape cookie, so the
    // order matters.
    curl_easy_setopt(control, CURLOPT_COOKIELIST, "ALL");
    for (const std::string& line : newLines) curl_easy_setopt(control, CURLOPT_COOKIELIST, line.c_str());
}

std::vector<HTTPCookie> HTTPCookieStorage::cookies() {
    CORE_CHECK_THREAD(threadChecker_);
    followDataDirectory();
    std::vector<HTTPCookie> out;
    std::time_t now = std::time(nullptr);
    // Expired cookies can still sit in the jar; they are left out here.
    for (const std::string& line : lines()) {
        if (auto cookie = parseLine(line); cookie && !isExpired(*cookie, now)) out.push_back(std::move(*cookie));
    }
    return out;
}

std::vector<HTTPCookie> HTTPCookieStorage::cookiesForURL(const core::URL& url) {
    CORE_CHECK_THREAD(threadChecker_);
    std::string host = lowercased(url.host());
    // An empty URL path counts as "/", and only the https scheme sends secure cookies.
    std::string path = url.path().empty() ? "/" : url.path();
    bool secure = url.scheme() == "https";
    std::vector<HTTPCookie> out;
    for (HTTPCookie& cookie : cookies()) {
        if (domainMatches(cookie, host) && pathMatches(cookie.path, path) && (secure || !cookie.isSecure))
            out.push_back(std::move(cookie));
    }
    return out;
}

void HTTPCookieStorage::deleteCookie(const HTTPCookie& cookie) {
    CORE_CHECK_THREAD(threadChecker_);
    followDataDirectory();
    std::vector<std::string> kept;
    bool found = false;
    for (std::string& line : lines()) {
        auto parsed = parseLine(line);
        // Every line with the same identity goes; lines that do not parse are kept.
        if (parsed && sameCookie(*parsed, cookie))
            found = true;
        else
            kept.push_back(std::move(line));
    }
    // Nothing matched: the jar and the file are left untouched.
    if (!found) return;
    replaceAll(kept);
    save();
}

std::size_t HTTPCookieStorage::deleteCookiesForURL(const core::URL& url) {
    CORE_CHECK_THREAD(threadChecker_);
    return deleteCookies(cookiesForURL(url));
}

std::vector<HTTPCookie> HTTPCookieStorage::cookiesForHost(const std::string& host) {
    CORE_CHECK_THREAD(threadChecker_);
    std::string lowered = lowercased(host);
    std::vector<HTTPCookie> out;
    if (lowered.empty()) return out;
    for (HTTPCookie& cookie : cookies()) {
        if (domainMatches(cookie, lowered)) out.push_back(std::move(cookie));
    }
    return out;
}

std::size_t HTTPCookieStorage::deleteCookiesForHost(const std::string& host) {
    CORE_CHECK_THREAD(threadChecker_);
    return deleteCookies(cookiesForHost(host));
}

// Callers reach the jar through cookies(), which has already followed the data directory. The
// answer is the number of cookies asked for, not the number of lines removed.
std::size_t HTTPCookieStorage::deleteCookies(const std::vector<HTTPCookie>& doomed) {
    if (doomed.empty()) return 0;
    std::vector<std::string> kept;
    for (std::string& line : lines()) {
        auto parsed = parseLine(line);
        bool remove = parsed && std::any_of(doomed.begin(), doomed.end(),
                                            [&](const HTTPCookie& c) { return sameCookie(c, *parsed); });
        if (!remove) kept.push_back(std::move(line));
    }
    replaceAll(kept);
    save();
    return doomed.size();
}

void HTTPCookieStorage::cookiesDidChange() {
    CORE_CHECK_THREAD(threadChecker_);
    save();
}

void HTTPCookieStorage::save() {
    std::string directory = core::Paths::dataDirectory(true);
    // Nothing is written without a data directory; the cookies stay in memory.
    if (directory.empty()) return;  // Paths has said why in the log
    std::string path = directory + "/" + FileName;
    std::string text = "# Netscape HTTP Cookie File\n";
    std::time_t now = std::time(nullptr);
    for (const std::string& line : lines()) {
        auto cookie = parseLine(line);
        // The line is written as listed, so the HttpOnly prefix survives and parseLine reads it
        // back.
        if (cookie && !cookie->isSessionOnly() && !isExpired(*cookie, now)) text += line + "\n";
    }
    // Mode 0600, as a store of session secrets must be.
    if (!core::Paths::writeFileAtomically(path, text)) {
        // On failure the old file stays and the jar is unchanged.
        CORE_LOG("cannot write the cookie file %@: %@", path, std::strerror(errno));
        return;
    }
    // Marks this file as loaded, so the next followDataDirectory does not reload it.
    loadedPath_ = path;
}

}  // namespace net
