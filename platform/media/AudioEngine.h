#pragma once
// media::prepareAudioEngineInBackground: loading the audio engine ahead;
// media::finishDroppedPlayers: the audio engine's last work at the end.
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

// A player dropped while its stream's request waits for the server's answer,
// or while its pipeline prepares, keeps its pipeline, muted, until that
// answer came or the preparation is over, at most its network source's
// time-out and 5 s: stopping it in those moments can crash GStreamer's
// libraries. The main run loop stops those pipelines; at the program's end
// core::ProgramEnd runs finishDroppedPlayers(5) (registered when the first
// such pipeline is kept), which waits for them at most `limitSeconds` and
// then stops those still waiting. A pipeline that stayed out of the null
// state when stopped, twice, is kept rather than freed (GStreamer would free
// elements its threads still use): this sets it to null once more. Answers
// whether every one ended by itself (none stopped past its limit, none left
// out of null). Main thread only.
bool finishDroppedPlayers(double limitSeconds);

}  // namespace media
