// Answer bodies through the HTTP fetcher's content decoder. The first byte
// picks the Content-Encoding and the size of the pieces the body arrives
// in; the rest is the body. It is decoded twice: as given (any bytes: the
// decoder never hands out more than its maximum, and a refusal is final),
// and compressed here first (the decoder gives back exactly what went in,
// whatever the pieces).

#include <zlib.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

#include "fuzz/FuzzTarget.h"
#include "platform/net/ContentDecoder.h"

namespace fuzz {

namespace {

using net::ContentDecoder;

constexpr std::size_t kMaximum = 1024 * 1024;

// Feeds `body` in pieces of `piece` bytes; answers whether it was taken
// whole and ended properly.
bool decode(ContentDecoder& decoder, std::string_view body, std::size_t piece, core::Data& out) {
    for (std::size_t at = 0; at < body.size(); at += piece) {
        std::size_t size = std::min(piece, body.size() - at);
        if (!decoder.write(reinterpret_cast<const unsigned char*>(body.data() + at), size, out)) {
            KESTREL_FUZZ_CHECK(decoder.status() != ContentDecoder::Status::Ok, "a refusal has a reason");
            KESTREL_FUZZ_CHECK(!decoder.finish(), "a refused body never ends well");
            return false;
        }
        KESTREL_FUZZ_CHECK(out.size() == decoder.decodedSize() && out.size() <= kMaximum,
                           "the decoded body stays within the maximum");
    }
    bool ended = decoder.finish();
    KESTREL_FUZZ_CHECK(ended == (decoder.status() == ContentDecoder::Status::Ok), "finish agrees with the status");
    return ended;
}

std::string compressed(std::string_view text, int windowBits) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    std::string out(deflateBound(&stream, text.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    KESTREL_FUZZ_CHECK(result == Z_STREAM_END, "zlib compresses the body in one go");
    return out;
}

}  // namespace

int contentDecoder(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const char* const codings[] = {"gzip", "deflate", "x-gzip, identity", "gzip, deflate", "", "br"};
    const char* coding = codings[data[0] % std::size(codings)];
    std::size_t piece = 1 + (data[0] >> 3) * 97;
    std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);

    ContentDecoder asGiven(coding, kMaximum);
    core::Data out;
    decode(asGiven, body, piece, out);

    // A round trip through each wrapper zlib writes.
    for (int windowBits : {16 + MAX_WBITS, MAX_WBITS, -MAX_WBITS}) {
        ContentDecoder decoder(windowBits > MAX_WBITS ? "gzip" : "deflate", kMaximum);
        core::Data decoded;
        bool whole = decode(decoder, compressed(body, windowBits), piece, decoded);
        KESTREL_FUZZ_CHECK(whole, "a whole compressed body decodes");
        KESTREL_FUZZ_CHECK(std::string_view(reinterpret_cast<const char*>(decoded.data()), decoded.size()) == body,
                           "it decodes to what was compressed");
    }
    return 0;
}

}  // namespace fuzz

KESTREL_FUZZ_TARGET(fuzz::contentDecoder)
