#include "platform/media/VideoPlayer.h"

#include <gst/app/gstappsink.h>
#include <gst/video/video.h>

#include <cstring>
#include <memory>
#include <mutex>

#include "platform/core/diagnostics/Log.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/media/GStreamerSupport.h"

namespace media {

CORE_DEFINE_CLASS(VideoPlayer, core::Object, [](core::ClassBuilder<VideoPlayer>& c) { c.noFactory(); })

namespace {

// The pictures leave the decoder converted to 32-bit BGRA words (Cairo's
// ARGB32 on a little-endian machine) with square pixels. At most two wait
// in the sink; a late one is dropped rather than queued, so a slow drawer
// never holds the decoder back.
constexpr const char* kVideoSinkDescription =
    "videoconvert ! videoscale ! appsink name=frames max-buffers=2 drop=true sync=true "
    "caps=video/x-raw,format=BGRA,pixel-aspect-ratio=1/1";

constexpr double kVideoNanosecondsPerSecond = 1e9;

core::ErrorPtr videoSetupError(std::string description) {
    return core::Error::make(VideoPlayer::ErrorDomain, VideoPlayer::ErrorCodeSetupFailed, std::move(description));
}

}  // namespace

// Shared with the sink's streaming thread, which fills `latest` and holds
// its own reference (a pipeline let go of mid-request outlives its player).
struct VideoPlayer::Impl {
    gstreamer::PlaybinPipeline pipeline;
    bool prerolled = false;

    std::mutex mutex;
    std::optional<VideoFrame> latest;  // guarded by mutex
    std::uint64_t count = 0;           // guarded by mutex
    bool notifyPending = false;        // guarded by mutex
    core::WeakRef<core::Object> owner;

    static gboolean onBusMessage(GstBus*, GstMessage* message, gpointer data);
    static GstFlowReturn onNewSample(GstAppSink* sink, gpointer data);
    static GstFlowReturn onNewPreroll(GstAppSink* sink, gpointer data);
    void takeSample(GstSample* sample);
};

void VideoPlayer::Impl::takeSample(GstSample* sample) {
    if (!sample) return;
    GstCaps* caps = gst_sample_get_caps(sample);
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstVideoInfo info;
    GstVideoFrame mapped;
    if (!caps || !buffer || !gst_video_info_from_caps(&info, caps) ||
        !gst_video_frame_map(&mapped, &info, buffer, GST_MAP_READ)) {
        gst_sample_unref(sample);
        return;
    }
    VideoFrame frame;
    frame.width = GST_VIDEO_FRAME_WIDTH(&mapped);
    frame.height = GST_VIDEO_FRAME_HEIGHT(&mapped);
    frame.pixels.resize(static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height));
    const auto* source = static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&mapped, 0));
    const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&mapped, 0);
    const std::size_t rowBytes = static_cast<std::size_t>(frame.width) * 4;
    for (int row = 0; row < frame.height; ++row)
        std::memcpy(frame.pixels.data() + static_cast<std::size_t>(row) * frame.width,
                    source + static_cast<std::ptrdiff_t>(row) * stride, rowBytes);
    gst_video_frame_unmap(&mapped);
    gst_sample_unref(sample);

    bool post = false;
    {
        std::lock_guard lock(mutex);
        frame.number = ++count;
        latest = std::move(frame);
        post = !notifyPending;
        notifyPending = true;
    }
    // One notice per turn of the main loop, however many pictures came.
    if (post)
        core::RunLoop::main().post([weak = owner] {
            if (auto self = weak.lock()) static_cast<VideoPlayer&>(*self).frameArrived();
        });
}

GstFlowReturn VideoPlayer::Impl::onNewSample(GstAppSink* sink, gpointer data) {
    (*static_cast<std::shared_ptr<Impl>*>(data))->takeSample(gst_app_sink_pull_sample(sink));
    return GST_FLOW_OK;
}

