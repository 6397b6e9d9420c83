#include "platform/media/GStreamerSupport.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/core/diagnostics/Log.h"
#include "platform/core/threads/DispatchQueue.h"
#include "platform/core/threads/ProgramEnd.h"
#include "platform/media/AudioEngine.h"

namespace media::gstreamer {

core::ErrorPtr errorFromGError(const GError* error, const gchar* debug) {
    // A screen shows the description as it stands: a French sentence by the
    // kind of failure. GStreamer's own words stay beside it for the logs.
    const char* description = "La lecture a échoué.";
    if (error->domain == GST_RESOURCE_ERROR)
        description = "Le média est introuvable ou injoignable.";
    else if (error->domain == GST_STREAM_ERROR ||
             (error->domain == GST_CORE_ERROR && error->code == GST_CORE_ERROR_MISSING_PLUGIN))
        description = "Ce média ne peut pas être lu.";  // a kind of content nothing here decodes
    core::Dictionary userInfo{{core::Error::LocalizedDescriptionKey, description}};
    if (error->message) userInfo.set("NSDebugDescription", error->message);
    if (debug) userInfo.set("GStreamerDebugInfo", debug);
    return core::Error::make(g_quark_to_string(error->domain), error->code, std::move(userInfo));
}

namespace {

// MP3 has two decoders of one rank, and the one that wins on name order
// loads a whole codec library set (about a hundred shared objects) on the
// streaming thread while the main thread waits on the loader's lock. The
// light one decodes the same streams: ranked above the other, it is chosen.
void preferLightDecoders() {
    GstPluginFeature* feature = gst_registry_lookup_feature(gst_registry_get(), "mpg123audiodec");
    if (!feature) return;
    gst_plugin_feature_set_rank(feature, GST_RANK_MARGINAL + 1);
    gst_object_unref(feature);
}

}  // namespace

core::ErrorPtr initialize() {
    static std::once_flag once;
    static core::ErrorPtr failure;
    std::call_once(once, [] {
        GError* error = nullptr;
        if (!gst_init_check(nullptr, nullptr, &error)) {
            failure = error ? errorFromGError(error, nullptr)
                            : core::Error::make("media.GStreamer", 1, "GStreamer could not be initialised");
            g_clear_error(&error);
            return;
        }
        preferLightDecoders();
    });
    return failure;
}

namespace {

// The background's initialisation, seen from the main thread.
struct BackgroundStart {
    bool started = false;
    std::atomic<bool> done{false};
    std::vector<std::function<void(core::ErrorPtr)>> waiting;
};

BackgroundStart& backgroundStart() {
    static BackgroundStart* shared = new BackgroundStart;  // lives for the process
    return *shared;
}

}  // namespace

void startInBackground() {
    BackgroundStart& start = backgroundStart();
    if (start.started) return;
    start.started = true;
    core::DispatchQueue::global().async([] {
        initialize();
        core::DispatchQueue::main().async([] {
            BackgroundStart& ready = backgroundStart();
            ready.done = true;
            auto waiting = std::move(ready.waiting);
            ready.waiting.clear();
            core::ErrorPtr failure = initialize();  // done: answers at once
            for (auto& then : waiting) then(failure);
        });
    });
}

void whenInitialized(std::function<void(core::ErrorPtr)> then) {
    BackgroundStart& start = backgroundStart();
    if (start.started && !start.done) {
        start.waiting.push_back(std::move(then));
        return;
    }
    then(initialize());
}

GstElement* makeAudioSink(core::ErrorPtr& failure, const std::string& errorDomain, long setupErrorCode) {
    const char* description = std::getenv(AudioSinkEnvironmentVariable);
    if (!description || !*description) {
        GstElement* sink = gst_element_factory_make("autoaudiosink", nullptr);
        if (!sink)
            failure = core::Error::make(errorDomain, setupErrorCode, "the GStreamer element autoaudiosink is missing");
        return sink;
    }
    GError* error = nullptr;
    GstElement* sink = gst_parse_bin_from_description(description, TRUE, &error);
    if (!sink) {
        failure = error ? errorFromGError(error, description)
                        : core::Error::make(errorDomain, setupErrorCode, "the audio sink could not be made");
        g_clear_error(&error);
    }
    return sink;
}

// What the pipeline's source does, written by GStreamer's threads (its
// streaming thread, the network library's thread) and read by the player
// and the let-go pipelines on the main thread.
struct PlaybinPipeline::SourceActivity {
    // When the source last delivered data (g_get_monotonic_time), 0 before,
    // and when it last completed PlaybinPipeline::ProgressBytes since the
    // time before (a server that trickles a byte now and then makes none).
    std::atomic<gint64> lastData{0};
    std::atomic<gint64> lastProgress{0};
    std::atomic<std::size_t> bytesTowardsProgress{0};
    // The source fetches over the network (HTTP).
    std::atomic<bool> network{false};
    // A request of the network source waits for its server's answer: from
    // the source's start, and from a seek, which may ask again, until the
    // answer's headers (or the request's failure) or data.
    std::atomic<bool> awaitingAnswer{false};
    // An element of the pipeline failed (an error message).
    std::atomic<bool> failed{false};
    // The pipeline was let go of: its bus keeps no message any more.
    std::atomic<bool> letGo{false};
    // Kept while it prepares and waits for data: how many of the pads that
    // drive its set-up are idle and blocked (LetGoPipelines).
    std::atomic<int> quietPads{0};
    // The end of the latest sound past the network queue (its parsers' and
    // decoders' output), in the stream's time (ns); -1 while none passed.
    std::atomic<gint64> soundEnd{-1};
};

namespace {

using SourceActivityRef = std::shared_ptr<PlaybinPipeline::SourceActivity>;

// GStreamer's callbacks hold the activity through a reference of their own,
// released with the callback (the pad's probe, the bus's sync handler, the
// signal): a pipeline let go of can outlive its player.
gpointer newActivityRef(const SourceActivityRef& activity) { return new SourceActivityRef(activity); }
void deleteActivityRef(gpointer data) { delete static_cast<SourceActivityRef*>(data); }
void deleteActivityRefClosure(gpointer data, GClosure*) { deleteActivityRef(data); }
PlaybinPipeline::SourceActivity& activityOf(gpointer data) { return **static_cast<SourceActivityRef*>(data); }

bool isNetworkSource(GstElement* source) {
    if (!GST_IS_URI_HANDLER(source)) return false;
    gchar* uri = gst_uri_handler_get_uri(GST_URI_HANDLER(source));
    bool network = uri && (gst_uri_has_protocol(uri, "http") || gst_uri_has_protocol(uri, "https"));
    g_free(uri);
    return network;
}

// The source's streaming thread, or a seeking thread for the flush.
GstPadProbeReturn onSourcePadItem(GstPad*, GstPadProbeInfo* info, gpointer data) {
    PlaybinPipeline::SourceActivity& activity = activityOf(data);
    if (GST_PAD_PROBE_INFO_TYPE(info) & (GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST)) {
        gint64 now = g_get_monotonic_time();
        activity.lastData.store(now, std::memory_order_relaxed);
        std::size_t bytes = 0;
        if (GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info))
            bytes = gst_buffer_get_size(buffer);
        else if (GstBufferList* list = GST_PAD_PROBE_INFO_BUFFER_LIST(info))
            bytes = gst_buffer_list_calculate_size(list);
        if (activity.bytesTowardsProgress.fetch_add(bytes) + bytes >= PlaybinPipeline::ProgressBytes) {
            activity.bytesTowardsProgress.store(0);
            activity.lastProgress.store(now, std::memory_order_relaxed);
        }
        activity.awaitingAnswer.store(false);  // it reads an answer
        return GST_PAD_PROBE_OK;
    }
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (!event) return GST_PAD_PROBE_OK;
    if (GST_EVENT_TYPE(event) == GST_EVENT_FLUSH_STOP && activity.network.load())
        activity.awaitingAnswer.store(true);  // a seek: the source may ask its server again
    else if (GST_EVENT_TYPE(event) == GST_EVENT_EOS)
        activity.awaitingAnswer.store(false);  // nothing more to ask for
    return GST_PAD_PROBE_OK;
}

// Emitted on the thread that changes the pipeline's state (the main thread)
// before the source starts.
void onSourceSetup(GstElement*, GstElement* source, gpointer data) {
    PlaybinPipeline::SourceActivity& activity = activityOf(data);
    bool network = isNetworkSource(source);
    activity.network.store(network);
    activity.awaitingAnswer.store(network);
    GstPad* pad = gst_element_get_static_pad(source, "src");
    if (!pad) return;
    gst_pad_add_probe(pad,
                      static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST |
                                                   GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                      &onSourcePadItem, newActivityRef(*static_cast<SourceActivityRef*>(data)), &deleteActivityRef);
    gst_object_unref(pad);
}

// The streaming thread of an audio parser or decoder: the end of each
// buffer it sends on, in the stream's time; a flush starts again.
GstPadProbeReturn onSoundOut(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
    PlaybinPipeline::SourceActivity& activity = activityOf(data);
    if (GstEvent* event =
            GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_EVENT_FLUSH ? GST_PAD_PROBE_INFO_EVENT(info) : nullptr) {
        if (GST_EVENT_TYPE(event) == GST_EVENT_FLUSH_STOP) activity.soundEnd.store(-1);
        return GST_PAD_PROBE_OK;
    }
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    if (!buffer || !GST_BUFFER_PTS_IS_VALID(buffer)) return GST_PAD_PROBE_OK;
    GstClockTime end =
        GST_BUFFER_PTS(buffer) + (GST_BUFFER_DURATION_IS_VALID(buffer) ? GST_BUFFER_DURATION(buffer) : 0);
    GstEvent* segmentEvent = gst_pad_get_sticky_event(pad, GST_EVENT_SEGMENT, 0);
    if (!segmentEvent) return GST_PAD_PROBE_OK;
    const GstSegment* segment = nullptr;
    gst_event_parse_segment(segmentEvent, &segment);
    if (segment->format == GST_FORMAT_TIME) {
        GstClockTime streamTime = gst_segment_to_stream_time(segment, GST_FORMAT_TIME, end);
        if (GST_CLOCK_TIME_IS_VALID(streamTime)) {
            auto value = static_cast<gint64>(streamTime);
            gint64 known = activity.soundEnd.load();
            while (value > known && !activity.soundEnd.compare_exchange_weak(known, value)) {}
        }
    }
    gst_event_unref(segmentEvent);
    return GST_PAD_PROBE_OK;
}

// Any thread that adds an element to the pipeline (its streaming threads):
// an audio parser or decoder has its output followed (onSoundOut). They
// sit past the network queue, so what they sent on and the sink has not
// played is the sound held further along.
void onElementAdded(GstBin*, GstBin*, GstElement* element, gpointer data) {
    GstElementFactory* factory = gst_element_get_factory(element);
    const gchar* klass = factory ? gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS) : nullptr;
    if (!klass || !std::strstr(klass, "Audio") || !(std::strstr(klass, "Parser") || std::strstr(klass, "Decoder")))
        return;
    GstPad* pad = gst_element_get_static_pad(element, "src");
    if (!pad) return;
    gst_pad_add_probe(pad, static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_FLUSH),
                      &onSoundOut, newActivityRef(*static_cast<SourceActivityRef*>(data)), &deleteActivityRef);
    gst_object_unref(pad);
}

