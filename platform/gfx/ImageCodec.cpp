#include "platform/gfx/ImageCodec.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <condition_variable>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <climits>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <type_traits>

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>
#include <zlib.h>

#include "platform/core/threads/ProcessorClock.h"

namespace gfx::codec {

namespace {

constexpr std::uint8_t PNGSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

std::uint32_t premultiply(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    if (a != 255) {
        // Rounded division by 255.
        auto mul = [a](std::uint8_t c) {
            unsigned t = c * a + 128;
            return static_cast<std::uint32_t>((t + (t >> 8)) >> 8);
        };
        r = static_cast<std::uint8_t>(mul(r));
        g = static_cast<std::uint8_t>(mul(g));
        b = static_cast<std::uint8_t>(mul(b));
    }
    return (std::uint32_t(a) << 24) | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | b;
}

std::uint32_t pngWord(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// ---- refusals --------------------------------------------------------------

// Why a decode gave no picture, for either format, with the numbers its
// message tells. Plain data, so that it can be filled where libpng and
// libjpeg jump back from (no destructor runs on the way); the message is
// written once the decode has ended, by message() alone.
class Refusal {
public:
    enum class Kind {
        None,
        TooLarge,          // more pixels than allowed
        TooShort,          // fewer bytes than the size declared needs
        Unfilled,          // image data that does not inflate to its rows
        OverBudget,        // would allocate more than allowed
        OverSharedBudget,  // coefficients past what all decodes may hold
        ChunkPastTheEnd,   // a chunk declaring more bytes than follow it
        Damaged,           // what the reader, or a limit on its way, stopped at
    };

    static Refusal tooLarge(const char* codec, std::uint64_t width, std::uint64_t height) {
        return make(Kind::TooLarge, codec, width, height);
    }
    // `bytes` of `counted` ("bytes", "bytes of image data").
    static Refusal tooShort(const char* codec, std::uint64_t width, std::uint64_t height, std::uint64_t bytes,
                            const char* counted) {
        Refusal r = make(Kind::TooShort, codec, width, height, bytes);
        r.counted_ = counted;
        return r;
    }
    static Refusal unfilled(const char* codec, std::uint64_t width, std::uint64_t height) {
        return make(Kind::Unfilled, codec, width, height);
    }
    static Refusal overBudget(const char* codec, std::uint64_t width, std::uint64_t height, std::uint64_t bytes,
                              std::uint64_t allowed) {
        return make(Kind::OverBudget, codec, width, height, bytes, allowed);
    }
    static Refusal overSharedBudget(const char* codec, std::uint64_t width, std::uint64_t height,
                                    std::uint64_t allowed) {
        return make(Kind::OverSharedBudget, codec, width, height, 0, allowed);
    }
    static Refusal chunkPastTheEnd(const char* codec, std::uint64_t declared, std::uint64_t following) {
        return make(Kind::ChunkPastTheEnd, codec, 0, 0, declared, following);
    }
    [[gnu::format(printf, 2, 3)]] static Refusal damaged(const char* codec, const char* reason, ...) {
        Refusal r = make(Kind::Damaged, codec, 0, 0);
        va_list arguments;
        va_start(arguments, reason);
        std::vsnprintf(r.reason_, sizeof r.reason_, reason, arguments);
        va_end(arguments);
        return r;
    }

    explicit operator bool() const { return kind_ != Kind::None; }

    std::string message() const {
        const std::string codec = codec_;
        const std::string size = std::to_string(width_) + "x" + std::to_string(height_) + " pixels";
        switch (kind_) {
            case Kind::None:
                return {};
            case Kind::TooLarge:
                return codec + " of " + size + " is larger than allowed";
            case Kind::TooShort:
                return "truncated " + codec + ": " + std::to_string(bytes_) + " " + counted_ + " cannot hold " + size;
            case Kind::Unfilled:
                return "truncated " + codec + ": its image data does not fill " + size;
            case Kind::OverBudget:
                return codec + " of " + size + " would take " + std::to_string(bytes_) + " bytes, more than the " +
                       std::to_string(allowed_) + " allowed";
            case Kind::OverSharedBudget:
                return codec + " of " + size + " would hold more coefficients than all decodes together may (" +
                       std::to_string(allowed_) + " bytes)";
            case Kind::ChunkPastTheEnd:
                return "damaged " + codec + ": a chunk declares " + std::to_string(bytes_) + " bytes, more than the " +
                       std::to_string(allowed_) + " that follow it";
            case Kind::Damaged:
                return "truncated or damaged " + codec + ": " + reason_;
        }
        return {};
    }

private:
    static Refusal make(Kind kind, const char* codec, std::uint64_t width, std::uint64_t height,
                        std::uint64_t bytes = 0, std::uint64_t allowed = 0) {
        Refusal r;
        r.kind_ = kind;
        r.codec_ = codec;
        r.width_ = width;
        r.height_ = height;
        r.bytes_ = bytes;
        r.allowed_ = allowed;
        return r;
    }

    Kind kind_ = Kind::None;
    const char* codec_ = "";   // "PNG" or "JPEG"
    std::uint64_t width_ = 0;  // the size the file declares
    std::uint64_t height_ = 0;
    std::uint64_t bytes_ = 0;  // the data's, or what the decode would take
    std::uint64_t allowed_ = 0;
    const char* counted_ = "";
    char reason_[JMSG_LENGTH_MAX] = {};
};

static_assert(std::is_trivially_destructible_v<Refusal>, "filled where libpng and libjpeg jump back from");

// ---- reduced pictures --------------------------------------------------------

// The thread processor time past which a decode stops (0: never).
double deadlineFor(const DecodeLimits& limits) {
    return limits.maxProcessorSeconds > 0 ? core::threadProcessorSeconds() + limits.maxProcessorSeconds : 0;
}

// The size a picture of `width` x `height` is reduced to for `limits`: the
// smallest that covers the pixels shown in both directions, keeping the
// aspect; the picture's own size when nothing is shown, or when reducing
// would not save half its pixels (a picture made for about that size stays
// exactly as it is, at twice the pixels shown at most). A picture of
// another shape than the view's, whose cover would keep more than
// ThinPictureLimit times the pixels shown (16 x 1,000,000 for a square),
// is reduced to fit inside them instead: it is shown thin whatever the
// mode, and is never kept whole for it. A pixel given never averages more
// than 256 x 256 of the file's, so that the sums of a box stay within 32
// bits.
constexpr double ThinPictureLimit = 16;

void reducedSize(std::uint64_t width, std::uint64_t height, const DecodeLimits& limits, int& outWidth, int& outHeight) {
    outWidth = static_cast<int>(width);
    outHeight = static_cast<int>(height);
    if (limits.shownWidth <= 0 || limits.shownHeight <= 0 || width == 0 || height == 0) return;
    const double across = double(limits.shownWidth) / double(width), down = double(limits.shownHeight) / double(height);
    double factor = std::max(across, down);
    const double covered = std::min(factor, 1.0);
    const bool thin = double(width) * double(height) * covered * covered >
                      ThinPictureLimit * double(limits.shownWidth) * double(limits.shownHeight);
    if (thin) factor = std::min(across, down);
    if (factor >= 1) return;
    auto side = [factor](std::uint64_t source) {
        auto reduced = static_cast<std::uint64_t>(std::ceil(double(source) * factor - 1e-6));
        reduced = std::max<std::uint64_t>({reduced, (source + 255) / 256, 1});
        return static_cast<int>(std::min(reduced, source));
    };
    const int reducedWidth = side(width), reducedHeight = side(height);
    if (!thin && std::uint64_t(reducedWidth) * std::uint64_t(reducedHeight) * 2 > width * height) return;
    outWidth = reducedWidth;
    outHeight = reducedHeight;
}

// Averages the pixels of a picture into a smaller one, each pixel given the
// mean of its box of the source's (premultiplied, so colours under partial
// alpha mix as they show). Source rows come in order, a row's pixels all
// at once or, for an interlaced PNG, a pass's share of them at a time; only
// the rows of the box under way are held, unless the rows come in passes.
class BoxReducer {
public:
    BoxReducer(int sourceWidth, int sourceHeight, int width, int height, bool inPasses, std::vector<std::uint32_t>& out)
        : sourceWidth_(sourceWidth),
          sourceHeight_(sourceHeight),
          width_(width),
          height_(height),
          inPasses_(inPasses),
          out_(out),
          column_(std::size_t(sourceWidth)),
          columnCount_(std::size_t(width), 0),
          rowCount_(std::size_t(height), 0),
          sums_(std::size_t(width) * (inPasses ? std::size_t(height) : 1) * 4, 0) {
        for (int x = 0; x < sourceWidth; ++x) {
            column_[std::size_t(x)] = static_cast<std::uint32_t>(std::uint64_t(x) * width / sourceWidth);
            ++columnCount_[column_[std::size_t(x)]];
        }
        for (int y = 0; y < sourceHeight; ++y) ++rowCount_[targetRow(y)];
        out_.clear();
        out_.reserve(std::size_t(width) * height);
    }

    // Adds the source row `y`'s pixels from `firstX`, every `stepX`.
    void addRow(int y, const std::uint32_t* pixels, int firstX = 0, int stepX = 1) {
        const int row = targetRow(y);
        if (!inPasses_ && row != current_) {
            flushRows(row);
            current_ = row;
        }
        std::uint32_t* sums = sums_.data() + (inPasses_ ? std::size_t(row) * width_ * 4 : 0);
        for (int x = firstX; x < sourceWidth_; x += stepX) {
            const std::uint32_t pixel = pixels[x];
            std::uint32_t* sum = sums + std::size_t(column_[std::size_t(x)]) * 4;
            sum[0] += pixel >> 24;
            sum[1] += (pixel >> 16) & 0xff;
            sum[2] += (pixel >> 8) & 0xff;
            sum[3] += pixel & 0xff;
        }
    }

    // Writes the rows still held; the picture is then whole in `out`.
    void finish() { flushRows(height_); }

private:
    int targetRow(int y) const { return static_cast<int>(std::uint64_t(y) * height_ / sourceHeight_); }

    // Writes every target row before `row` that is not written yet.
    void flushRows(int row) {
        while (written_ < row) {
            const std::uint32_t* sums = sums_.data() + (inPasses_ ? std::size_t(written_) * width_ * 4 : 0);
            for (int x = 0; x < width_; ++x) {
                const std::uint32_t count = columnCount_[std::size_t(x)] * rowCount_[std::size_t(written_)];
                const std::uint32_t* sum = sums + std::size_t(x) * 4;
                auto mean = [count](std::uint32_t total) { return (total + count / 2) / count; };
                out_.push_back((mean(sum[0]) << 24) | (mean(sum[1]) << 16) | (mean(sum[2]) << 8) | mean(sum[3]));
            }
            if (!inPasses_) std::fill(sums_.begin(), sums_.end(), 0u);
            ++written_;
        }
    }

    int sourceWidth_, sourceHeight_, width_, height_;
    bool inPasses_;
    std::vector<std::uint32_t>& out_;
    std::vector<std::uint32_t> column_;  // the target column of each source column
    std::vector<std::uint32_t> columnCount_, rowCount_;
    std::vector<std::uint32_t> sums_;  // a, r, g, b of each pixel held
    int current_ = -1;
    int written_ = 0;
};

// The most bytes the progressive JPEGs being decoded keep in coefficients,
// together: a decode that would go past it waits for the others, so that
// many pictures decoding at once cannot hold many times their pictures'
// worth of coefficients; a picture that alone would go past it is refused.
constexpr std::uint64_t ConcurrentCoefficientBytes = 64u * 1024u * 1024u;

class CoefficientGate {
public:
    static CoefficientGate& shared() {
        static CoefficientGate* gate = new CoefficientGate;
        return *gate;
    }
    void acquire(std::uint64_t bytes) {
        std::unique_lock<std::mutex> lock(mutex_);
        released_.wait(lock, [&] { return used_ + bytes <= ConcurrentCoefficientBytes; });
        used_ += bytes;
    }
    void release(std::uint64_t bytes) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            used_ -= bytes;
        }
        released_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    std::uint64_t used_ = 0;
};

// ---- PNG -------------------------------------------------------------------

struct PNGHeader {
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    unsigned depth = 0;
    unsigned channels = 0;
    bool interlaced = false;
};

// The chunks libpng reads: the header, the palette, the image data, its end,
// and what changes the pixels shown (transparency, gamma). Every other
// chunk (text, compressed or not, profiles, suggested palettes, physical
// scales, times...) is skipped unread, whatever it declares: nothing the
// toolkit shows comes from it, so it is neither inflated nor kept.
constexpr char PNGSkippedChunks[] =
    "bKGD"
    "cHRM"
    "cICP"
    "eXIf"
    "hIST"
    "iCCP"
    "iTXt"
    "mDCv"
    "cLLi"
    "oFFs"
    "pCAL"
    "pHYs"
    "sBIT"
    "sCAL"
    "sPLT"
    "tEXt"
    "tIME"
    "zTXt"
    "acTL"
    "fcTL"
    "fdAT";

// Walks the chunk list before libpng sees it: each chunk's declared length
// must fit in the bytes that follow its type (its data and its check), so
// that no reader reserves what the file cannot hold. Counts the bytes of
// compressed image data on the way. The walk ends at IEND, or where the
// bytes end between two chunks.
Refusal scanPNGChunks(const std::uint8_t* data, std::size_t length, std::uint64_t& imageDataLength) {
    imageDataLength = 0;
    std::uint64_t at = 8;
    while (at + 8 <= length) {
        const std::uint32_t chunkLength = pngWord(data + at);
        const std::uint64_t follow = length - at - 8;
        if (chunkLength > 0x7fffffffu || std::uint64_t(chunkLength) + 4 > follow)
            return Refusal::chunkPastTheEnd("PNG", chunkLength, follow >= 4 ? follow - 4 : 0);
        const std::uint8_t* type = data + at + 4;
        if (std::memcmp(type, "IEND", 4) == 0) break;
        if (std::memcmp(type, "IDAT", 4) == 0) imageDataLength += chunkLength;
        at += std::uint64_t(chunkLength) + 12;
    }
    return {};
}

// The fewest bytes of compressed image data that can hold the rows of the
// header. The rows hold at least width x height x bits-per-pixel bits (more
// with the filter bytes and the interlaced passes), and deflate gives at
// most 1032 bytes for one: 258 bytes, its longest copy, for its shortest
// code of a length and a distance, two bits.
std::uint64_t minimumPNGImageDataLength(const PNGHeader& h) {
    constexpr std::uint64_t DeflateLargestRatio = 1032;
    // Divided first so that no product overflows (width x height fits: at
    // most 2^62); rounded down, it stays a floor.
    return h.width * h.height / DeflateLargestRatio * h.channels * h.depth / 8;
}

// Adam7's passes: the first row and column of each, and their steps.
constexpr int Adam7FirstRow[7] = {0, 0, 4, 0, 2, 0, 1};
constexpr int Adam7RowStep[7] = {8, 8, 8, 4, 4, 2, 2};
constexpr int Adam7FirstColumn[7] = {0, 4, 0, 2, 0, 1, 0};
constexpr int Adam7ColumnStep[7] = {8, 8, 4, 4, 2, 2, 1};

// The bytes the image data inflates to: each row's filter byte and pixels,
// pass after pass when interlaced.
std::uint64_t pngRawLength(const PNGHeader& h) {
    auto rows = [&h](std::uint64_t width, std::uint64_t height) {
        if (width == 0 || height == 0) return std::uint64_t(0);
        return height * (1 + (width * h.channels * h.depth + 7) / 8);
    };
    if (!h.interlaced) return rows(h.width, h.height);
    std::uint64_t total = 0;
    for (int pass = 0; pass < 7; ++pass) {
        auto count = [](std::uint64_t size, int first, int step) {
            return size > std::uint64_t(first) ? (size - first + step - 1) / step : 0;
        };
        total += rows(count(h.width, Adam7FirstColumn[pass], Adam7ColumnStep[pass]),
                      count(h.height, Adam7FirstRow[pass], Adam7RowStep[pass]));
    }
    return total;
}

// Whether the image data inflates to at least the bytes of its rows, told
// by inflating it into a small scratch buffer: a picture's memory is taken
// only once the file is seen to fill it. Stops past `deadline` (processor
// seconds of the thread, 0: never), setting `late`.
bool pngImageDataFillsItsRows(const std::uint8_t* data, std::size_t length, const PNGHeader& header, double deadline,
                              bool& late) {
    const std::uint64_t needed = pngRawLength(header);
    z_stream stream;
    std::memset(&stream, 0, sizeof stream);
    if (inflateInit(&stream) != Z_OK) return false;
    std::vector<std::uint8_t> scratch(64 * 1024);
    std::uint64_t produced = 0;
    bool ended = false;
    std::uint64_t at = 8;
    while (!ended && produced < needed && at + 8 <= length) {
        std::uint32_t chunkLength = pngWord(data + at);
        const std::uint8_t* type = data + at + 4;
        if (std::memcmp(type, "IEND", 4) == 0) break;
        if (std::memcmp(type, "IDAT", 4) == 0) {
            stream.next_in = const_cast<std::uint8_t*>(data + at + 8);
            stream.avail_in = static_cast<uInt>(std::min<std::uint64_t>(chunkLength, length - at - 8));
            // Until this chunk's bytes are used and no output is pending.
            for (;;) {
                if (deadline > 0 && core::threadProcessorSeconds() > deadline) {
                    late = true;
                    inflateEnd(&stream);
                    return false;
                }
                stream.next_out = scratch.data();
                stream.avail_out = static_cast<uInt>(scratch.size());
                int status = inflate(&stream, Z_NO_FLUSH);
                produced += scratch.size() - stream.avail_out;
                if (status == Z_STREAM_END || (status != Z_OK && status != Z_BUF_ERROR)) {
                    ended = true;
                    break;
                }
                if (produced >= needed || stream.avail_out != 0) break;
            }
        }
        at += std::uint64_t(chunkLength) + 12;
    }
    inflateEnd(&stream);
    return produced >= needed;
}

// Above this many bytes of pixels a PNG's image data is inflated once before
// they are allocated, to see that it fills them.
constexpr std::uint64_t PNGCheckedAbove = 16u * 1024u * 1024u;

// Between two looks at the processor clock, at most this many pixels are
// read.
constexpr std::uint64_t PixelsBetweenClockLooks = 64 * 1024;

// libpng's reader over the bytes given, the whole picture's and the reduced
// one's: one header read, one set of transformations, rows read one at a
// time. Everything runPNG touches after its setjmp lives here.
struct PNGState {
    const std::uint8_t* data = nullptr;
    std::size_t length = 0;
    std::size_t at = 0;
    std::jmp_buf jump;
    Refusal refusal;
    png_structp png = nullptr;
    png_infop info = nullptr;
    DecodeLimits limits;
    double deadline = 0;  // core::threadProcessorSeconds() past which it stops, or 0
    std::uint64_t imageDataLength = 0;
    PNGHeader header;
    int width = 0;  // the pixels given
    int height = 0;
    bool reduced = false;
    std::vector<std::uint8_t> row;      // RGBA bytes, for a reduced picture
    std::vector<std::uint32_t> pixels;  // the row premultiplied
    std::optional<BoxReducer> reducer;
};

// Ends the decode with its refusal. Only plain C data lives in the frames it
// jumps across.
[[noreturn]] void pngRefuse(PNGState* s, const Refusal& refusal) {
    s->refusal = refusal;
    std::longjmp(s->jump, 1);
}

void pngCheckClock(PNGState* s) {
    if (s->deadline > 0 && core::threadProcessorSeconds() > s->deadline)
        pngRefuse(s, Refusal::damaged("PNG", "more than %g s of processor", s->limits.maxProcessorSeconds));
}

void pngError(png_structp png, png_const_charp message) {
    pngRefuse(static_cast<PNGState*>(png_get_error_ptr(png)), Refusal::damaged("PNG", "%s", message));
}

void pngWarning(png_structp, png_const_charp) {}

// Every read looks at the clock: skipping chunks, reading image data.
void pngRead(png_structp png, png_bytep out, std::size_t count) {
    auto* s = static_cast<PNGState*>(png_get_io_ptr(png));
    if (count > s->length - s->at) png_error(png, "read past the end of the data");
    pngCheckClock(s);
    std::memcpy(out, s->data + s->at, count);
    s->at += count;
}

// Reads the header and checks it against the limits; sets up the reading
// of any kind of PNG as 8-bit RGBA, with the gamma the file says (a 16-bit
// file that says none taken as linear, as its samples usually are).
void pngReadHeader(PNGState* s) {
    png_set_read_fn(s->png, s, pngRead);
    png_set_keep_unknown_chunks(s->png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(s->png, PNG_HANDLE_CHUNK_NEVER, reinterpret_cast<png_const_bytep>(PNGSkippedChunks),
                                int(sizeof PNGSkippedChunks / 4));
    png_set_chunk_cache_max(s->png, 16);
    png_set_chunk_malloc_max(s->png, 1024 * 1024);
    png_read_info(s->png, s->info);
    PNGHeader& h = s->header;
    h.width = png_get_image_width(s->png, s->info);
    h.height = png_get_image_height(s->png, s->info);
    h.depth = png_get_bit_depth(s->png, s->info);
    h.channels = png_get_channels(s->png, s->info);
    h.interlaced = png_get_interlace_type(s->png, s->info) != PNG_INTERLACE_NONE;
    if (h.width * h.height > s->limits.maxPixels) pngRefuse(s, Refusal::tooLarge("PNG", h.width, h.height));
    // The pixels' memory is taken only once the file shows the data that
    // fills it: a header declaring millions of pixels over a few bytes of
    // data is refused here, not after that memory was allocated and cleared.
    if (s->imageDataLength < minimumPNGImageDataLength(h))
        pngRefuse(s, Refusal::tooShort("PNG", h.width, h.height, s->imageDataLength, "bytes of image data"));
    png_set_alpha_mode_fixed(s->png, PNG_ALPHA_PNG, h.depth == 16 ? PNG_GAMMA_LINEAR : PNG_DEFAULT_sRGB);
    png_set_alpha_mode_fixed(s->png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
    png_set_expand(s->png);
    png_set_scale_16(s->png);
    png_set_gray_to_rgb(s->png);
    png_set_add_alpha(s->png, 0xff, PNG_FILLER_AFTER);
}

// Sets the size given; refuses a decode that would allocate more than
// allowed, and a large picture whose image data does not fill its rows.
void pngCheckBudget(PNGState* s) {
    const PNGHeader& h = s->header;
    reducedSize(h.width, h.height, s->limits, s->width, s->height);
    s->reduced = std::uint64_t(s->width) != h.width || std::uint64_t(s->height) != h.height;
    // What the decode allocates: the pixels given; for a reduced picture its
    // sums (four words a pixel, of a row or of all rows when interlaced)
    // and a row of the file's in bytes and in words; libpng's two rows of
    // the file (at most eight bytes a pixel).
    const std::uint64_t bytes =
        std::uint64_t(s->width) * s->height * 4 + h.width * 16 +
        (s->reduced ? std::uint64_t(s->width) * (h.interlaced ? s->height : 1) * 16 + h.width * 8 : 0);
    if (bytes > s->limits.maxDecodedBytes)
        pngRefuse(s, Refusal::overBudget("PNG", h.width, h.height, bytes, s->limits.maxDecodedBytes));
    if (!s->reduced && bytes > PNGCheckedAbove) {
        bool late = false;
        if (!pngImageDataFillsItsRows(s->data, s->length, h, s->deadline, late)) {
            if (late) pngCheckClock(s);
            pngRefuse(s, Refusal::unfilled("PNG", h.width, h.height));
        }
    }
}

// Allocates the picture given: the file's size in `out`, or a reduced
// picture's row and sums.
void pngAllocate(PNGState* s, std::vector<std::uint32_t>& out, bool inPasses) {
    const auto sourceWidth = std::size_t(s->header.width), sourceHeight = std::size_t(s->header.height);
    bool allocated = true;
    try {
        if (s->reduced) {
            s->row.resize(sourceWidth * 4);
            s->pixels.resize(sourceWidth);
            s->reducer.emplace(int(sourceWidth), int(sourceHeight), s->width, s->height, inPasses, out);
        } else {
            out.resize(sourceWidth * sourceHeight);
        }
    } catch (const std::bad_alloc&) {
        allocated = false;
    }
    if (!allocated) png_error(s->png, "out of memory");
}

// The one row reader of the whole picture and of the reduced one: each row
// of each pass straight into the picture's memory, or through `row` into
// the reducer; the clock looked at every PixelsBetweenClockLooks pixels.
void pngReadRows(PNGState* s, std::vector<std::uint32_t>& out, int passes) {
    const auto sourceWidth = png_uint_32(s->header.width), sourceHeight = png_uint_32(s->header.height);
    const std::uint32_t rowsBetweenLooks =
        std::max<std::uint32_t>(1, std::uint32_t(PixelsBetweenClockLooks / std::max<png_uint_32>(sourceWidth, 1)));
    for (int pass = 0; pass < passes; ++pass) {
        const int firstRow = passes > 1 ? Adam7FirstRow[pass] : 0, rowStep = passes > 1 ? Adam7RowStep[pass] : 1;
        const int firstColumn = passes > 1 ? Adam7FirstColumn[pass] : 0;
        const int columnStep = passes > 1 ? Adam7ColumnStep[pass] : 1;
        for (png_uint_32 y = 0; y < sourceHeight; ++y) {
            if (y % rowsBetweenLooks == 0) pngCheckClock(s);
            if (!s->reduced) {
                // Straight into the picture's own memory (4 bytes a pixel, as
                // the ARGB words): an interlaced file's passes fill their
                // pixels of the row and leave the others.
                png_read_row(s->png, reinterpret_cast<png_bytep>(out.data() + std::size_t(y) * sourceWidth), nullptr);
                continue;
            }
            // An interlaced file's rows outside the pass come back untouched.
            png_read_row(s->png, s->row.data(), nullptr);
            if (int(y) < firstRow || (int(y) - firstRow) % rowStep != 0) continue;
            for (png_uint_32 x = png_uint_32(firstColumn); x < sourceWidth; x += png_uint_32(columnStep)) {
                const std::uint8_t* p = s->row.data() + std::size_t(x) * 4;
                s->pixels[x] = premultiply(p[0], p[1], p[2], p[3]);
            }
            s->reducer->addRow(int(y), s->pixels.data(), firstColumn, columnStep);
        }
    }
}

// The picture (reduced or whole) in `out`, or why there is none.
Refusal runPNG(PNGState* s, std::vector<std::uint32_t>& out) {
    s->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, s, pngError, pngWarning);
    if (!s->png) return Refusal::damaged("PNG", "out of memory");
    if (setjmp(s->jump)) {
        png_destroy_read_struct(&s->png, &s->info, nullptr);
        return s->refusal;
    }
    s->info = png_create_info_struct(s->png);
    if (!s->info) png_error(s->png, "out of memory");
    pngReadHeader(s);
    pngCheckBudget(s);
    const int passes = png_set_interlace_handling(s->png);
    png_read_update_info(s->png, s->info);
    if (png_get_rowbytes(s->png, s->info) != std::size_t(s->header.width) * 4) png_error(s->png, "unexpected row size");
    pngAllocate(s, out, passes > 1);
    pngReadRows(s, out, passes);
    png_destroy_read_struct(&s->png, &s->info, nullptr);
    if (s->reduced) {
        s->reducer->finish();
    } else {
        for (std::uint32_t& pixel : out) {
            const auto* p = reinterpret_cast<const std::uint8_t*>(&pixel);
            pixel = premultiply(p[0], p[1], p[2], p[3]);  // reads the word before writing it
        }
    }
    return {};
}

bool decodePNG(const std::uint8_t* data, std::size_t length, const DecodeLimits& limits, Decoded& out,
               std::string& error) {
    auto state = std::make_unique<PNGState>();
    state->data = data;
    state->length = length;
    state->limits = limits;
    state->deadline = deadlineFor(limits);
    Refusal refusal = scanPNGChunks(data, length, state->imageDataLength);
    if (!refusal) refusal = runPNG(state.get(), out.pixels);
    if (refusal) {
        error = refusal.message();
        out.pixels = {};
        return false;
    }
    out.width = state->width;
    out.height = state->height;
    out.sourceWidth = static_cast<int>(state->header.width);
    out.sourceHeight = static_cast<int>(state->header.height);
    return true;
}

// ---- JPEG ------------------------------------------------------------------

// libjpeg reports errors by calling error_exit, which must not return: it
// jumps back to the decoder's setjmp, with the refusal in `refusal`. Only
// plain C data lives in the frames it jumps across.
struct JPEGErrorManager {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    Refusal refusal;
};

[[noreturn]] void jpegRefuse(JPEGErrorManager* errors, const Refusal& refusal) {
    errors->refusal = refusal;
    std::longjmp(errors->jump, 1);
}

[[noreturn]] void jpegErrorExit(j_common_ptr info) {
    char message[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, message);
    jpegRefuse(reinterpret_cast<JPEGErrorManager*>(info->err), Refusal::damaged("JPEG", "%s", message));
}

void jpegEmitMessage(j_common_ptr info, int level) {
    // A warning says the data is damaged: a scan that stops early, at the
    // end of the data or at any marker (which the library would pad with
    // grey), a bad code, a lost restart marker, a scan that repeats or
    // contradicts the ones before. Each is the error it is. Only the
    // warnings about the file's labels (an unknown Adobe transform or JFIF
    // revision, a bad colour profile) and about bytes between segments,
    // which lose no pixel, let the decode go on.
    if (level != -1) return;
    switch (info->err->msg_code) {
        case JWRN_ADOBE_XFORM:
        case JWRN_JFIF_MAJOR:
        case JWRN_BOGUS_ICC:
        case JWRN_EXTRANEOUS_DATA:
            return;
        default:
            jpegErrorExit(info);
    }
}

struct JPEGProgress {
    jpeg_progress_mgr manager;
    double deadline = 0;  // core::threadProcessorSeconds() past which it stops, or 0
    double maxSeconds = 0;
};

// Called before each piece of input is read and each batch of rows given:
// stops a file of more scans than a picture needs, each of which costs a
// walk over the whole picture, and a decode past its processor time.
void jpegProgress(j_common_ptr info) {
    if (!info->is_decompressor) return;
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    auto* progress = reinterpret_cast<JPEGProgress*>(info->progress);
    auto* errors = reinterpret_cast<JPEGErrorManager*>(info->err);
    if (decompress->input_scan_number > MaxJPEGScans)
        jpegRefuse(errors, Refusal::damaged("JPEG", "more than %d scans", MaxJPEGScans));
    if (progress->deadline > 0 && core::threadProcessorSeconds() > progress->deadline)
        jpegRefuse(errors, Refusal::damaged("JPEG", "more than %g s of processor", progress->maxSeconds));
}

struct JPEGState {
    jpeg_decompress_struct info;
    JPEGErrorManager errors;
    JPEGProgress progress;
    // The caller's pixels, filled in place: each row is read straight into
    // the picture's own memory (BGRA or ARGB bytes, a native ARGB word
    // each; CMYK inks, turned into such words afterwards), so that the
    // picture is never held twice. A reduced picture's rows go through
    // `row` into the reducer.
    std::vector<std::uint32_t>* pixels = nullptr;
    DecodeLimits limits;
    std::uint64_t gateBytes = 0;  // coefficients counted by the gate
    bool cmyk = false;
    bool invertedCMYK = false;  // an Adobe marker: the inks are stored inverted
    bool reduced = false;       // averaged down from the library's output
    unsigned width = 0;         // the pixels given
    unsigned height = 0;
    unsigned sourceWidth = 0;
    unsigned sourceHeight = 0;
    std::vector<std::uint32_t> row;
    std::optional<BoxReducer> reducer;
};

void inksToColours(std::uint32_t* pixels, std::size_t count, bool inverted);

// Reads the header and refuses a picture larger than allowed or longer
// than its data can hold, before anything is allocated.
void jpegReadHeader(JPEGState* s, const std::uint8_t* data, std::size_t length) {
    s->progress.manager.progress_monitor = jpegProgress;
    s->progress.deadline = deadlineFor(s->limits);
    s->progress.maxSeconds = s->limits.maxProcessorSeconds;
    s->info.progress = &s->progress.manager;
    jpeg_mem_src(&s->info, data, static_cast<unsigned long>(length));
    jpeg_read_header(&s->info, TRUE);
    s->sourceWidth = s->width = s->info.image_width;
    s->sourceHeight = s->height = s->info.image_height;
    if (std::uint64_t(s->sourceWidth) * s->sourceHeight > s->limits.maxPixels)
        jpegRefuse(&s->errors, Refusal::tooLarge("JPEG", s->sourceWidth, s->sourceHeight));
    // Arithmetic coding too: a picture's worth of data is what a decode of
    // that size may cost.
    if (length < minimumJPEGLength(s->sourceWidth, s->sourceHeight))
        jpegRefuse(&s->errors, Refusal::tooShort("JPEG", s->sourceWidth, s->sourceHeight, length, "bytes"));
}

// Chooses the colours read and the size: the pixels given, and the
// library's own output, the smallest of its reduced scales that covers
// them.
void jpegChooseOutput(JPEGState* s) {
    // CMYK pictures (print files put on the web) are read as CMYK and
    // turned into RGB below; the library cannot convert them itself.
    s->cmyk = s->info.jpeg_color_space == JCS_CMYK || s->info.jpeg_color_space == JCS_YCCK;
    if (s->cmyk) {
        s->info.out_color_space = JCS_CMYK;
    } else {
        // The bytes of a native ARGB32 word, the alpha byte set to 0xFF by
        // the library: JPEG has no alpha, every pixel is opaque.
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        s->info.out_color_space = JCS_EXT_BGRA;
#else
        s->info.out_color_space = JCS_EXT_ARGB;
#endif
    }
    int width = 0, height = 0;
    reducedSize(s->info.image_width, s->info.image_height, s->limits, width, height);
    s->reduced = unsigned(width) != s->info.image_width || unsigned(height) != s->info.image_height;
    if (s->reduced) {
        // The library's own reduction (its IDCT at M/8 of the size) to the
        // smallest scale that still covers the size given; the rest by
        // averaging.
        for (unsigned eighths = 1; eighths <= 8; ++eighths) {
            s->info.scale_num = eighths;
            s->info.scale_denom = 8;
            jpeg_calc_output_dimensions(&s->info);
            if (s->info.output_width >= unsigned(width) && s->info.output_height >= unsigned(height)) break;
        }
    }
    jpeg_calc_output_dimensions(&s->info);
    s->width = s->reduced ? unsigned(width) : s->info.output_width;
    s->height = s->reduced ? unsigned(height) : s->info.output_height;
}

// The bytes a picture read in several scans keeps in coefficients until its
// last scan, whatever the size given (0 for one scan).
std::uint64_t jpegCoefficientBytes(jpeg_decompress_struct& info) {
    if (!jpeg_has_multiple_scans(&info)) return 0;
    std::uint64_t coefficients = 0;
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& component = info.comp_info[c];
        coefficients += std::uint64_t(component.width_in_blocks + 1) * (component.height_in_blocks + 1) * DCTSIZE2 * 2;
    }
    return coefficients;
}

// Refuses a decode that would allocate more than allowed, or hold more
// coefficients than all decodes together may; returns its coefficients.
std::uint64_t jpegCheckBudget(JPEGState* s) {
    jpeg_decompress_struct& info = s->info;
    const std::uint64_t coefficients = jpegCoefficientBytes(info);
    // The library's own rows: for each component, the rows of blocks of an
    // MCU row and its neighbours (the main buffer, kept for context when
    // upsampling), the upsampled rows, the colour-converted row.
    std::uint64_t work = 0;
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& component = info.comp_info[c];
        work += (std::uint64_t(component.width_in_blocks) + 1) * DCTSIZE * DCTSIZE * info.max_v_samp_factor * 4;
    }
    work += std::uint64_t(info.output_width) * info.num_components * info.max_v_samp_factor * DCTSIZE +
            std::uint64_t(info.output_width) * 4;
    const std::uint64_t bytes = std::uint64_t(s->width) * s->height * 4 + coefficients + work +
                                (s->reduced ? std::uint64_t(info.output_width) * 4 + std::uint64_t(s->width) * 16 : 0);
    if (bytes > s->limits.maxDecodedBytes)
        jpegRefuse(&s->errors,
                   Refusal::overBudget("JPEG", s->sourceWidth, s->sourceHeight, bytes, s->limits.maxDecodedBytes));
    if (coefficients > ConcurrentCoefficientBytes)
        jpegRefuse(&s->errors,
                   Refusal::overSharedBudget("JPEG", s->sourceWidth, s->sourceHeight, ConcurrentCoefficientBytes));
    return coefficients;
}

// Takes the decode's share of the coefficients, starts it and allocates
// the pixels given (a reduced picture's row and sums).
void jpegStart(JPEGState* s, std::uint64_t coefficients) {
    // The library refuses to allocate past the budget too.
    s->info.mem->max_memory_to_use = static_cast<long>(std::min<std::uint64_t>(s->limits.maxDecodedBytes, LONG_MAX));
    if (coefficients > 0) {
        CoefficientGate::shared().acquire(coefficients);
        s->gateBytes = coefficients;
    }
    jpeg_start_decompress(&s->info);
    bool allocated = true;
    try {
        if (s->reduced) {
            s->row.resize(s->info.output_width);
            s->reducer.emplace(int(s->info.output_width), int(s->info.output_height), int(s->width), int(s->height),
                               false, *s->pixels);
        } else {
            s->pixels->resize(std::size_t(s->width) * s->height);
        }
    } catch (const std::bad_alloc&) {
        allocated = false;
    }
    if (!allocated) jpegRefuse(&s->errors, Refusal::damaged("JPEG", "out of memory"));
}

// Reads the rows straight into the picture's memory, four at a time.
void jpegReadWhole(JPEGState* s) {
    auto* base = reinterpret_cast<JSAMPLE*>(s->pixels->data());
    const std::size_t stride = std::size_t(s->width) * 4;
    while (s->info.output_scanline < s->info.output_height) {
        JSAMPROW rows[4];
        JDIMENSION count = 0;
        for (; count < 4 && s->info.output_scanline + count < s->info.output_height; ++count)
            rows[count] = base + stride * (s->info.output_scanline + count);
        jpeg_read_scanlines(&s->info, rows, count);
    }
}

// Reads the rows one at a time into the reducer, their inks turned first.
void jpegReadReduced(JPEGState* s) {
    while (s->info.output_scanline < s->info.output_height) {
        const int y = int(s->info.output_scanline);
        JSAMPROW row = reinterpret_cast<JSAMPLE*>(s->row.data());
        jpeg_read_scanlines(&s->info, &row, 1);
        if (s->cmyk) inksToColours(s->row.data(), s->row.size(), s->info.saw_Adobe_marker);
        s->reducer->addRow(y, s->row.data());
    }
    s->reducer->finish();
}

// The picture in `s->pixels`, or why there is none. Everything it touches
// after setjmp is in `s`.
Refusal runJPEG(JPEGState* s, const std::uint8_t* data, std::size_t length) {
    s->info.err = jpeg_std_error(&s->errors.manager);
    s->errors.manager.error_exit = jpegErrorExit;
    s->errors.manager.emit_message = jpegEmitMessage;
    if (setjmp(s->errors.jump)) {
        jpeg_destroy_decompress(&s->info);
        return s->errors.refusal;
    }
    jpeg_create_decompress(&s->info);
    jpegReadHeader(s, data, length);
    jpegChooseOutput(s);
    jpegStart(s, jpegCheckBudget(s));
    if (s->reduced)
        jpegReadReduced(s);
    else
        jpegReadWhole(s);
    s->invertedCMYK = s->info.saw_Adobe_marker;
    jpeg_finish_decompress(&s->info);
    jpeg_destroy_decompress(&s->info);
    return {};
}

// Turns the CMYK inks read into `pixels` (four bytes a pixel) into opaque
// ARGB words, in place: each pixel's bytes are read before its word is
// written.
void inksToColours(std::uint32_t* pixels, std::size_t count, bool inverted) {
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t& pixel = pixels[i];
        const auto* ink = reinterpret_cast<const std::uint8_t*>(&pixel);
        unsigned c = ink[0], m = ink[1], y = ink[2], k = ink[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        // Now each is the light let through (255 = no ink).
        unsigned r = (c * k + 127) / 255, g = (m * k + 127) / 255, b = (y * k + 127) / 255;
        pixel = 0xff000000u | (r << 16) | (g << 8) | b;
    }
}

bool decodeJPEG(const std::uint8_t* data, std::size_t length, const DecodeLimits& limits, Decoded& out,
                std::string& error) {
    auto state = std::make_unique<JPEGState>();
    state->pixels = &out.pixels;
    state->limits = limits;
    const Refusal refusal = runJPEG(state.get(), data, length);
    if (state->gateBytes > 0) CoefficientGate::shared().release(state->gateBytes);
    if (refusal) {
        error = refusal.message();
        out.pixels = {};
        return false;
    }
    // A reduced picture's inks were turned row by row.
    if (state->cmyk && !state->reduced) inksToColours(out.pixels.data(), out.pixels.size(), state->invertedCMYK);
    out.width = static_cast<int>(state->width);
    out.height = static_cast<int>(state->height);
    out.sourceWidth = static_cast<int>(state->sourceWidth);
    out.sourceHeight = static_cast<int>(state->sourceHeight);
    return true;
}

}  // namespace

