// URL resolution. The input is "BASE\nREFERENCE", or a reference alone,
// resolved against a few fixed bases (web, file and the application's own
// scheme). Every URL that resolution gives parses again to itself, with the
// same parts, and keeps the query and fragment the reference spelled out.

#include <string>
#include <string_view>

#include "fuzz/FuzzTarget.h"
#include "platform/core/formats/URL.h"

namespace fuzz {

namespace {

void checkReadsBackAsItself(const core::URL& url) {
    auto again = core::URL::parse(url.absoluteString());
    KESTREL_FUZZ_CHECK(again.has_value(), "a resolved URL parses again");
    KESTREL_FUZZ_CHECK(*again == url, "it parses to the same text");
    KESTREL_FUZZ_CHECK(again->scheme() == url.scheme() && again->host() == url.host() && again->port() == url.port() &&
                           again->path() == url.path() && again->query() == url.query() &&
                           again->fragment() == url.fragment(),
                       "it parses to the same parts");
    (void)url.lastPathComponent();
    (void)url.pathExtension();
}

// A reference that spells out a query or a fragment gives it to the result.
void checkKeepsQueryAndFragment(std::string_view reference, const core::URL& url) {
    std::size_t hash = reference.find('#');
    if (hash != std::string_view::npos && hash + 1 < reference.size())
        KESTREL_FUZZ_CHECK(!url.fragment().empty(), "the reference's fragment is kept");
    std::size_t question = reference.substr(0, hash).find('?');
    if (question != std::string_view::npos && question + 1 < reference.substr(0, hash).size())
        KESTREL_FUZZ_CHECK(!url.query().empty(), "the reference's query is kept");
}

void resolve(std::string_view reference, const core::URL& base) {
    if (auto url = core::URL::parse(reference, base)) {
        checkReadsBackAsItself(*url);
        checkKeepsQueryAndFragment(reference, *url);
    }
}

}  // namespace

int urlResolution(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t newline = input.find('\n');
    if (newline != std::string_view::npos) {
        if (auto base = core::URL::parse(input.substr(0, newline))) resolve(input.substr(newline + 1), *base);
        return 0;
    }
    static const core::URL bases[] = {
        *core::URL::parse("http://a/b/c/d;p?q#f"),
        *core::URL::parse("file:///tmp/a/b.html?v=1#top"),
        *core::URL::parse("file://localhost/a/b"),
        *core::URL::parse("kestrel://radio/shows/12?x"),
    };
    for (const core::URL& base : bases) resolve(input, base);
    return 0;
}

}  // namespace fuzz

KESTREL_FUZZ_TARGET(fuzz::urlResolution)