// The posting thread of each message. The network source posts its answer's
// headers (status 0 when none came) once the request is over, and fails
// with an error message.
GstBusSyncReply onBusSync(GstBus*, GstMessage* message, gpointer data) {
    PlaybinPipeline::SourceActivity& activity = activityOf(data);
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ELEMENT) {
        const GstStructure* structure = gst_message_get_structure(message);
        if (structure && gst_structure_has_name(structure, "http-headers")) activity.awaitingAnswer.store(false);
    } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        activity.failed.store(true);
        GstObject* origin = GST_MESSAGE_SRC(message);
        if (origin && GST_IS_ELEMENT(origin) && !GST_IS_BIN(origin) &&
            GST_OBJECT_FLAG_IS_SET(origin, GST_ELEMENT_FLAG_SOURCE))
            activity.awaitingAnswer.store(false);
    }
    if (!activity.letGo.load()) return GST_BUS_PASS;
    // A message dropped here is the handler's to release: each holds its
    // element, and one of the pipeline's own kept the whole pipeline alive.
    gst_message_unref(message);
    return GST_BUS_DROP;
}

// How long the program's end waits for the pipelines still kept.
constexpr double kLetGoAtEndSeconds = 5;

// The program's end waits for the pipelines kept (registered once, when the
// first one is).
void finishAtProgramEnd() {
    static std::once_flag atEnd;
    std::call_once(atEnd, [] { core::ProgramEnd::add([] { finishDroppedPlayers(kLetGoAtEndSeconds); }); });
}

