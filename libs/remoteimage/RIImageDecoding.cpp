/*
 * Checks the leading bytes for a PNG or JPEG signature, then decodes through gfx::Image::fromData
 * while holding a slot in a process-wide pool. The pool lets at most MaxDecodesAtOnce decodes run
 * together: it counts running decodes under a mutex and blocks further callers on a condition
 * variable. It also records the highest count seen, which mostDecodesAtOnce reports.
 */
#include "libs/remoteimage/RIImageDecoding.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace {

constexpr std::uint8_t kPNGSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::uint8_t kJPEGSignature[3] = {0xff, 0xd8, 0xff};

// The decodes under way, at most MaxDecodesAtOnce.
class DecodePool {
public:
    static DecodePool& shared() {
        // The pool is never deleted, so it outlives static destruction at exit for any thread
        // still decoding then.
        static DecodePool* pool = new DecodePool;
        return *pool;
    }
    void enter() {
        std::unique_lock<std::mutex> lock(mutex_);
        // The predicate is checked again after each wake; with MaxDecodesAtOnce at 2, a third
        // caller waits until one of the two running decodes leaves.
        left_.wait(lock, [this] { return running_ < RIImageDecoding::MaxDecodesAtOnce; });
        ++running_;
        most_ = std::max(most_, running_);
    }
    void leave() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            --running_;
        }
        // The waiter is woken after the lock is released; one freed slot admits one waiter.
        left_.notify_one();
    }
    int most() {
        std::lock_guard<std::mutex> lock(mutex_);
        return most_;
    }

private:
    std::mutex mutex_;
    std::condition_variable left_;
    int running_ = 0;
    int most_ = 0;
};

}  // namespace

bool RIImageDecoding::looksLikeImage(const void* bytes, std::size_t length) {
    if (!bytes) return false;
    // A length shorter than the signature fails before memcmp reads, so an empty or two-byte body
    // is no image.
    if (length >= sizeof kPNGSignature && std::memcmp(bytes, kPNGSignature, sizeof kPNGSignature) == 0) return true;
    return length >= sizeof kJPEGSignature && std::memcmp(bytes, kJPEGSignature, sizeof kJPEGSignature) == 0;
}

gfx::ImagePtr RIImageDecoding::imageFromData(const void* bytes, std::size_t length, gfx::Size shownPixels) {
    if (!looksLikeImage(bytes, length)) return nullptr;
    // Turn holds the slot for the whole fromData call and gives it back on return or on an
    // exception.
    struct Turn {
        Turn() { DecodePool::shared().enter(); }
        ~Turn() { DecodePool::shared().leave(); }
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;
    } turn;
    // Scale 1 and the header's budgets are passed on; beyond the signature, every check of the
    // file is left to gfx.
    return gfx::Image::fromData(bytes, length, 1, MaxPixels, shownPixels, MaxProcessorSeconds, MaxDecodedBytes);
}

bool RIImageDecoding::covers(const gfx::Image& image, gfx::Size shownPixels) {
    // At least what a decode for these pixels would keep: the size in points
    // is the file's pixels (read at scale 1), which a picture decoded whole
    // holds.
    const gfx::Size kept = gfx::Image::keptPixels(image.size(), shownPixels);
    // If a decode for these pixels would keep 800 x 600, an image of 1024 x 768 covers them and
    // one of 640 x 480 does not.
    return image.pixelWidth() >= kept.width && image.pixelHeight() >= kept.height;
}

int RIImageDecoding::mostDecodesAtOnce() { return DecodePool::shared().most(); }
