#include "platform/net/ContentDecoder.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>

namespace net {

namespace {

using Status = ContentDecoder::Status;
using Emit = std::function<Status(const unsigned char* data, std::size_t size)>;

// More codings than this on one body is no real server's doing.
constexpr std::size_t kMaximumCodings = 5;
// Decoded output is handed on in pieces of this size.
constexpr std::size_t kPieceSize = 64 * 1024;
// How much of a "deflate" body is kept to read it again as raw deflate when
// it turns out to have no zlib wrapper (some servers send it so).
constexpr std::size_t kRawRetryLimit = 64 * 1024;

std::string lowerTrimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

class ContentDecoder::Stage {
public:
    virtual ~Stage() = default;
    // Decodes `size` bytes and hands the output to `emit`; a status other
    // than Ok ends the body.
    virtual Status write(const unsigned char* data, std::size_t size, const Emit& emit) = 0;
    // Whether the stage can end here: always for identity, only after the
    // end of the stream for compressed data.
    virtual bool canEnd() const = 0;
};

namespace {

class IdentityStage : public ContentDecoder::Stage {
public:
    Status write(const unsigned char* data, std::size_t size, const Emit& emit) override { return emit(data, size); }
    bool canEnd() const override { return true; }
};

// "gzip" (one or more members) or "deflate" (zlib-wrapped, or raw as some
// servers send it) through zlib's inflate.
class InflateStage : public ContentDecoder::Stage {
public:
    explicit InflateStage(bool gzip) : gzip_(gzip) { initialised_ = start(gzip ? 16 + MAX_WBITS : MAX_WBITS); }
    ~InflateStage() override {
        if (initialised_) inflateEnd(&stream_);
    }

    Status write(const unsigned char* data, std::size_t size, const Emit& emit) override {
        if (!initialised_) return Status::Corrupt;
        if (size == 0) return Status::Ok;
        started_ = true;
        if (!gzip_ && !settled_) {
            if (prefix_.size() + size <= kRawRetryLimit)
                prefix_.insert(prefix_.end(), data, data + size);
            else
                prefixComplete_ = false;
        }
        return inflateSome(data, size, emit);
    }

    bool canEnd() const override { return !started_ || ended_; }

private:
    bool start(int windowBits) {
        stream_ = z_stream{};
        return inflateInit2(&stream_, windowBits) == Z_OK;
    }

    Status inflateSome(const unsigned char* data, std::size_t size, const Emit& emit) {
        unsigned char piece[kPieceSize];
        while (size > 0) {
            // zlib counts in 32 bits; larger inputs go in parts.
            auto part = static_cast<uInt>(std::min<std::size_t>(size, std::size_t{1} << 30));
            stream_.next_in = const_cast<Bytef*>(data);
            stream_.avail_in = part;
            data += part;
            size -= part;
            while (stream_.avail_in > 0) {
                if (ended_) {
                    // After a gzip member another one may follow (RFC 1952);
                    // anything else after the end of the stream is ignored.
                    if (ignoringRest_ || !gzip_ || stream_.next_in[0] != 0x1f) {
                        ignoringRest_ = true;
                        stream_.avail_in = 0;
                        break;
                    }
                    if (inflateReset(&stream_) != Z_OK) return Status::Corrupt;
                    ended_ = false;
                }
                // Until this input is used up and no output is left pending.
                do {
                    stream_.next_out = piece;
                    stream_.avail_out = sizeof piece;
                    int result = inflate(&stream_, Z_NO_FLUSH);
                    std::size_t produced = sizeof piece - stream_.avail_out;
                    if (produced > 0) {
                        settled_ = true;
                        prefix_.clear();
                        if (Status status = emit(piece, produced); status != Status::Ok) return status;
                    }
                    if (result == Z_STREAM_END) {
                        ended_ = true;
                        break;
                    }
                    if (result == Z_BUF_ERROR) {
                        // No progress is possible: fine when the input is
                        // used up (the next write brings more).
                        if (stream_.avail_in > 0) return Status::Corrupt;
                        break;
                    }
                    if (result != Z_OK) {
                        if (result == Z_DATA_ERROR && !gzip_ && !settled_ && !raw_ && prefixComplete_)
                            return retryAsRaw(emit);
                        return Status::Corrupt;
                    }
                } while (stream_.avail_out == 0);
            }
        }
        return Status::Ok;
    }

    // A "deflate" body that is not zlib-wrapped: read everything so far
    // again as raw deflate data.
    Status retryAsRaw(const Emit& emit) {
        inflateEnd(&stream_);
        raw_ = true;
        initialised_ = start(-MAX_WBITS);
        if (!initialised_) return Status::Corrupt;
        std::vector<unsigned char> input = std::move(prefix_);
        prefix_.clear();
        return inflateSome(input.data(), input.size(), emit);
    }

    z_stream stream_{};
    bool gzip_;
    bool initialised_ = false;
    bool started_ = false;
    bool ended_ = false;
    bool ignoringRest_ = false;
    bool raw_ = false;
    bool settled_ = false;  // output has come: the wrapper question is decided
    bool prefixComplete_ = true;
    std::vector<unsigned char> prefix_;
};

}  // namespace

ContentDecoder::ContentDecoder(std::string_view codings, std::size_t maximumSize) : maximumSize_(maximumSize) {
    // The field lists codings in the order they were applied; they are
    // undone from the last to the first.
    std::vector<std::unique_ptr<Stage>> applied;
    while (!codings.empty()) {
        std::size_t comma = codings.find(',');
        std::string coding = lowerTrimmed(codings.substr(0, comma));
        codings = comma == std::string_view::npos ? std::string_view() : codings.substr(comma + 1);
        if (coding.empty() || coding == "identity") continue;
        if (coding == "gzip" || coding == "x-gzip")
            applied.push_back(std::make_unique<InflateStage>(true));
        else if (coding == "deflate")
            applied.push_back(std::make_unique<InflateStage>(false));
        else
            status_ = Status::UnsupportedCoding;
    }
    if (applied.size() > kMaximumCodings) status_ = Status::UnsupportedCoding;
    stages_.assign(std::make_move_iterator(applied.rbegin()), std::make_move_iterator(applied.rend()));
    if (stages_.empty()) stages_.push_back(std::make_unique<IdentityStage>());
}

ContentDecoder::~ContentDecoder() = default;

bool ContentDecoder::write(const unsigned char* data, std::size_t size, core::Data& out) {
    if (status_ != Status::Ok) return false;
    status_ = push(0, data, size, out);
    return status_ == Status::Ok;
}

Status ContentDecoder::push(std::size_t stage, const unsigned char* data, std::size_t size, core::Data& out) {
    if (stage == stages_.size()) {
        if (size > maximumSize_ - decodedSize_) return Status::TooLarge;
        decodedSize_ += size;
        out.insert(out.end(), data, data + size);
        return Status::Ok;
    }
    return stages_[stage]->write(data, size, [this, stage, &out](const unsigned char* piece, std::size_t length) {
        return push(stage + 1, piece, length, out);
    });
}

bool ContentDecoder::finish() {
    if (status_ != Status::Ok) return false;
    for (const auto& stage : stages_) {
        if (!stage->canEnd()) {
            status_ = Status::Truncated;
            return false;
        }
    }
    return true;
}

}  // namespace net