// Lets go of a pipeline in the null state and drops what its bus still
// holds; takes the caller's reference.
void releasePipeline(GstElement* playbin) {
    GstBus* bus = gst_element_get_bus(playbin);
    gst_object_unref(playbin);
    if (bus) {
        gst_bus_set_flushing(bus, TRUE);
        gst_object_unref(bus);
    }
}

// Sets the pipeline to null; answers whether it got there, else the state it
// stayed in and the change's answer.
bool setToNull(GstElement* playbin, GstState& state, GstStateChangeReturn& result) {
    result = gst_element_set_state(playbin, GST_STATE_NULL);
    state = GST_STATE_VOID_PENDING;
    gst_element_get_state(playbin, &state, nullptr, 0);
    return state == GST_STATE_NULL;
}

// The pipelines that stayed out of the null state however often they were
// set there. GStreamer frees the elements of a pipeline let go of outside
// null while its streaming threads still use them, so these are kept, never
// freed; the program's end sets them to null once more.
struct OutOfNullPipelines {
    std::mutex mutex;
    std::vector<GstElement*> pipelines;

    static OutOfNullPipelines& shared() {
        static auto* kept = new OutOfNullPipelines;  // lives for the process
        return *kept;
    }

    void keep(GstElement* playbin) {
        std::lock_guard lock(mutex);
        pipelines.push_back(playbin);
    }

