#pragma once
// net::ContentDecoder: undoes the content codings of an answer's body
// ("gzip", "deflate", "identity", or a list of them as Content-Encoding
// gives it) while the body arrives, and keeps the decoded body within a
// maximum size.
//
//   ContentDecoder decoder(headers.value("Content-Encoding").value_or(""), maximumSize);
//   for (each piece received) if (!decoder.write(piece, size, body)) fail(decoder.status());
//   if (!decoder.finish()) fail(decoder.status());  // a compressed stream that did not end
//
// A compressed stream knows where it ends; a body that stops before that
// point was cut short, even when the connection closed cleanly and the
// byte count matched the Content-Length. finish() tells that case apart, so
// that half a body is never taken for the whole.
//
// The limit counts decoded bytes (a few hundred kilobytes of gzip may hold
// gigabytes of zeros). Each stage of a chain of codings hands its output on
// in small pieces as it goes, so only the decoded body itself grows, and it
// stops at the limit whatever the server sends.
//
// Internal to platform/net: only the library's own sources include it.

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/core/objects/Value.h"

namespace net {

class ContentDecoder {
public:
    enum class Status {
        Ok,
        UnsupportedCoding,  // a coding this decoder does not know
        Corrupt,            // the compressed data cannot be read
        TooLarge,           // the decoded body passed the maximum size
        Truncated,          // a compressed stream stopped before its end
    };

    // The codings that write() undoes, as sent in Accept-Encoding.
    static constexpr const char* AcceptedCodings = "gzip, deflate";

    // `codings` is the value of the answer's Content-Encoding field (empty
    // for none); `maximumSize` bounds the decoded body.
    ContentDecoder(std::string_view codings, std::size_t maximumSize);
    ~ContentDecoder();
    ContentDecoder(const ContentDecoder&) = delete;
    ContentDecoder& operator=(const ContentDecoder&) = delete;

    // Decodes the next piece of the body and appends what it gives to `out`;
    // false (and a status other than Ok) when the body cannot be kept.
    bool write(const unsigned char* data, std::size_t size, core::Data& out);
    // At the end of the body: false when a compressed stream did not end.
    bool finish();

    Status status() const noexcept { return status_; }
    // The bytes handed out so far.
    std::size_t decodedSize() const noexcept { return decodedSize_; }

    class Stage;

private:
    Status push(std::size_t stage, const unsigned char* data, std::size_t size, core::Data& out);

    std::vector<std::unique_ptr<Stage>> stages_;  // in the order they are undone
    std::size_t maximumSize_;
    std::size_t decodedSize_ = 0;
    Status status_ = Status::Ok;
};

}  // namespace net
