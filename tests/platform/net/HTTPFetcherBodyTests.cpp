// Answer bodies through the fetcher: compressed bodies are decoded, a
// compressed stream cut short is an error like a plain body cut short, and
// no body passes the fetcher's maximum size, however well it compresses.

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>

#include "platform/core/threads/RunLoop.h"
#include "platform/net/HTTPFetcher.h"
#include "platform/net/URLError.h"
#include "tests/platform/net/FetchResult.h"
#include "tests/support/FixtureServer.h"

using testsupport::FixtureServer;
using namespace nettest;

namespace {

// Selects the framing around a deflate stream: gzip header and trailer, zlib header, or none.
enum class Wrapper { Gzip, Zlib, Raw };

// `text` compressed in one stream of the given wrapper.
std::string compressed(const std::string& text, Wrapper wrapper) {
    // zlib's convention: adding 16 to the window bits writes gzip framing, plain MAX_WBITS writes
    // a zlib header, and a negative value writes raw deflate.
    int windowBits = wrapper == Wrapper::Gzip ? 16 + MAX_WBITS : wrapper == Wrapper::Zlib ? MAX_WBITS : -MAX_WBITS;
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound gives the worst-case output size, so the single deflate call with Z_FINISH
    // below completes the stream at once and must return Z_STREAM_END.
    std::string out(deflateBound(&stream, text.size()), '\0');
    // zlib's input pointer is not const; deflate only reads it.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    // Trims the worst-case buffer to the bytes actually written.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// `count` zero bytes in gzip, made piece by piece.
std::string gzipOfZeros(std::size_t count) {
    // Reuses one 1 MiB buffer of zeros as input many times, so the whole count never sits in
    // memory; only the small compressed output grows.
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    const std::string zeros(1024 * 1024, '\0');
    std::string out;
    char buffer[64 * 1024];
    for (std::size_t left = count; left > 0 || stream.avail_in > 0;) {
        // Final once the remaining count fits in one buffer; from then on deflate is asked to
        // finish. For 256 MiB this happens on the 256th chunk, when exactly 1 MiB is left. A count
        // of zero skips the loop and yields an empty string.
        bool last = left <= zeros.size();
        if (stream.avail_in == 0) {
            std::size_t size = last ? left : zeros.size();
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
            stream.avail_in = static_cast<uInt>(size);
            left -= size;
        }
        int result;
        // Keeps calling deflate while it fills the whole 64 KiB buffer, since a full buffer means
        // more output may be pending.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof buffer;
            result = deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            out.append(buffer, sizeof buffer - stream.avail_out);
        } while (stream.avail_out == 0);
        // Z_STREAM_END comes only after Z_FINISH and all output is drained, ending the loop even
        // though the outer condition would also stop it.
        if (result == Z_STREAM_END) break;
    }
    deflateEnd(&stream);
    return out;
}

// A text that compresses, but not to nothing: its half is a real half.
std::string sampleText() {
    std::string text;
    // Varying ids keep the text from compressing to almost nothing, so half of its compressed form
    // is cut inside real data.
    for (int i = 0; i < 400; ++i) text += "{\"id\": " + std::to_string(i * 7919 % 1000) + ", \"title\": \"show\"},";
    return text;
}

class HTTPFetcherBodyTest : public testing::Test {
protected:
    // Fetches `path` with the given maximum body size (0: the default).
    // `maximum` set on the fetcher, or on the request it is made from.
    std::shared_ptr<FetchResult> fetchWithMaximum(const std::string& path, std::size_t maximum,
                                                  bool onRequest = false) {
        // Unlike startFetch, the completion holds the fetcher strongly, so its status code is
        // still readable when the completion runs.
        auto result = std::make_shared<FetchResult>();
        auto request = requestFor(server.url(path));
        if (onRequest) request->setMaximumBodySize(maximum);
        auto fetcher = net::HTTPFetcher::fetcherWithRequest(*request);
        // Checked before any setter on the fetcher: a maximum set on the request carries into the
        // fetcher made from it, otherwise the fetcher starts at the default.
        EXPECT_EQ(fetcher->maximumBodySize(),
                  onRequest && maximum ? maximum : net::HTTPFetcher::DefaultMaximumBodySize);
        // A zero maximum leaves the default in place.
        if (maximum && !onRequest) fetcher->setMaximumBodySize(maximum);
        fetcher->beginFetch([result, fetcher](core::Data body, core::ErrorPtr error) {
            result->calls++;
            result->done = true;
            result->body.assign(body.begin(), body.end());
            result->error = std::move(error);
            result->status = fetcher->statusCode();
        });
        core::RunLoop::main().runUntil([&] { return result->done; }, 30);
        return result;
    }