    // Sets each to null once more and lets go of those that got there;
    // answers how many are still kept.
    std::size_t stopAgain() {
        std::vector<GstElement*> tried;
        {
            std::lock_guard lock(mutex);
            tried.swap(pipelines);
        }
        std::vector<GstElement*> left;
        for (GstElement* playbin : tried) {
            GstState state;
            GstStateChangeReturn result;
            if (setToNull(playbin, state, result))
                releasePipeline(playbin);
            else
                left.push_back(playbin);
        }
        std::lock_guard lock(mutex);
        pipelines.insert(pipelines.end(), left.begin(), left.end());
        return pipelines.size();
    }
};

// Sets the pipeline to null, which joins its streaming threads, and lets go
// of it; takes the caller's reference.
void stopPipeline(GstElement* playbin) {
    // A pipeline is let go of in the null state only: a change that did not
    // get there (an element refused it) is logged, with the state it stayed
    // in, and asked for again; one that stays out of null again is kept.
    GstState state;
    GstStateChangeReturn result;
    if (setToNull(playbin, state, result)) {
        releasePipeline(playbin);
        return;
    }
    CORE_LOG("%s stayed %s (%s) when set to null: setting it again", GST_OBJECT_NAME(playbin),
             gst_element_state_get_name(state), gst_element_state_change_return_get_name(result));
    if (setToNull(playbin, state, result)) {
        releasePipeline(playbin);
        return;
    }
    CORE_LOG("%s stayed %s (%s) when set to null again: kept, never freed out of null", GST_OBJECT_NAME(playbin),
             gst_element_state_get_name(state), gst_element_state_change_return_get_name(result));
    g_object_set(playbin, "mute", TRUE, nullptr);
    if (GstBus* bus = gst_element_get_bus(playbin)) {
        gst_bus_set_flushing(bus, TRUE);  // nothing reads its messages any more
        gst_object_unref(bus);
    }
    OutOfNullPipelines::shared().keep(playbin);
    finishAtProgramEnd();
}

