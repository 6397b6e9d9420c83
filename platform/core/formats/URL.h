#pragma once
// core::URL: an absolute URL, read with curl's URL API.
//
// absoluteString() is the text as it was given (resolved URLs are the text
// that resolution produced); the components are curl's reading of that text,
// taken once when the URL is made, so reading them is cheap.
//
//   auto base = core::URL::parse("http://radio.example/api/v1/");
//   auto url = core::URL::parse("../radios.json?a=10", *base);
//   url->absoluteString();  // "http://radio.example/api/radios.json?a=10"
//   url->pathExtension();   // "json"

#include <optional>
#include <string>
#include <string_view>

namespace core {

class URL {
public:
    URL() = default;
    // Parses an absolute URL ("scheme://...") or a URI without hierarchy
    // ("mailto:a@b.org", "tel:+33100000000": scheme and path, no host);
    // nullopt for anything else, including texts with spaces or control
    // characters.
    static std::optional<URL> parse(std::string_view text);
    // Resolves `text` (absolute or relative: "../a?b", "/x", "?q", "#f",
    // "//host/p") against `base`, as a browser resolves a link. The result
    // always parses again to itself and keeps the reference's query and
    // fragment; a reference that cannot be resolved so gives nullopt.
    static std::optional<URL> parse(std::string_view text, const URL& base);
    // A file URL for a file-system path; a relative path is taken from the
    // current directory. path() gives the path back.
    static URL fileURL(std::string_view path);

    const std::string& absoluteString() const noexcept { return string_; }
    bool isEmpty() const noexcept { return string_.empty(); }

    const std::string& scheme() const noexcept { return scheme_; }      // lower case
    const std::string& host() const noexcept { return host_; }          // without IPv6 brackets
    std::optional<int> port() const;                                    // only when written
    const std::string& path() const noexcept { return path_; }          // percent-decoded
    const std::string& query() const noexcept { return query_; }        // as written, without "?"; empty when none
    const std::string& fragment() const noexcept { return fragment_; }  // as written, without "#"
    // The last segment of the path, trailing slashes ignored ("/" for the root).
    std::string lastPathComponent() const;
    // What follows the last "." of the last path component, "" when none.
    std::string pathExtension() const;
    bool isFileURL() const noexcept { return scheme_ == "file"; }

    // Each "%XX" (two hexadecimal digits) back to its byte; a "%" that
    // starts no such sequence stays as it is.
    static std::string percentDecoded(std::string_view text);

    friend bool operator==(const URL& a, const URL& b) { return a.string_ == b.string_; }

private:
    static std::optional<URL> fromCurl(void* handle, std::string text);
    // A URI without hierarchy ("mailto:a@b.org", "tel:+331"): its scheme, and
    // the rest as path (percent-decoded), query and fragment; no host.
    static std::optional<URL> parseOpaque(std::string_view text);
    static bool keepsQueryAndFragment(std::string_view text, const URL& url);
    bool hasSameParts(const URL& other) const;

    std::string string_;
    std::string scheme_;
    std::string host_;
    std::string path_;
    std::string query_;
    std::string fragment_;
    int port_ = -1;
};

}  // namespace core