GstFlowReturn VideoPlayer::Impl::onNewPreroll(GstAppSink* sink, gpointer data) {
    (*static_cast<std::shared_ptr<Impl>*>(data))->takeSample(gst_app_sink_pull_preroll(sink));
    return GST_FLOW_OK;
}

core::Ref<VideoPlayer> VideoPlayer::create(const core::URL& url) {
    core::Ref<VideoPlayer> player(new VideoPlayer(url));
    // GStreamer still being initialised in the background (the program's
    // start) is waited for from the run loop, never inside a turn; once it
    // is, the pipeline is made at once.
    gstreamer::whenInitialized([weak = player->weakRef()](const core::ErrorPtr& failure) {
        if (auto self = weak.lock()) static_cast<VideoPlayer&>(*self).start(failure);
    });
    return player;
}

VideoPlayer::VideoPlayer(core::URL url) : url_(std::move(url)), impl_(std::make_shared<Impl>()) {}

VideoPlayer::~VideoPlayer() { impl_->pipeline.teardown(); }

void VideoPlayer::start(const core::ErrorPtr& initializationFailure) {
    if (dropped_) return;
    impl_->owner = weakRef();
    auto failLater = [this](core::ErrorPtr error) {
        CORE_LOG("cannot prepare %@: %@", url_.absoluteString(), error);
        core::RunLoop::main().post([weak = weakRef(), error] {
            if (auto self = weak.lock()) static_cast<VideoPlayer&>(*self).fail(error);
        });
    };
    if (initializationFailure) return failLater(initializationFailure);

    Impl& d = *impl_;
    core::ErrorPtr pipelineFailure;
    if (!d.pipeline.make(pipelineFailure, ErrorDomain, ErrorCodeSetupFailed)) return failLater(pipelineFailure);
    GstElement* playbin = d.pipeline.element();

    core::ErrorPtr sinkFailure;
    GstElement* audioSink = gstreamer::makeAudioSink(sinkFailure, ErrorDomain, ErrorCodeSetupFailed);
    if (!audioSink) return failLater(sinkFailure);
    GError* parseError = nullptr;
    GstElement* videoSink = gst_parse_bin_from_description(kVideoSinkDescription, TRUE, &parseError);
    if (!videoSink) {
        core::ErrorPtr error = parseError ? gstreamer::errorFromGError(parseError, kVideoSinkDescription)
                                          : videoSetupError("the video sink could not be made");
        g_clear_error(&parseError);
        gst_object_unref(gst_object_ref_sink(audioSink));
        return failLater(error);
    }
    GstElement* frames = gst_bin_get_by_name(GST_BIN(videoSink), "frames");
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = &Impl::onNewSample;
    callbacks.new_preroll = &Impl::onNewPreroll;
    // The sink holds the state it fills for as long as it lives: a pipeline
    // let go of mid-request outlives its player (GStreamerSupport.h).
    gst_app_sink_set_callbacks(GST_APP_SINK(frames), &callbacks, new std::shared_ptr<Impl>(impl_),
                               [](gpointer data) { delete static_cast<std::shared_ptr<Impl>*>(data); });
    gst_object_unref(frames);

    // Video and sound; no subtitles.
    gst_util_set_object_arg(G_OBJECT(playbin), "flags", "video+audio+soft-volume");
    g_object_set(playbin, "uri", url_.absoluteString().c_str(), "audio-sink", audioSink, "video-sink", videoSink,
                 nullptr);

    d.pipeline.watchBus(&Impl::onBusMessage, this);

    // The preroll's async-done makes the player ready; a failure posts its
    // reason as an error message. A play() asked before the pipeline was
    // made starts it now.
    gst_element_set_state(playbin, wantsPlaying_ ? GST_STATE_PLAYING : GST_STATE_PAUSED);
}

