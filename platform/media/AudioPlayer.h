#pragma once
// media::AudioPlayer: one player for one URL (a radio stream or a podcast
// file). It is created prepared but not playing: its `status` moves from
// unknown to ready-to-play once the media can start, or to failed with an
// error; play and pause follow; the end of the item is announced on the
// default notification center. `status` is observable by key-value
// observation, and so is `waitingForData`: playback that had begun and
// waits for the network's data again (a stream that stalls). A player told
// that it plays a live stream (setLiveStream) reports the stream's end as a
// failure: a station's stream has no end, so its end means that the source
// or the server stopped.
//
// Every failure's error is of ErrorDomain, its code saying what went wrong
// (the server cannot be reached, it does not answer or no longer does, the
// media is not found or cannot be decoded, ...) and its description a
// French sentence that says it to a listener; what the library said is
// kept in the user info for the logs.
//
// The base class holds the observable state and the rules that every player
// keeps (a dropped player reports nothing more); PlaybinAudioPlayer plays
// through GStreamer, and tests script their own players by deriving from it.
//
//   auto player = media::AudioPlayer::playerWithURL(*core::URL::parse("http://127.0.0.1:8000/live.mp3"));
//   player->setLiveStream(true);
//   player->addObserver(*this, "status");
//   ...  // status is ready to play
//   player->play();
//   ...
//   player->drop();  // stops for good; nothing is reported after this

#include <functional>
#include <optional>
#include <string>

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

    // The domain of the players' failures; the code says what failed, the
    // description says it in French.
    static constexpr const char* ErrorDomain = "media.AudioPlayerErrorDomain";
    enum ErrorCode : long {
        // "La lecture a échoué.": anything the codes below do not name.
        ErrorCodePlaybackFailed = 1,
        // "Le média est introuvable.": the server has no such media (404).
        ErrorCodeNotFound = 2,
        // "Le serveur est injoignable.": no answer could be had (connection
        // refused, unknown host).
        ErrorCodeCannotConnect = 3,
        // "Le serveur refuse de servir ce média.": it answered with an error
        // status other than 404.
        ErrorCodeRefused = 4,
        // "Le serveur ne répond plus.": no data for longer than the network
        // time-out, while preparing or while playing.
        ErrorCodeTimedOut = 5,
        // "La connexion au serveur a été perdue.": the transfer broke off
        // after the server had answered.
        ErrorCodeConnectionLost = 6,
        // "La diffusion s'est interrompue.": a live stream came to an end.
        ErrorCodeStreamEnded = 7,
        // "Ce média ne peut pas être lu.": content nothing here decodes.
        ErrorCodeUnsupported = 8,
        // "Le serveur ne répond pas.": no answer within the network time-out
        // (the connection taken, or never refused, and nothing said).
        ErrorCodeNoAnswer = 9,
    };
    // An error of ErrorDomain with `code` and its French description;
    // `detail` (what the library said) goes under "NSDebugDescription".
    static core::ErrorPtr errorWithCode(ErrorCode code, const std::string& detail = {});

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

    // Whether the player plays a live stream (a station's stream), which is
    // never sought and never ends: its end is reported as a failure
    // (ErrorCodeStreamEnded), not as the end of the item. Set it before the
    // player reports anything, that is right after making it.
    bool isLiveStream() const noexcept { return liveStream_; }
    void setLiveStream(bool liveStream) { liveStream_ = liveStream; }

    // Observable as "waitingForData": playback had begun and waits for the
    // network's data (the stream stalled); false again once the data flows,
    // and whenever the player is paused, fails or is dropped.
    bool isWaitingForData() const noexcept { return waitingForData_; }

    // The loudness of the player, 0 (silent) to 1 (as the media is), 1 at
    // first. A value outside is brought inside.
    double volume() const noexcept { return volume_; }
    void setVolume(double volume);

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
    // The end of the item; for a live stream, a failure (ErrorCodeStreamEnded).
    void reportDidPlayToEnd();
    void reportDidSeek();
    void reportWaitingForData(bool waiting);

    // Releases the subclass's resources; called once, by drop().
    virtual void dropPlayback() {}
    // Applies volume() to the media (called by setVolume on a change).
    virtual void applyVolume() {}

private:
    void setStatus(AudioPlayerStatus status);

    core::URL url_;
    AudioPlayerStatus status_ = AudioPlayerStatus::Unknown;
    core::ErrorPtr error_;
    bool dropped_ = false;
    bool liveStream_ = false;
    bool waitingForData_ = false;
    double volume_ = 1;
};

}  // namespace media
