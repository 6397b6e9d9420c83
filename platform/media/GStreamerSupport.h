#pragma once
// What the players' sources share of GStreamer: the one initialisation per
// process, errors from GErrors, the audio sink from the environment and the
// playbin pipeline with its bus watch, owned and torn down in one place. An
// internal header of this layer: only its sources include it (it brings
// GStreamer's headers), never a header another library sees.

#include <gst/gst.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/objects/Error.h"

namespace media::gstreamer {

// The environment variable holding the audio sink's pipeline description.
inline constexpr const char* AudioSinkEnvironmentVariable = "KESTREL_AUDIO_SINK";

// Initialises GStreamer once; answers the failure, or null. Blocks until
// it is done, also while startInBackground's work runs.
core::ErrorPtr initialize();
// Starts initialize() on a global queue (a fresh plug-in registry is a
// scan of every plug-in, about 0.6 s): the process's first player then
// need not wait for it on the main thread. Main thread only; later calls
// do nothing.
void startInBackground();
// Calls `then` with initialize()'s answer on the main thread: at once when
// GStreamer is ready or was never started in the background (it is then
// initialised here), else once the background's work is done, from the
// main run loop, the turns meanwhile left free. Main thread only.
void whenInitialized(std::function<void(core::ErrorPtr)> then);
// An error with the GError's quark name as domain and its code; its
// description is a French sentence by kind (a resource, a stream, anything
// else), GStreamer's message is kept under "NSDebugDescription".
core::ErrorPtr errorFromGError(const GError* error, const gchar* debug);
// The audio sink: the environment's pipeline description, else
// autoaudiosink; floating, for the pipeline to take. Null with `failure`
// set when it cannot be made (no silent fallback to a sound device).
GstElement* makeAudioSink(core::ErrorPtr& failure, const std::string& errorDomain, long setupErrorCode);

// A player's playbin and the watch on its bus, owned together. Main thread
// only. Teardown (also on destruction) destroys the bus watch and stops the
// pipeline: messages still queued, or posted while the pipeline winds down,
// are dropped and no handler runs after it.
//
// Stopping a pipeline crashes GStreamer's libraries in two moments: the
// instant its network source's answer arrives (the network library reads
// freed state on the source's own thread) and while its decoders are set
// up (the decoding bin). So teardown sets the pipeline to null at once
// (which joins its streaming threads) only when neither is possible: no
// request of its network source open, its preparation over (or failed).
// Otherwise the pipeline is kept, muted: a pending request has its source
// held back until the answer (or the request's failure) has come, a
// preparation is left to finish; then, or after letGoLimitSeconds, the main
// run loop sets it to null. media::finishDroppedPlayers (AudioEngine.h)
// waits for those at the program's end. See "Letting go of a player" in the
// README.
//
//   if (!d.pipeline.make(failure, ErrorDomain, ErrorCodeSetupFailed)) return fail(failure);
//   g_object_set(d.pipeline.element(), "uri", uri, nullptr);
//   d.pipeline.watchBus(&Impl::onBusMessage, this);
class PlaybinPipeline {
public:
    // The margin that lets the nearer of two time-outs decide, wide enough
    // for a watch on a loaded machine's main loop: the network source's own
    // time-out lies this far past the player's (setSourceTimeoutPast), and a
    // pipeline let go of mid-request is kept at most this far past its
    // source's (letGoLimitSeconds), so that its request fails first and is
    // never stopped as it does.
    static constexpr double TimeoutMarginSeconds = 5;
    // The network source's own time-out, which a source without one (0) is
    // taken to have.
    static constexpr double DefaultSourceTimeoutSeconds = 15;
    // The source's time-out and the margin.
    static double letGoLimitSeconds(double sourceTimeoutSeconds);

    PlaybinPipeline() = default;
    ~PlaybinPipeline() { teardown(); }
    PlaybinPipeline(const PlaybinPipeline&) = delete;
    PlaybinPipeline& operator=(const PlaybinPipeline&) = delete;

    // Makes the playbin, its floating reference taken here, and follows its
    // source (the data it delivers, its network request). False with
    // `failure` set when GStreamer has no playbin.
    bool make(core::ErrorPtr& failure, const std::string& errorDomain, long setupErrorCode);
    // Gives the network source, when it is made, a time-out at least
    // TimeoutMarginSeconds past `seconds` (the player's network time-out).
    // Before the pipeline leaves the null state.
    void setSourceTimeoutPast(double seconds);
    // Hands the bus's messages to `handler` on the default main context,
    // whatever context the calling thread has pushed: the main run loop
    // serves it.
    void watchBus(GstBusFunc handler, gpointer data);
    // The playbin, or null before make and after teardown.
    GstElement* element() const { return playbin_; }
    // When the pipeline's source last delivered data (g_get_monotonic_time),
    // 0 before it did. Any thread.
    gint64 lastSourceData() const;
    // When the pipeline's source last completed ProgressBytes of data since
    // the time before (g_get_monotonic_time), 0 before it did: a server that
    // trickles a byte now and then makes no progress. Any thread.
    static constexpr std::size_t ProgressBytes = 4096;
    gint64 lastSourceProgress() const;
    // The sound held past the network queue, not yet played: the end of the
    // latest sound its audio parsers and decoders sent on less the playback's
    // position, in seconds; none while nothing passed (or no position).
    std::optional<double> soundAheadSeconds() const;
    // Whether any sound passed the network queue with its time (see above).
    bool followsSound() const;
    void teardown();

    struct SourceActivity;

private:
    GstElement* playbin_ = nullptr;
    GstBus* bus_ = nullptr;
    GSource* busWatch_ = nullptr;
    std::shared_ptr<SourceActivity> source_;
};

}  // namespace media::gstreamer