void keptSize(std::uint64_t width, std::uint64_t height, const DecodeLimits& limits, int& outWidth, int& outHeight) {
    reducedSize(width, height, limits, outWidth, outHeight);
}

std::size_t minimumJPEGLength(std::uint64_t width, std::uint64_t height) {
    // Every 8x8 block of the first component costs at least one bit of
    // Huffman code (its DC difference), in a sequential scan as in the first
    // progressive one. Arithmetic coding can spend less on a flat picture,
    // never on a photograph: the same floor holds for it.
    return static_cast<std::size_t>((((width + 7) / 8) * ((height + 7) / 8) + 7) / 8);
}

bool decode(const std::uint8_t* data, std::size_t length, const DecodeLimits& limits, Decoded& out,
            std::string& error) {
    if (!data || length == 0) {
        error = "no data";
        return false;
    }
    if (length >= 8 && std::memcmp(data, PNGSignature, 8) == 0) {
        return decodePNG(data, length, limits, out, error);
    }
    if (length >= 3 && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff) {
        return decodeJPEG(data, length, limits, out, error);
    }
    error = "not a PNG or JPEG image";
    return false;
}

bool encodePNG(const std::uint32_t* pixels, int width, int height, std::vector<std::uint8_t>& out, std::string& error) {
    std::vector<std::uint8_t> rgba(std::size_t(width) * height * 4);
    for (std::size_t i = 0; i < std::size_t(width) * height; ++i) {
        std::uint32_t p = pixels[i];
        unsigned a = p >> 24;
        unsigned r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
        if (a != 0 && a != 255) {
            r = (r * 255 + a / 2) / a;
            g = (g * 255 + a / 2) / a;
            b = (b * 255 + a / 2) / a;
        }
        std::uint8_t* q = &rgba[i * 4];
        q[0] = static_cast<std::uint8_t>(r > 255 ? 255 : r);
        q[1] = static_cast<std::uint8_t>(g > 255 ? 255 : g);
        q[2] = static_cast<std::uint8_t>(b > 255 ? 255 : b);
        q[3] = static_cast<std::uint8_t>(a);
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr)) {
        error = std::string("cannot encode PNG: ") + image.message;
        return false;
    }
    out.resize(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr)) {
        error = std::string("cannot encode PNG: ") + image.message;
        return false;
    }
    out.resize(size);
    return true;
}

}  // namespace gfx::codec
