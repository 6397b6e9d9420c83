#include "platform/media/GStreamerSupport.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/core/threads/DispatchQueue.h"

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

bool PlaybinPipeline::make(core::ErrorPtr& failure, const std::string& errorDomain, long setupErrorCode) {
    teardown();
    playbin_ = gst_element_factory_make("playbin", nullptr);
    if (!playbin_) {
        failure = core::Error::make(errorDomain, setupErrorCode, "the GStreamer element playbin is missing");
        return false;
    }
    gst_object_ref_sink(playbin_);
    return true;
}

void PlaybinPipeline::watchBus(GstBusFunc handler, gpointer data) {
    if (!playbin_ || busWatch_) return;
    bus_ = gst_element_get_bus(playbin_);
    busWatch_ = gst_bus_create_watch(bus_);
    g_source_set_callback(busWatch_, G_SOURCE_FUNC(handler), data, nullptr);
    g_source_attach(busWatch_, g_main_context_default());
}

void PlaybinPipeline::teardown() {
    if (busWatch_) {
        g_source_destroy(busWatch_);
        g_source_unref(busWatch_);
        busWatch_ = nullptr;
    }
    if (playbin_) {
        gst_element_set_state(playbin_, GST_STATE_NULL);
        gst_object_unref(playbin_);
        playbin_ = nullptr;
    }
    if (bus_) {
        gst_bus_set_flushing(bus_, TRUE);
        gst_object_unref(bus_);
        bus_ = nullptr;
    }
}

}  // namespace media::gstreamer
