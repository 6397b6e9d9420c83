#pragma once
// media::VideoPlayer: plays one video file or stream (a URL) with its sound.
// GStreamer's playbin decodes it; the pictures come out of an appsink as
// 32-bit frames (BGRA in memory: premultiplied ARGB32 words on this
// little-endian platform, opaque), the latest one kept for a view to draw;
// the sound goes to the same audio sink as the audio player's
// (KESTREL_AUDIO_SINK, "fakesink sync=true" in tests, else the system's).
//
// Creation prerolls the video paused: `readyHandler` runs once the first
// picture is decoded (that picture is already the latest frame), then play
// and pause follow; `endHandler` runs when the video has played to its end,
// `errorHandler` when it fails (a missing file, an unreadable stream), after
// which the player reports nothing more. `frameHandler` runs after each new
// picture, at most once per turn of the run loop however many pictures the
// decoder produced meanwhile. Every handler runs on the main thread; a
// dropped player calls none.
//
//   auto player = media::VideoPlayer::create(*core::URL::parse("http://127.0.0.1:8642/videos/kr-video-1.webm"));
//   player->setReadyHandler([player] { player->play(); });
//   player->setFrameHandler([view] { view->showFrame(...takeLatestFrame()) });
//   player->setEndHandler([] { ... });

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/formats/URL.h"
#include "platform/core/objects/Class.h"
#include "platform/core/objects/Error.h"
#include "platform/core/objects/Object.h"

namespace media {

// One decoded picture: width × height words of premultiplied ARGB32, rows
// packed (no padding).
struct VideoFrame {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    // 1 for the first picture of the video, then counting up.
    std::uint64_t number = 0;
};

enum class VideoPlayerStatus : int {
    Unknown = 0,
    ReadyToPlay = 1,
    Failed = 2,
};

class VideoPlayer : public core::Object {
    CORE_OBJECT(VideoPlayer)
public:
    // Errors of the player's own set-up; failures of the media keep
    // GStreamer's error domains ("gst-resource-error-quark", ...) and codes.
    static constexpr const char* ErrorDomain = "media.VideoPlayerErrorDomain";
    enum ErrorCode : long {
        ErrorCodeSetupFailed = 1,
    };

    // A player for `url`, prerolling from now on (once GStreamer, started
    // in the background at the program's start, is ready).
    static core::Ref<VideoPlayer> create(const core::URL& url);
    ~VideoPlayer() override;

    const core::URL& url() const noexcept { return url_; }
    VideoPlayerStatus status() const noexcept { return status_; }
    const core::ErrorPtr& error() const noexcept { return error_; }
    bool isPlaying() const noexcept { return wantsPlaying_; }
    bool isDropped() const noexcept { return dropped_; }

    void setReadyHandler(std::function<void()> handler) { readyHandler_ = std::move(handler); }
    void setEndHandler(std::function<void()> handler) { endHandler_ = std::move(handler); }
    void setErrorHandler(std::function<void(core::ErrorPtr)> handler) { errorHandler_ = std::move(handler); }
    void setFrameHandler(std::function<void()> handler) { frameHandler_ = std::move(handler); }

    // Starts or resumes; before the preroll it starts as soon as it can.
    // Nothing on a failed or dropped player.
    void play();
    void pause();
    // The position in seconds (0 before anything played).
    double currentTime() const;
    // The length in seconds; none while unknown.
    std::optional<double> duration() const;

    // The latest picture, handed over (none when no new picture came since
    // the last call).
    std::optional<VideoFrame> takeLatestFrame();
    // Pictures decoded so far.
    std::uint64_t framesDecoded() const;

    // Stops for good and lets go of the pipeline; nothing is reported after
    // it. Safe to call more than once.
    void drop();

    struct Impl;

private:
    explicit VideoPlayer(core::URL url);
    void start(const core::ErrorPtr& initializationFailure);
    void fail(core::ErrorPtr error);
    void frameArrived();

    core::URL url_;
    VideoPlayerStatus status_ = VideoPlayerStatus::Unknown;
    core::ErrorPtr error_;
    bool wantsPlaying_ = false;
    bool dropped_ = false;
    std::function<void()> readyHandler_;
    std::function<void()> endHandler_;
    std::function<void(core::ErrorPtr)> errorHandler_;
    std::function<void()> frameHandler_;
    std::shared_ptr<Impl> impl_;
};

}  // namespace media
