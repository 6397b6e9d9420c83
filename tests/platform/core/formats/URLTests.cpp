/*
 * Checks URL parsing. It covers resolving references against an http base and against file bases,
 * and splitting an absolute URL into its parts. It also covers URIs without "//", rejection of
 * texts that are no absolute URL, file URLs built from paths, and percent-decoding. The file suite
 * parses each resolved URL a second time, so the written text must read back with the same path,
 * query and fragment.
 */
#include <gtest/gtest.h>

#include "platform/core/formats/URL.h"

namespace {

using core::URL;

// Resolution of references against one base: the examples of RFC 3986,
// section 5.4, which browsers and our web clients agree on.
struct Resolution {
    const char* reference;
    const char* expected;
};

void PrintTo(const Resolution& c, std::ostream* os) { *os << '"' << c.reference << '"'; }

class URLResolutionTest : public testing::TestWithParam<Resolution> {};

TEST_P(URLResolutionTest, ResolvesAgainstBase) {
    auto base = URL::parse("http://a/b/c/d;p?q");
    ASSERT_TRUE(base);
    auto resolved = URL::parse(GetParam().reference, *base);
    ASSERT_TRUE(resolved) << GetParam().reference;
    EXPECT_EQ(resolved->absoluteString(), GetParam().expected) << GetParam().reference;
}

INSTANTIATE_TEST_SUITE_P(RFC3986, URLResolutionTest,
                         testing::Values(Resolution{"g", "http://a/b/c/g"}, Resolution{"./g", "http://a/b/c/g"},
                                         Resolution{"g/", "http://a/b/c/g/"}, Resolution{"/g", "http://a/g"},
                                         Resolution{"//g/x", "http://g/x"}, Resolution{"?y", "http://a/b/c/d;p?y"},
                                         Resolution{"g?y#s", "http://a/b/c/g?y#s"},
                                         Resolution{"#s", "http://a/b/c/d;p?q#s"}, Resolution{"", "http://a/b/c/d;p?q"},
                                         Resolution{"..", "http://a/b/"}, Resolution{"../g", "http://a/b/g"},
                                         Resolution{"../../../g", "http://a/g"}, Resolution{"g/../h", "http://a/b/c/h"},
                                         Resolution{"https://other.example/x", "https://other.example/x"}));

// Resolution against file bases: curl writes file URLs without their query
// and an empty path as "(nil)"; resolved URLs keep both right.
struct FileResolution {
    const char* base;
    const char* reference;
    const char* expected;  // nullptr: the reference does not resolve
};

void PrintTo(const FileResolution& c, std::ostream* os) { *os << '"' << c.reference << "\" against " << c.base; }

class URLFileResolutionTest : public testing::TestWithParam<FileResolution> {};

TEST_P(URLFileResolutionTest, ResolvedURLKeepsItsPartsAndParsesAgainToItself) {
    const FileResolution& c = GetParam();
    auto base = URL::parse(c.base);
    ASSERT_TRUE(base);
    auto resolved = URL::parse(c.reference, *base);
    // A null expectation means parse must give no URL, and nothing else is checked.
    if (!c.expected) {
        EXPECT_FALSE(resolved) << resolved->absoluteString();
        return;
    }
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->absoluteString(), c.expected);
    auto again = URL::parse(resolved->absoluteString());
    ASSERT_TRUE(again) << "parses again";
    EXPECT_EQ(again->path(), resolved->path());
    EXPECT_EQ(again->query(), resolved->query());
    EXPECT_EQ(again->fragment(), resolved->fragment());
}

INSTANTIATE_TEST_SUITE_P(FileBase, URLFileResolutionTest,
                         testing::Values(FileResolution{"file:///tmp/a/b.html", "style.css?v=2",
                                                        "file:///tmp/a/style.css?v=2"},
                                         FileResolution{"file:///tmp/a/b.html", "x?q#top", "file:///tmp/a/x?q#top"},
                                         FileResolution{"file:///tmp/a/b.html", "../../../../x", "file:///x"},
                                         FileResolution{"file:///tmp/a/b.html", "g", "file:///tmp/a/g"},
                                         FileResolution{"file:///a/b?q=1#f", "?x", "file:///a/b?x"},
                                         FileResolution{"file:///a/b?q=1#f", "#g", "file:///a/b?q=1#g"},
                                         FileResolution{"file:///a/b?q=1#f", "c", "file:///a/c"},
                                         FileResolution{"file://localhost/a/b", "/", "file:///"},
                                         FileResolution{"file://localhost/a/b", "/?x", "file:///?x"},
                                         FileResolution{"file:///", "x", nullptr},
                                         FileResolution{"file:///tmp/a/b.html", "//elsewhere/x", nullptr},
                                         FileResolution{"http://a/b/c", "file:///tmp/x?y", "file:///tmp/x?y"}));

