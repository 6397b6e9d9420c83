#include "platform/core/formats/URL.h"

#include <curl/curl.h>
#include <unistd.h>

#include <cctype>
#include <memory>

namespace core {

namespace {

struct CurlURLDeleter {
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
using CurlURL = std::unique_ptr<CURLU, CurlURLDeleter>;

// Schemes other than those curl speaks (file, http, kestrel, ...) are still
// URLs for us: the application names resources with its own schemes.
constexpr unsigned int kParseFlags = CURLU_NON_SUPPORT_SCHEME;

// Curl quietly percent-encodes spaces in relative references (it follows
// redirects that way); a URL text with blanks or control characters is a
// mistake of whoever built it, so both forms of parse refuse it.
bool hasForbiddenCharacters(std::string_view text) {
    for (unsigned char c : text) {
        if (c <= 0x20 || c == 0x7f) return true;
    }
    return false;
}

std::string getPart(CURLU* handle, CURLUPart part, unsigned int flags = 0) {
    char* value = nullptr;
    if (curl_url_get(handle, part, &value, flags) != CURLUE_OK || value == nullptr) return {};
    std::string out(value);
    curl_free(value);
    return out;
}

std::string_view withoutFragment(std::string_view text) {
    std::size_t hash = text.find('#');
    return hash == std::string_view::npos ? text : text.substr(0, hash);
}

bool isUnreservedInPath(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/' || c == '!' || c == '$' ||
           c == '&' || c == '\'' || c == '(' || c == ')' || c == '*' || c == '+' || c == ',' || c == ';' || c == '=' ||
           c == ':' || c == '@';
}

// The text of a resolved file URL, from its parts.
std::string fileURLText(CURLU* handle) {
    std::string path = getPart(handle, CURLUPART_PATH);
    std::string text = "file://" + (path.empty() ? std::string("/") : path);
    char* query = nullptr;
    if (curl_url_get(handle, CURLUPART_QUERY, &query, 0) == CURLUE_OK && query != nullptr) {
        text += '?';
        text += query;
    }
    curl_free(query);
    std::string fragment = getPart(handle, CURLUPART_FRAGMENT);
    if (!fragment.empty()) text += "#" + fragment;
    return text;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string URL::percentDecoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Whether the resolved URL holds the query and the fragment that the
// reference `text` spells out (a reference with a query or fragment always
// gives its own to the result).
bool URL::keepsQueryAndFragment(std::string_view text, const URL& url) {
    std::size_t hash = text.find('#');
    // Compared percent-decoded: curl re-encodes a part ("é" as "%c3%a9").
    if (hash != std::string_view::npos && percentDecoded(text.substr(hash + 1)) != percentDecoded(url.fragment_))
        return false;
    std::string_view beforeFragment = text.substr(0, hash);
    std::size_t question = beforeFragment.find('?');
    return question == std::string_view::npos ||
           percentDecoded(beforeFragment.substr(question + 1)) == percentDecoded(url.query_);
}

std::optional<URL> URL::fromCurl(void* opaque, std::string text) {
    auto* handle = static_cast<CURLU*>(opaque);
    URL url;
    url.string_ = std::move(text);
    url.scheme_ = getPart(handle, CURLUPART_SCHEME);
    for (char& c : url.scheme_) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    url.host_ = getPart(handle, CURLUPART_HOST);
    if (url.host_.size() >= 2 && url.host_.front() == '[' && url.host_.back() == ']') {
        url.host_ = url.host_.substr(1, url.host_.size() - 2);
    }
    std::string port = getPart(handle, CURLUPART_PORT);
    if (!port.empty()) url.port_ = std::stoi(port);  // curl has checked it is 0..65535
    url.path_ = getPart(handle, CURLUPART_PATH, CURLU_URLDECODE);
    url.query_ = getPart(handle, CURLUPART_QUERY);
    url.fragment_ = getPart(handle, CURLUPART_FRAGMENT);
    return url;
}

std::optional<URL> URL::parse(std::string_view text) {
    if (text.empty() || hasForbiddenCharacters(text)) return std::nullopt;
    CurlURL handle(curl_url());
    if (!handle) return std::nullopt;
    std::string owned(text);
    if (curl_url_set(handle.get(), CURLUPART_URL, owned.c_str(), kParseFlags) != CURLUE_OK) return parseOpaque(text);
    return fromCurl(handle.get(), std::move(owned));
}

std::optional<URL> URL::parseOpaque(std::string_view text) {
    // "mailto:someone@example.org", "tel:+33100000000": a scheme (a letter,
    // then letters, digits, "+", "-", "."), a colon and a part that is not a
    // hierarchy ("//host/..." is curl's to read, and it refused it).
    std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 >= text.size() || text[colon + 1] == '/')
        return std::nullopt;
    if (!std::isalpha(static_cast<unsigned char>(text[0]))) return std::nullopt;
    for (std::size_t i = 1; i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
    }
    URL url;
    url.string_ = std::string(text);
    url.scheme_ = std::string(text.substr(0, colon));
    for (char& c : url.scheme_) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string_view rest = text.substr(colon + 1);
    std::size_t hash = rest.find('#');
    if (hash != std::string_view::npos) {
        url.fragment_ = std::string(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    }
    std::size_t question = rest.find('?');
    if (question != std::string_view::npos) {
        url.query_ = std::string(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }
    url.path_ = percentDecoded(rest);
    return url;
}

std::optional<URL> URL::parse(std::string_view text, const URL& base) {
    if (base.isEmpty() || hasForbiddenCharacters(text)) return std::nullopt;
    // Curl resolves an empty reference and a fragment-only reference against
    // the base's directory; a link to "#top" means the same document, so
    // those two keep the base's path and query as RFC 3986 resolves them.
    if (text.empty() || text.front() == '#') {
        std::string resolved(withoutFragment(base.string_));
        resolved += text;
        return parse(resolved);
    }
    CurlURL handle(curl_url());
    if (!handle) return std::nullopt;
    // The base's fragment plays no part in resolving a reference that has a
    // path or a query, and curl would carry it into the result.
    std::string baseText(withoutFragment(base.string_));
    if (curl_url_set(handle.get(), CURLUPART_URL, baseText.c_str(), kParseFlags) != CURLUE_OK) {
        return std::nullopt;
    }
    std::string owned(text);
    if (curl_url_set(handle.get(), CURLUPART_URL, owned.c_str(), kParseFlags) != CURLUE_OK) return std::nullopt;
    // Curl writes file URLs without their query (and with "(nil)" for an
    // empty path), so those are written here from their parts.
    std::string resolved = getPart(handle.get(), CURLUPART_SCHEME) == "file" ? fileURLText(handle.get())
                                                                             : getPart(handle.get(), CURLUPART_URL);
    if (resolved.empty()) return std::nullopt;
    std::optional<URL> url = fromCurl(handle.get(), std::move(resolved));
    // Whatever resolution gives must read back as itself, and keep the
    // query and fragment the reference gave; otherwise it has failed.
    std::optional<URL> again = parse(url->string_);
    if (!again || !again->hasSameParts(*url) || !keepsQueryAndFragment(text, *url)) return std::nullopt;
    return url;
}

bool URL::hasSameParts(const URL& other) const {
    return scheme_ == other.scheme_ && host_ == other.host_ && port_ == other.port_ && path_ == other.path_ &&
           query_ == other.query_ && fragment_ == other.fragment_;
}

URL URL::fileURL(std::string_view path) {
    std::string absolute;
    if (path.empty() || path.front() != '/') {
        char buffer[4096];
        if (getcwd(buffer, sizeof buffer) != nullptr) absolute = buffer;
        if (absolute.empty() || absolute.back() != '/') absolute += '/';
    }
    absolute += path;
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text = "file://";
    for (unsigned char c : absolute) {
        if (isUnreservedInPath(c)) {
            text += static_cast<char>(c);
        } else {
            text += '%';
            text += kHex[c >> 4];
            text += kHex[c & 0x0f];
        }
    }
    CurlURL handle(curl_url());
    if (handle && curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), kParseFlags) == CURLUE_OK) {
        if (auto url = fromCurl(handle.get(), text)) return *url;
    }
    // Every byte that could upset the parser is percent-encoded above, so
    // this only happens when curl cannot allocate: keep the text at least.
    URL url;
    url.string_ = std::move(text);
    url.scheme_ = "file";
    url.path_ = std::move(absolute);
    return url;
}

std::optional<int> URL::port() const {
    if (port_ < 0) return std::nullopt;
    return port_;
}

std::string URL::lastPathComponent() const {
    std::string_view p = path_;
    while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
    if (p == "/") return "/";
    std::size_t slash = p.rfind('/');
    return std::string(slash == std::string_view::npos ? p : p.substr(slash + 1));
}

std::string URL::pathExtension() const {
    std::string last = lastPathComponent();
    std::size_t dot = last.rfind('.');
    // A leading dot names a hidden file, not an extension.
    if (dot == std::string::npos || dot == 0) return {};
    return last.substr(dot + 1);
}

}  // namespace core