constexpr guint kLetGoCheckMilliseconds = 20;
// A pipeline let go of while it prepares, whose source made no progress for
// this long, waits for data rather than setting up its decoders.
constexpr gint64 kStalledPreparationMicroseconds = G_USEC_PER_SEC;
// Whether the pipeline still prepares: its state change to paused waits for
// the first data to reach its sinks (the stream's type being found, its
// decoders set up).
bool isPreparing(GstElement* playbin) {
    return gst_element_get_state(playbin, nullptr, nullptr, 0) == GST_STATE_CHANGE_ASYNC;
}

// The pipeline's source's pad (a reference), or null.
GstPad* sourcePad(GstElement* playbin) {
    GstElement* source = nullptr;
    g_object_get(playbin, "source", &source, nullptr);
    if (!source) return nullptr;
    GstPad* pad = gst_element_get_static_pad(source, "src");
    gst_object_unref(source);
    return pad;
}

// The pipeline's network queue (a reference), or null before the stream's
// type is found (or without one).
GstElement* networkQueue(GstElement* playbin) {
    GstElement* queue = nullptr;
    GstIterator* elements = gst_bin_iterate_recurse(GST_BIN(playbin));
    GValue item = G_VALUE_INIT;
    while (!queue && gst_iterator_next(elements, &item) == GST_ITERATOR_OK) {
        auto* element = GST_ELEMENT(g_value_get_object(&item));
        GstElementFactory* factory = gst_element_get_factory(element);
        if (factory && g_strcmp0(GST_OBJECT_NAME(factory), "queue2") == 0) queue = GST_ELEMENT(gst_object_ref(element));
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(elements);
    return queue;
}

// Holds back data and the type of the data (which would start the
// decoders' set-up); the events before them (the stream's start, the
// answer's headers) pass, so that the source goes on to its request.
GstPadProbeReturn holdBack(GstPad*, GstPadProbeInfo* info, gpointer) {
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM && event &&
        GST_EVENT_TYPE(event) != GST_EVENT_CAPS)
        return GST_PAD_PROBE_PASS;
    return GST_PAD_PROBE_OK;
}

// Blocks what the pipeline's source sends on (see holdBack) until the
// pipeline stops, which flushes the pad and lets the thread go. Answers the
// source's pad (a reference) with the block's id, or null.
GstPad* holdBackSource(GstElement* playbin, gulong& probe) {
    GstPad* pad = sourcePad(playbin);
    if (!pad) return nullptr;
    probe = gst_pad_add_probe(
        pad, static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BLOCK | GST_PAD_PROBE_TYPE_DATA_DOWNSTREAM), &holdBack,
        nullptr, nullptr);
    if (probe) return pad;
    gst_object_unref(pad);
    return nullptr;
}

// The time-out the pipeline's source was given (the network source's
// "timeout", seconds), 0 when it has none.
double sourceTimeoutOf(GstElement* playbin) {
    GstElement* source = nullptr;
    g_object_get(playbin, "source", &source, nullptr);
    if (!source) return 0;
    guint seconds = 0;
    GParamSpec* spec = g_object_class_find_property(G_OBJECT_GET_CLASS(source), "timeout");
    if (spec && spec->value_type == G_TYPE_UINT) g_object_get(source, "timeout", &seconds, nullptr);
    gst_object_unref(source);
    return seconds;
}