gboolean VideoPlayer::Impl::onBusMessage(GstBus*, GstMessage* message, gpointer data) {
    auto& player = *static_cast<VideoPlayer*>(data);
    core::Ref<core::Object> keepAlive = player.ref();
    Impl& d = *player.impl_;
    if (player.dropped_ || !d.pipeline.element()) return G_SOURCE_CONTINUE;

    switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_ASYNC_DONE:
            if (GST_MESSAGE_SRC(message) != GST_OBJECT(d.pipeline.element()) || d.prerolled) break;
            d.prerolled = true;
            player.status_ = VideoPlayerStatus::ReadyToPlay;
            if (player.readyHandler_) player.readyHandler_();
            break;
        case GST_MESSAGE_EOS:
            player.wantsPlaying_ = false;
            if (player.endHandler_) player.endHandler_();
            break;
        case GST_MESSAGE_ERROR: {
            GError* error = nullptr;
            gchar* debug = nullptr;
            gst_message_parse_error(message, &error, &debug);
            core::ErrorPtr failure = gstreamer::errorFromGError(error, debug);
            g_clear_error(&error);
            g_free(debug);
            CORE_LOG("%@ failed: %@", player.url_.absoluteString(), failure);
            player.fail(failure);
            break;
        }
        case GST_MESSAGE_CLOCK_LOST:
            if (player.wantsPlaying_) {
                gst_element_set_state(d.pipeline.element(), GST_STATE_PAUSED);
                gst_element_set_state(d.pipeline.element(), GST_STATE_PLAYING);
            }
            break;
        default:
            break;
    }
    return G_SOURCE_CONTINUE;
}

void VideoPlayer::fail(core::ErrorPtr error) {
    if (dropped_ || status_ == VideoPlayerStatus::Failed) return;
    status_ = VideoPlayerStatus::Failed;
    error_ = error;
    wantsPlaying_ = false;
    // A failed pipeline is torn down at once, so that it lets go of its
    // connection (as a drop does, see GStreamerSupport.h).
    impl_->pipeline.teardown();
    if (errorHandler_) errorHandler_(std::move(error));
}

void VideoPlayer::frameArrived() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->notifyPending = false;
    }
    if (!dropped_ && frameHandler_) frameHandler_();
}

void VideoPlayer::play() {
    if (dropped_ || status_ == VideoPlayerStatus::Failed) return;
    wantsPlaying_ = true;
    if (impl_->pipeline.element()) gst_element_set_state(impl_->pipeline.element(), GST_STATE_PLAYING);
}

void VideoPlayer::pause() {
    if (dropped_ || status_ == VideoPlayerStatus::Failed) return;
    wantsPlaying_ = false;
    if (impl_->pipeline.element()) gst_element_set_state(impl_->pipeline.element(), GST_STATE_PAUSED);
}

double VideoPlayer::currentTime() const {
    gint64 position = 0;
    if (impl_->pipeline.element() &&
        gst_element_query_position(impl_->pipeline.element(), GST_FORMAT_TIME, &position) && position >= 0)
        return static_cast<double>(position) / kVideoNanosecondsPerSecond;
    return 0;
}

std::optional<double> VideoPlayer::duration() const {
    gint64 length = 0;
    if (!impl_->pipeline.element() ||
        !gst_element_query_duration(impl_->pipeline.element(), GST_FORMAT_TIME, &length) || length < 0)
        return std::nullopt;
    return static_cast<double>(length) / kVideoNanosecondsPerSecond;
}

std::optional<VideoFrame> VideoPlayer::takeLatestFrame() {
    std::lock_guard lock(impl_->mutex);
    std::optional<VideoFrame> frame = std::move(impl_->latest);
    impl_->latest.reset();
    return frame;
}

std::uint64_t VideoPlayer::framesDecoded() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->count;
}

void VideoPlayer::drop() {
    if (dropped_) return;
    dropped_ = true;
    wantsPlaying_ = false;
    impl_->pipeline.teardown();
    readyHandler_ = nullptr;
    endHandler_ = nullptr;
    errorHandler_ = nullptr;
    frameHandler_ = nullptr;
}

}  // namespace media
