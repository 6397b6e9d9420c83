#pragma once
// media::prepareAudioEngineInBackground: loading the audio engine ahead.
//
// GStreamer and its plug-in registry load when the first player needs them
// (in a fresh home the registry is a scan of every plug-in, about 0.6 s). A
// program calls this at its start: they then load on a background queue,
// and the first player waits for them from the run loop rather than load
// them in one of the main thread's turns. Without it the first player loads
// them itself. A program with a window calls it once its first frame is
// out (core::AfterFirstFrame): a fresh home's scan is over a second of
// processor time. Main thread only; a second call does nothing.

namespace media {

void prepareAudioEngineInBackground();

}  // namespace media