// The pipelines let go of while their network request was open or while
// they still prepared (main thread only).
//
// A pipeline whose request waits has its source held back: once the answer
// came (past the instant that crashes the network library) nothing has gone
// downstream, and it stops at once. One that prepares, data already
// flowing, is left to finish: stopping it while its decoders are being set
// up crashes the decoding bin (a query from the network queue's thread
// reaches a decoding chain already freed). Each is muted meanwhile.
struct LetGoPipelines {
    struct Kept {
        GstElement* playbin;  // a reference of its own
        SourceActivityRef source;
        bool heldBack;    // waits for the request's end, else for the preparation's
        gint64 deadline;  // g_get_monotonic_time
        double limit;     // seconds from its let-go to its deadline
        gint64 keptAt;    // g_get_monotonic_time
        // A preparation that waits for data has the pads that drive its
        // set-up blocked once idle (quietPreparation): their count here,
        // those quiet in the source's quietPads.
        int quietingPads = 0;
    };
    std::vector<Kept> kept;
    // Looks every 20 ms while a pipeline is kept.
    GSource* check = nullptr;

    static LetGoPipelines& shared() {
        static auto* pipelines = new LetGoPipelines;  // lives for the process
        return *pipelines;
    }

    static bool isOver(Kept& kept) {
        if (kept.source->failed.load()) return true;
        if (kept.heldBack) return !kept.source->awaitingAnswer.load();
        if (!isPreparing(kept.playbin)) return true;
        // A preparation whose source made no progress for a while waits
        // for data that does not come (a server that trickles): once the
        // pads that drive its set-up are idle, and blocked so, nothing sets
        // up a decoder and it stops.
        gint64 since = std::max(kept.keptAt, kept.source->lastProgress.load());
        if (kept.quietingPads == 0 && g_get_monotonic_time() - since < kStalledPreparationMicroseconds) return false;
        return quietPreparation(kept);
    }

    // Blocks, once idle, first the source's pad (its thread finds the
    // stream's type and makes the network queue and the decoding bin), then
    // the network queue's output (its thread sets up the decoders): an idle
    // probe fires at once, or once the push under way, and all it drives,
    // is over. Answers whether every pad blocked is quiet and none is left.
    static bool quietPreparation(Kept& kept) {
        if (kept.source->quietPads.load() < kept.quietingPads) return false;
        GstPad* pad = nullptr;
        if (kept.quietingPads == 0) {
            pad = sourcePad(kept.playbin);
        } else if (kept.quietingPads == 1) {
            if (GstElement* queue = networkQueue(kept.playbin)) {
                pad = gst_element_get_static_pad(queue, "src");
                gst_object_unref(queue);
            }
        }
        if (!pad) return true;
        ++kept.quietingPads;
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_IDLE, &onPadQuiet, newActivityRef(kept.source), &deleteActivityRef);
        gst_object_unref(pad);
        return false;
    }

    static GstPadProbeReturn onPadQuiet(GstPad*, GstPadProbeInfo*, gpointer data) {
        ++activityOf(data).quietPads;
        return GST_PAD_PROBE_OK;  // stays blocked until the pipeline stops
    }

    // Stops the kept pipelines whose wait is over or past its deadline
    // (every one when `all`); answers how many are still kept. Those
    // stopped past their deadline are counted in `overdueStopped`.
    std::size_t stopFinished(bool all, std::size_t* overdueStopped = nullptr) {
        gint64 now = g_get_monotonic_time();
        for (std::size_t i = 0; i < kept.size();) {
            bool overdue = now >= kept[i].deadline;
            if (!all && !overdue && !isOver(kept[i])) {
                ++i;
                continue;
            }
            if (overdue) {
                CORE_LOG("a player let go of waited %g s for %s: stopped", kept[i].limit,
                         kept[i].heldBack ? "its server's answer" : "its preparation (its server answered)");
                if (overdueStopped) ++*overdueStopped;
            }
            GstElement* playbin = kept[i].playbin;
            kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(i));
            stopPipeline(playbin);
        }
        return kept.size();
    }

    static gboolean onCheck(gpointer) {
        LetGoPipelines& pipelines = shared();
        if (pipelines.stopFinished(false) > 0) return G_SOURCE_CONTINUE;
        // The source is released here, by returning G_SOURCE_REMOVE.
        g_source_unref(pipelines.check);
        pipelines.check = nullptr;
        return G_SOURCE_REMOVE;
    }

    // Keeps a pipeline that must not be stopped yet, or answers false.
    bool keepIfBusy(GstElement* playbin, const SourceActivityRef& source) {
        bool heldBack = false;
        gulong probe = 0;
        if (source->awaitingAnswer.load())
            if (GstPad* pad = holdBackSource(playbin, probe)) {
                heldBack = source->awaitingAnswer.load();
                // The answer, or data, came before the block: what passed
                // is being prepared, which is waited for instead.
                if (!heldBack) gst_pad_remove_probe(pad, probe);
                gst_object_unref(pad);
            }
        if (!heldBack && !isPreparing(playbin)) return false;
        g_object_set(playbin, "mute", TRUE, nullptr);
        finishAtProgramEnd();
        double limit = PlaybinPipeline::letGoLimitSeconds(sourceTimeoutOf(playbin));
        CORE_LOG("a player let go of is kept, muted, until %s: %g s at the most",
                 heldBack ? "its request ends" : "its preparation ends", limit);
        auto deadline = g_get_monotonic_time() + static_cast<gint64>(limit * G_USEC_PER_SEC);
        kept.push_back(Kept{playbin, source, heldBack, deadline, limit, g_get_monotonic_time()});
        if (!check) {
            check = g_timeout_source_new(kLetGoCheckMilliseconds);
            g_source_set_callback(check, &LetGoPipelines::onCheck, nullptr, nullptr);
            g_source_attach(check, g_main_context_default());
        }
        return true;
    }

    void stopChecking() {
        if (!check) return;
        g_source_destroy(check);
        g_source_unref(check);
        check = nullptr;
    }
};

}  // namespace

