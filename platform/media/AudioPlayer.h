#pragma once
// media::AudioPlayer: one player for one URL (a radio stream or a podcast
// file). It is created prepared but not playing: its `status` moves from
// unknown to ready-to-play once the media can start, or to failed with an
// error; play and pause follow; the end of the item is announced on the
// default notification center. `status` is observable by key-value
// observation.
//
// The base class holds the observable state and the rules that every player
// keeps (a dropped player reports nothing more); PlaybinAudioPlayer plays
// through GStreamer, and tests script their own players by deriving from it.
//
//   auto player = media::AudioPlayer::playerWithURL(*core::URL::parse("http://127.0.0.1:8000/live.mp3"));
//   player->addObserver(*this, "status");
//   ...  // status is ready to play
//   player->play();
//   ...
//   player->drop();  // stops for good; nothing is reported after this

#include <functional>
#include <optional>

#include "platform/core/objects/Class.h"
#include "platform/core/objects/Error.h"
#include "platform/core/objects/Object.h"
#include "platform/core/formats/URL.h"

namespace media {

enum class AudioPlayerStatus : int {
    Unknown = 0,
    ReadyToPlay = 1,
    Failed = 2,
};

class AudioPlayer : public core::Object {
    CORE_OBJECT(AudioPlayer)
public:
    // Posted on the default notification center, with the player as sender
    // and no user info, when the item has played to its end.
    static constexpr const char* DidPlayToEndTimeNotification = "media.AudioPlayerDidPlayToEndTimeNotification";
    // Posted likewise when a seek has reached its new position (a seek
    // overtaken by another, or refused, posts nothing).
    static constexpr const char* DidSeekNotification = "media.AudioPlayerDidSeekNotification";

    // A real player for `url` (PlaybinAudioPlayer), already preparing.
    static core::Ref<AudioPlayer> playerWithURL(const core::URL& url);

    ~AudioPlayer() override;

    const core::URL& url() const noexcept { return url_; }
    // Observable as "status".
    AudioPlayerStatus status() const noexcept { return status_; }
    // The failure's error once the status is failed, else null.
    const core::ErrorPtr& error() const noexcept { return error_; }
    // Whether drop() was called.
    bool isDropped() const noexcept { return dropped_; }

    // Starts or resumes playback; a player that is not ready yet starts as
    // soon as it is. Nothing on a failed or dropped player.
    virtual void play() = 0;
    virtual void pause() = 0;
    // The playback position in seconds (0 before anything played).
    virtual double currentTime() const = 0;
    // The item's length in seconds; none while unknown and for endless streams.
    virtual std::optional<double> duration() const = 0;
    // Moves the position. `completion`, when given, runs later on the main
    // thread with true once the new position is reached, or false when the
    // seek could not be made or was overtaken by another seek or by drop().
    virtual void seekToTime(double seconds, std::function<void(bool finished)> completion = {}) = 0;

    // Stops the player for good and releases its media resources. After it
    // the player reports nothing more: no status change, no end of item.
    // Safe to call more than once.
    void drop();

protected:
    explicit AudioPlayer(core::URL url);

    // The reports of a subclass. Each is ignored once the player is dropped;
    // a failed player stays failed.
    void reportReadyToPlay();
    void reportFailure(core::ErrorPtr error);
    void reportDidPlayToEnd();
    void reportDidSeek();

    // Releases the subclass's resources; called once, by drop().
    virtual void dropPlayback() {}

private:
    void setStatus(AudioPlayerStatus status);

    core::URL url_;
    AudioPlayerStatus status_ = AudioPlayerStatus::Unknown;
    core::ErrorPtr error_;
    bool dropped_ = false;
};

}  // namespace media