    FixtureServer server;
};

// ---- codings ------------------------------------------------------------------

struct CodingCase {
    const char* name;
    const char* coding;  // Content-Encoding
    std::string body;    // sent as is, with a matching Content-Length
    long errorCode;      // 0: the body decodes to sampleText()
};

// Makes gtest print the case name instead of dumping the binary body.
void PrintTo(const CodingCase& c, std::ostream* os) { *os << c.name; }

class HTTPFetcherCodingTest : public HTTPFetcherBodyTest, public testing::WithParamInterface<CodingCase> {};

TEST_P(HTTPFetcherCodingTest, CompressedBodyIsDecodedWholeOrNotAtAll) {
    const CodingCase& c = GetParam();
    server.answer("/coded",
                  {.contentType = "application/json", .body = c.body, .headers = {{"Content-Encoding", c.coding}}});

    auto result = fetch(*requestFor(server.url("/coded")));

    ASSERT_TRUE(result->done);
    EXPECT_EQ(result->calls, 1);
    EXPECT_EQ(result->status, 200);
    if (c.errorCode == 0) {
        EXPECT_EQ(result->error, nullptr) << result->error->description();
        EXPECT_EQ(result->body, sampleText());
    } else {
        ASSERT_NE(result->error, nullptr);
        // Each failing case must fail with its own URL error code, not just any error.
        EXPECT_TRUE(result->error->is(net::URLErrorDomain, c.errorCode)) << result->error->description();
        EXPECT_TRUE(result->body.empty()) << "half a body is never handed on";
    }
    ASSERT_EQ(server.requestCount(), 1u);
    // The fetcher advertises both codings it decodes on every request.
    EXPECT_EQ(server.requests()[0].header("Accept-Encoding"), "gzip, deflate");
}

std::string halfOf(const std::string& text) { return text.substr(0, text.size() / 2); }

// Cases: an upper-case coding name still matches; two gzip members back to back decode as one
// body; "gzip, gzip" is undone twice. Truncated streams are sent with a Content-Length that
// matches the truncated bytes, so only the decoder can tell they end early. Dropping the last 4
// bytes removes part of the gzip trailer; the first 10 bytes are the gzip header alone.
INSTANTIATE_TEST_SUITE_P(
    Codings, HTTPFetcherCodingTest,
    testing::Values(CodingCase{"Gzip", "gzip", compressed(sampleText(), Wrapper::Gzip), 0},
                    CodingCase{"Deflate", "deflate", compressed(sampleText(), Wrapper::Zlib), 0},
                    CodingCase{"RawDeflate", "deflate", compressed(sampleText(), Wrapper::Raw), 0},
                    CodingCase{"TwoGzipMembers", "GZIP",
                               compressed(sampleText().substr(0, 100), Wrapper::Gzip) +
                                   compressed(sampleText().substr(100), Wrapper::Gzip),
                               0},
                    CodingCase{"GzipTwiceOver", "gzip, gzip",
                               compressed(compressed(sampleText(), Wrapper::Gzip), Wrapper::Gzip), 0},
                    // The stream ends early while the byte count matches the
                    // Content-Length: cut short all the same.
                    CodingCase{"GzipCutShort", "gzip", halfOf(compressed(sampleText(), Wrapper::Gzip)),
                               net::URLErrorNetworkConnectionLost},
                    CodingCase{"GzipWithoutTrailer", "gzip",
                               compressed(sampleText(), Wrapper::Gzip)
                                   .substr(0, compressed(sampleText(), Wrapper::Gzip).size() - 4),
                               net::URLErrorNetworkConnectionLost},
                    CodingCase{"DeflateCutShort", "deflate", halfOf(compressed(sampleText(), Wrapper::Zlib)),
                               net::URLErrorNetworkConnectionLost},
                    CodingCase{"GzipHeaderOnly", "gzip", compressed(sampleText(), Wrapper::Gzip).substr(0, 10),
                               net::URLErrorNetworkConnectionLost},
                    CodingCase{"NotGzipAtAll", "gzip", sampleText(), net::URLErrorCannotDecodeContentData},
                    CodingCase{"UnknownCoding", "br", sampleText(), net::URLErrorCannotDecodeContentData}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// ---- maximum size ---------------------------------------------------------------

TEST_F(HTTPFetcherBodyTest, BodyThatInflatesPastTheDefaultMaximumIsAnError) {
    // About 260 KB of gzip that inflate to 256 MiB of zeros.
    std::string bomb = gzipOfZeros(256u * 1024 * 1024);
    // The compressed body is far below the default maximum, so only the decoded size can trip the
    // limit.
    ASSERT_LT(bomb.size(), 300u * 1024);
    server.answer("/bomb",
                  {.contentType = "application/json", .body = bomb, .headers = {{"Content-Encoding", "gzip"}}});

    // Zero keeps the default maximum.
    auto result = fetchWithMaximum("/bomb", 0);

    ASSERT_TRUE(result->done);
    ASSERT_NE(result->error, nullptr);
    EXPECT_TRUE(result->error->is(net::URLErrorDomain, net::URLErrorDataLengthExceedsMaximum))
        << result->error->description();
    EXPECT_TRUE(result->body.empty());
}

// fits tells whether the decoded body should arrive; onRequest moves the maximum from the fetcher
// to the request.
struct LimitCase {
    const char* name;
    std::size_t maximum;
    bool gzip;
    bool fits;
    bool onRequest = false;  // the request's maximum rather than the fetcher's
};

class HTTPFetcherLimitTest : public HTTPFetcherBodyTest, public testing::WithParamInterface<LimitCase> {};

TEST_P(HTTPFetcherLimitTest, MaximumCountsTheDecodedBody) {
    const LimitCase& c = GetParam();
    const std::string text = sampleText();
    FixtureServer::Answer answer{.contentType = "application/json", .body = text};
    if (c.gzip) {
        answer.body = compressed(text, Wrapper::Gzip);
        answer.headers = {{"Content-Encoding", "gzip"}};
        // Keeps the gzip cases meaningful: if the sent bytes were already over, the test could not
        // tell whether the decoded size is counted.
        ASSERT_LT(answer.body.size(), c.maximum) << "only the decoded size can pass the maximum";
    }
    server.answer("/sized", answer);

    auto result = fetchWithMaximum("/sized", c.maximum, c.onRequest);

    ASSERT_TRUE(result->done);
    EXPECT_EQ(result->status, 200);
    if (c.fits) {
        EXPECT_EQ(result->error, nullptr) << result->error->description();
        EXPECT_EQ(result->body, text);
    } else {
        ASSERT_NE(result->error, nullptr);
        EXPECT_TRUE(result->error->is(net::URLErrorDomain, net::URLErrorDataLengthExceedsMaximum))
            << result->error->description();
        EXPECT_TRUE(result->body.empty());
    }
}

// With a text of N bytes, a maximum of N lets it through and N - 1 rejects it, for plain, gzip and
// request-set maximums alike.
INSTANTIATE_TEST_SUITE_P(Limits, HTTPFetcherLimitTest,
                         testing::Values(LimitCase{"PlainAtTheMaximum", sampleText().size(), false, true},
                                         LimitCase{"PlainOneByteOver", sampleText().size() - 1, false, false},
                                         LimitCase{"GzipAtTheMaximum", sampleText().size(), true, true},
                                         LimitCase{"GzipOneByteOver", sampleText().size() - 1, true, false},
                                         LimitCase{"RequestAtItsMaximum", sampleText().size(), false, true, true},
                                         LimitCase{"RequestOneByteOverItsMaximum", sampleText().size() - 1, false,
                                                   false, true}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// ---- a body of announced size ---------------------------------------------------

TEST_F(HTTPFetcherBodyTest, PlainBodyOfAnnouncedSizeArrivesWholeWithRoomAfterIt) {
    // Reserved from Content-Length with room for a JSON reader's wide loads,
    // so the reader need not copy it; the bytes are those sent.
    std::string text;
    while (text.size() < 3u * 1024 * 1024) text += sampleText();
    // The answer carries a Content-Length, which the fetcher reserves from.
    server.answer("/large", {.contentType = "application/json", .body = text});
    bool done = false;
    core::Data received;
    core::ErrorPtr failure;
    auto fetcher = net::HTTPFetcher::fetcherWithRequest(*requestFor(server.url("/large")));
    fetcher->beginFetch([&](core::Data body, core::ErrorPtr error) {
        received = std::move(body);
        failure = std::move(error);
        done = true;
    });
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return done; }));
    ASSERT_FALSE(failure) << failure->description();
    ASSERT_EQ(received.size(), text.size());
    EXPECT_TRUE(std::equal(received.begin(), received.end(), text.begin()));
    // At least 64 spare bytes past the body, the room for wide loads.
    EXPECT_GE(received.capacity() - received.size(), 64u);
}

// ---- first bytes ----------------------------------------------------------------

// The look at a body's first bytes: a body it refuses ends the fetch there,
// however long (here without end), with no body; it sees a compressed
// body decoded; an answer of 300 or more keeps its status error and body.
struct FirstBytesCase {
    // status is the expected status code; errorCode 0 means either success or, for a status of 300
    // or more, the status-domain error.
    const char* name;
    FixtureServer::Answer answer;
    long status;
    long errorCode;  // 0: no URL error
};

void PrintTo(const FirstBytesCase& c, std::ostream* os) { *os << c.name; }

class HTTPFetcherFirstBytesTest : public HTTPFetcherBodyTest, public testing::WithParamInterface<FirstBytesCase> {};

TEST_P(HTTPFetcherFirstBytesTest, ARefusedBeginningEndsTheFetchThere) {
    const FirstBytesCase& c = GetParam();
    server.answer("/body", c.answer);
    auto result = std::make_shared<FetchResult>();
    auto fetcher = net::HTTPFetcher::fetcherWithRequest(*requestFor(server.url("/body")));
    std::string seen;
    // Asks for the first 4 bytes; the check records what it saw and accepts only bodies beginning
    // with "good".
    fetcher->setFirstBytesCheck(4, [&seen](const std::uint8_t* bytes, std::size_t count) {
        seen.assign(reinterpret_cast<const char*>(bytes), count);
        return seen.starts_with("good");
    });
    fetcher->beginFetch([result, fetcher](core::Data body, core::ErrorPtr error) {
        result->done = true;
        result->body.assign(body.begin(), body.end());
        result->error = std::move(error);
        result->status = fetcher->statusCode();
    });
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return result->done; }, 30));
    EXPECT_EQ(result->status, c.status);
    if (c.errorCode != 0) {
        ASSERT_NE(result->error, nullptr);
        EXPECT_TRUE(result->error->is(net::URLErrorDomain, c.errorCode)) << result->error->description();
        EXPECT_TRUE(result->body.empty());
        // The check saw the real start of the body, decoded first in the compressed case.
        EXPECT_TRUE(seen.starts_with("bad ")) << seen;
    } else if (c.status >= 300) {
        ASSERT_NE(result->error, nullptr);
        EXPECT_TRUE(result->error->is(net::HTTPFetcher::StatusDomain, c.status));
        EXPECT_EQ(result->body, c.answer.body);
        // For a status error the check is never called.
        EXPECT_TRUE(seen.empty()) << seen;
    } else {
        EXPECT_EQ(result->error, nullptr);
        EXPECT_TRUE(result->body.starts_with("good")) << result->body.substr(0, 10);
        EXPECT_TRUE(seen.starts_with("good"));
    }
}