bool PlaybinPipeline::make(core::ErrorPtr& failure, const std::string& errorDomain, long setupErrorCode) {
    teardown();
    playbin_ = gst_element_factory_make("playbin", nullptr);
    if (!playbin_) {
        failure = core::Error::make(errorDomain, setupErrorCode, "the GStreamer element playbin is missing");
        return false;
    }
    gst_object_ref_sink(playbin_);
    source_ = std::make_shared<SourceActivity>();
    g_signal_connect_data(playbin_, "source-setup", G_CALLBACK(&onSourceSetup), newActivityRef(source_),
                          &deleteActivityRefClosure, static_cast<GConnectFlags>(0));
    g_signal_connect_data(playbin_, "deep-element-added", G_CALLBACK(&onElementAdded), newActivityRef(source_),
                          &deleteActivityRefClosure, static_cast<GConnectFlags>(0));
    GstBus* bus = gst_element_get_bus(playbin_);
    gst_bus_set_sync_handler(bus, &onBusSync, newActivityRef(source_), &deleteActivityRef);
    gst_object_unref(bus);
    return true;
}

void PlaybinPipeline::watchBus(GstBusFunc handler, gpointer data) {
    if (!playbin_ || busWatch_) return;
    bus_ = gst_element_get_bus(playbin_);
    busWatch_ = gst_bus_create_watch(bus_);
    g_source_set_callback(busWatch_, G_SOURCE_FUNC(handler), data, nullptr);
    g_source_attach(busWatch_, g_main_context_default());
}

gint64 PlaybinPipeline::lastSourceData() const {
    return source_ ? source_->lastData.load(std::memory_order_relaxed) : 0;
}

gint64 PlaybinPipeline::lastSourceProgress() const {
    return source_ ? source_->lastProgress.load(std::memory_order_relaxed) : 0;
}

bool PlaybinPipeline::followsSound() const { return source_ && source_->soundEnd.load() >= 0; }

