#pragma once
// media::PlaybinAudioPlayer: the audio player over GStreamer's playbin.
//
// Creation sets the pipeline to paused (a window host's start-up holds this
// until its first frame is on screen, core::AfterFirstFrame, and, while
// GStreamer is being initialised in the background, until that is done; a
// play asked meanwhile plays once the pipeline is made): the first preroll (or, for a live
// source that cannot preroll, the paused state itself) makes the player
// ready to play; the prerolls after a seek complete the seek instead. Bus
// messages are served by the GLib default main context, that is by
// core::RunLoop::main(), so every report arrives on the main thread.
//
// The network time-out: a player that gets no data for that long, while it
// prepares or while its playback waits for data (waitingForData), fails
// with ErrorCodeTimedOut. It is a property of the player
// (setNetworkTimeout); a player starts with the time-out of the players made
// from then on (setDefaultNetworkTimeout, DefaultNetworkTimeout until set),
// which a program sets once at its start from its setting
// (networkTimeoutFromSetting of the environment variable
// KESTREL_MEDIA_NETWORK_TIMEOUT) and a test to what it needs.
//
// The audio sink is the GStreamer pipeline description in the environment
// variable KESTREL_AUDIO_SINK (for instance "fakesink sync=true", which
// decodes at real speed without a sound device), or the system's automatic
// sink when it is unset or empty. Only the audio of the media is played.

#include <cstdint>
#include <memory>

#include "platform/media/AudioPlayer.h"

namespace media {

class PlaybinAudioPlayer : public AudioPlayer {
    CORE_OBJECT(PlaybinAudioPlayer)
public:
    static constexpr const char* AudioSinkEnvironmentVariable = "KESTREL_AUDIO_SINK";
    static constexpr const char* NetworkTimeoutEnvironmentVariable = "KESTREL_MEDIA_NETWORK_TIMEOUT";
    // As long as the HTTP fetcher waits for a connection.
    static constexpr double DefaultNetworkTimeout = 15;
    // The network time-out of the players made from now on (seconds; a
    // value that is not a positive number is refused with a log line).
    static double defaultNetworkTimeout();
    static void setDefaultNetworkTimeout(double seconds);
    // The time-out a setting's text names (the environment variable's, null
    // when unset): its number of seconds, else DefaultNetworkTimeout (a text
    // that is not a positive number is logged).
    static double networkTimeoutFromSetting(const char* setting);
    // Errors of the player's own set-up; failures of the media are of
    // AudioPlayer::ErrorDomain, GStreamer's error kept in their user info.
    static constexpr const char* ErrorDomain = "media.PlaybinAudioPlayerErrorDomain";
    enum ErrorCode : long {
        ErrorCodeSetupFailed = 1,
    };

    static core::Ref<PlaybinAudioPlayer> create(const core::URL& url);
    ~PlaybinAudioPlayer() override;

    void play() override;
    void pause() override;
    double currentTime() const override;
    std::optional<double> duration() const override;
    void seekToTime(double seconds, std::function<void(bool finished)> completion = {}) override;
    // This player's network time-out, in seconds; a change holds from the
    // watch's next look (a value that is not a positive number is refused
    // with a log line).
    double networkTimeout() const;
    void setNetworkTimeout(double seconds);

    struct Impl;

protected:
    void dropPlayback() override;
    void applyVolume() override;

private:
    explicit PlaybinAudioPlayer(core::URL url);
    // Builds the pipeline, or fails with GStreamer's initialisation failure.
    void start(const core::ErrorPtr& initializationFailure);
    void sendSeek(std::int64_t position, std::function<void(bool)> completion);
    // Runs `fn` on a later turn of the main run loop while the player lives.
    void later(std::function<void(PlaybinAudioPlayer&)> fn);
    // Stops the pipeline (so that it lets go of its connection) and fails.
    void failAndStop(core::ErrorPtr failure);

    std::unique_ptr<Impl> impl_;
};

}  // namespace media