TEST(URLTest, ComponentsOfAnAbsoluteURL) {
    // scheme() is lower-cased and path() is percent-decoded, while absoluteString() keeps the text
    // as given, "HTTPS" and "%20" included. The query stays encoded and the extension keeps its
    // case.
    auto url = URL::parse("HTTPS://media.example:8443/images/a%20b/cover.large.JPG?w=140&r=1#top");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->absoluteString(), "HTTPS://media.example:8443/images/a%20b/cover.large.JPG?w=140&r=1#top");
    EXPECT_EQ(url->scheme(), "https");
    EXPECT_EQ(url->host(), "media.example");
    EXPECT_EQ(url->port(), 8443);
    EXPECT_EQ(url->path(), "/images/a b/cover.large.JPG");
    EXPECT_EQ(url->query(), "w=140&r=1");
    EXPECT_EQ(url->fragment(), "top");
    EXPECT_EQ(url->lastPathComponent(), "cover.large.JPG");
    EXPECT_EQ(url->pathExtension(), "JPG");
    EXPECT_FALSE(url->isFileURL());
}

TEST(URLTest, MissingPartsAreEmpty) {
    // With no port, port() is empty. For the path "/" the last component is "/" itself and there
    // is no extension.
    auto url = URL::parse("kestrel://radio/");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme(), "kestrel");
    EXPECT_FALSE(url->port());
    EXPECT_EQ(url->query(), "");
    EXPECT_EQ(url->fragment(), "");
    EXPECT_EQ(url->lastPathComponent(), "/");
    EXPECT_EQ(url->pathExtension(), "");

    // A trailing slash is skipped, a leading dot starts no extension, and the IPv6 brackets are
    // not part of host().
    auto dir = URL::parse("http://h/a/b.d/");
    ASSERT_TRUE(dir);
    EXPECT_EQ(dir->lastPathComponent(), "b.d");
    EXPECT_EQ(URL::parse("http://h/.hidden")->pathExtension(), "");
    EXPECT_EQ(URL::parse("http://[::1]:8080/x")->host(), "::1");
}

TEST(URLTest, ReadsURIsWithoutHierarchy) {
    // Without "//", the path runs from the colon to "?", the host is empty and the query keeps its
    // escapes.
    auto mail = URL::parse("MailTo:studio@example.org?subject=Hello%20you#x");
    ASSERT_TRUE(mail);
    EXPECT_EQ(mail->scheme(), "mailto");
    EXPECT_EQ(mail->path(), "studio@example.org");
    EXPECT_EQ(mail->query(), "subject=Hello%20you");
    EXPECT_EQ(mail->fragment(), "x");
    EXPECT_EQ(mail->host(), "");
    EXPECT_EQ(mail->absoluteString(), "MailTo:studio@example.org?subject=Hello%20you#x");
    EXPECT_EQ(URL::parse("tel:+33100000000")->scheme(), "tel");
    // Rejected here: a scheme starting with a digit, an empty scheme, nothing after the colon, a
    // space in the scheme or path, and an underscore in the scheme.
    for (const char* text : {"1tel:+33", ":x", "tel:", "a b:c", "mailto:a b", "ma_il:x"})
        EXPECT_FALSE(URL::parse(text)) << text;
}

TEST(URLTest, RejectsTextsThatAreNoAbsoluteURL) {
    // Relative texts, an empty host, a space in the path or before the scheme, a port above 65535
    // and a raw newline all fail.
    for (const char* text : {"", "radios.json", "/api/radios", "http://", "http://h/a b", " http://h/",
                             "http://h:99999/", "http://h/\n"}) {
        EXPECT_FALSE(URL::parse(text)) << text;
    }
    auto base = URL::parse("http://h/x/");
    EXPECT_FALSE(URL::parse("a b", *base));
    // A space in the reference, or a default URL used as the base, gives no URL.
    EXPECT_FALSE(URL::parse("x", URL()));
}

TEST(URLTest, FileURLsRoundTripTheirPath) {
    URL url = URL::fileURL("/tmp/kestrel cache/100%/é.png");
    EXPECT_TRUE(url.isFileURL());
    // The space, the "%" and the bytes of é are percent-encoded in the text, while path() gives
    // them back decoded.
    EXPECT_EQ(url.absoluteString(), "file:///tmp/kestrel%20cache/100%25/%C3%A9.png");
    EXPECT_EQ(url.path(), "/tmp/kestrel cache/100%/é.png");
    EXPECT_EQ(url.pathExtension(), "png");
    EXPECT_EQ(URL::parse(url.absoluteString()), url);

    // A relative path still gives a path that starts with "/", and its last component is found as
    // usual.
    URL relative = URL::fileURL("images/x.png");
    EXPECT_EQ(relative.path().front(), '/');
    EXPECT_EQ(relative.lastPathComponent(), "x.png");
}

// Each "%XX" gives its byte, in either case; a "%" that starts none stays.
TEST(URLTest, PercentDecodedGivesEachEncodedByteBack) {
    // In "%%41" the lone "%" stays and the following "%41" decodes to "A". A "+" is not turned
    // into a space.
    const std::pair<const char*, const char*> cases[] = {
        {"caf%C3%A9", "café"}, {"%2f%2F", "//"}, {"100%", "100%"},     {"%4", "%4"},
        {"%zz1", "%zz1"},      {"%%41", "%A"},   {"a+b%20c", "a+b c"}, {"", ""},
    };
    for (const auto& [text, decoded] : cases) EXPECT_EQ(URL::percentDecoded(text), decoded) << text;
}

}  // namespace