std::optional<double> PlaybinPipeline::soundAheadSeconds() const {
    gint64 end = source_ ? source_->soundEnd.load() : -1;
    gint64 position = 0;
    if (end < 0 || !playbin_ || !gst_element_query_position(playbin_, GST_FORMAT_TIME, &position) || position < 0)
        return std::nullopt;
    return static_cast<double>(end - position) / GST_SECOND;
}

void PlaybinPipeline::teardown() {
    if (busWatch_) {
        g_source_destroy(busWatch_);
        g_source_unref(busWatch_);
        busWatch_ = nullptr;
    }
    if (bus_) {
        gst_object_unref(bus_);
        bus_ = nullptr;
    }
    GstElement* playbin = std::exchange(playbin_, nullptr);
    SourceActivityRef source = std::exchange(source_, nullptr);
    if (!playbin) return;
    if (source) {
        source->letGo.store(true);
        if (!source->failed.load() && LetGoPipelines::shared().keepIfBusy(playbin, source)) return;
    }
    stopPipeline(playbin);
}

double PlaybinPipeline::letGoLimitSeconds(double sourceTimeoutSeconds) {
    return (sourceTimeoutSeconds > 0 ? sourceTimeoutSeconds : DefaultSourceTimeoutSeconds) + TimeoutMarginSeconds;
}

namespace {

// The network source gives up on its own after its time-out, saying only
// that it failed, which reads as a server that cannot be reached: its own
// is set past the player's (`data`, a copy the signal owns), so that the
// player's watch tells a server that does not answer, or no longer does.
// Emitted on the thread that changes the pipeline's state, before the source
// starts.
void setTimeoutPast(GstElement*, GstElement* source, gpointer data) {
    GParamSpec* spec = g_object_class_find_property(G_OBJECT_GET_CLASS(source), "timeout");
    if (!spec || spec->value_type != G_TYPE_UINT) return;
    guint own = 0;
    g_object_get(source, "timeout", &own, nullptr);
    double past = std::ceil(*static_cast<const double*>(data)) + PlaybinPipeline::TimeoutMarginSeconds;
    if (own != 0 && own < past) g_object_set(source, "timeout", static_cast<guint>(past), nullptr);
}
void deleteTimeout(gpointer data, GClosure*) { delete static_cast<double*>(data); }

}  // namespace

void PlaybinPipeline::setSourceTimeoutPast(double seconds) {
    if (!playbin_) return;
    g_signal_connect_data(playbin_, "source-setup", G_CALLBACK(&setTimeoutPast), new double(seconds), &deleteTimeout,
                          static_cast<GConnectFlags>(0));
}

}  // namespace media::gstreamer

namespace media {

bool finishDroppedPlayers(double limitSeconds) {
    using gstreamer::LetGoPipelines;
    LetGoPipelines& pipelines = LetGoPipelines::shared();
    auto until = g_get_monotonic_time() + static_cast<gint64>(std::max(0.0, limitSeconds) * G_USEC_PER_SEC);
    std::size_t overdue = 0;
    std::size_t left = pipelines.stopFinished(false, &overdue);
    while (left > 0 && g_get_monotonic_time() < until) {
        g_usleep(5000);
        left = pipelines.stopFinished(false, &overdue);
    }
    if (left > 0) {
        std::size_t answers = 0;
        for (const auto& kept : pipelines.kept) answers += kept.heldBack ? 1 : 0;
        if (answers > 0)
            CORE_LOG("%zu players let go of still wait for their server's answer at the end: stopped", answers);
        if (left > answers)
            CORE_LOG("%zu players let go of still prepare at the end (their server answered): stopped", left - answers);
        pipelines.stopFinished(true);
    }
    pipelines.stopChecking();
    // Those that stayed out of null are set there once more (still kept if
    // they stay out again).
    std::size_t outOfNull = gstreamer::OutOfNullPipelines::shared().stopAgain();
    if (outOfNull > 0) CORE_LOG("%zu pipelines let go of are still out of null at the end: kept", outOfNull);
    return left == 0 && overdue == 0 && outOfNull == 0;
}

}  // namespace media