// RefusedWithoutEnd repeats its body every 500 ms, so the fetch can only end because the check
// refused it; the compressed cases show the check sees decoded bytes; the 404 shows the check is
// skipped for status errors.
INSTANTIATE_TEST_SUITE_P(Cases, HTTPFetcherFirstBytesTest,
                         testing::Values(FirstBytesCase{"RefusedWithoutEnd",
                                                        {.body = "bad " + std::string(8192, 'x'),
                                                         .repeatEvery = std::chrono::milliseconds(500)},
                                                        200,
                                                        net::URLErrorCannotDecodeContentData},
                                         FirstBytesCase{"RefusedCompressed",
                                                        {.body = compressed("bad " + sampleText(), Wrapper::Gzip),
                                                         .headers = {{"Content-Encoding", "gzip"}}},
                                                        200,
                                                        net::URLErrorCannotDecodeContentData},
                                         FirstBytesCase{"TakenCompressed",
                                                        {.body = compressed("good " + sampleText(), Wrapper::Gzip),
                                                         .headers = {{"Content-Encoding", "gzip"}}},
                                                        200,
                                                        0},
                                         FirstBytesCase{
                                             "StatusErrorKeepsItsBody", {.status = 404, .body = "bad page"}, 404, 0}),
                         [](const testing::TestParamInfo<FirstBytesCase>& p) { return std::string(p.param.name); });

}  // namespace
