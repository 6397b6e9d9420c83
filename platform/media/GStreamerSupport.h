#pragma once
// What the players' sources share of GStreamer: the one initialisation per
// process, errors from GErrors and the audio sink from the environment. An
// internal header of this layer: only its sources include it (it brings
// GStreamer's headers), never a header another library sees.

#include <gst/gst.h>

#include <string>

#include "platform/core/objects/Error.h"

namespace media::gstreamer {

// The environment variable holding the audio sink's pipeline description.
inline constexpr const char* AudioSinkEnvironmentVariable = "KESTREL_AUDIO_SINK";

// Initialises GStreamer once; answers the failure, or null.
core::ErrorPtr initialize();
// An error with the GError's quark name as domain and its code; its
// description is a French sentence by kind (a resource, a stream, anything
// else), GStreamer's message is kept under "NSDebugDescription".
core::ErrorPtr errorFromGError(const GError* error, const gchar* debug);
// The audio sink: the environment's pipeline description, else
// autoaudiosink; floating, for the pipeline to take. Null with `failure`
// set when it cannot be made (no silent fallback to a sound device).
GstElement* makeAudioSink(core::ErrorPtr& failure, const std::string& errorDomain, long setupErrorCode);

}  // namespace media::gstreamer
