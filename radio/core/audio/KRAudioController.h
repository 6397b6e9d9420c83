#pragma once
// KRAudioController: the one audio player of the application. It plays one
// URL at a time (a radio stream or a podcast file) through one
// media::AudioPlayer, keeps a small play state, announces every change with
// a notification, pauses for audio-session interruptions and for the loss of
// the audio route, and sets the now-playing information.
//
// The radio and podcast player controllers drive the shared instance and
// listen to its notifications; the podcast screen reads time and duration
// and seeks on avPlayer().
//
//   auto audio = KRAudioController::sharedInstance();
//   audio->prepareAudioWithURL(*core::URL::parse(radio->sourceURL()));
//   ...  // KRAudioControllerDidPrepareNotificationName
//   audio->play();
//
// Every notification is posted on the default notification center with the
// controller as sender and no user info. The play state is not observable:
// the notifications carry its changes.
//
// The shared instance also tells the now-playing center what plays: the
// player of a recording (the desktop's controls read an episode's time and
// seek it; a live stream gives none) and its state, where a paused live
// stream reads as stopped (a stream is never paused, only stopped; only a
// recording, a podcast, shows paused), and playback that waits for data
// reads as paused (so as stopped for a live stream), never as playing. It
// gives its players the center's volume, which the desktop's controls set.
//
// A live stream (prepared with liveStream true) that ends has failed: its
// source or its server stopped (did-fail, lastError() saying so). Playback
// that stalls, waiting for the network's data, posts did-stall, and
// did-start again once the data flows; the player fails if none comes
// within the network time-out.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/core/objects/Class.h"
#include "platform/core/objects/Error.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/core/objects/Object.h"
#include "platform/core/formats/URL.h"
#include "platform/core/threads/ThreadChecker.h"
#include "platform/media/AudioPlayer.h"

enum KRAudioState : std::int64_t {
    KRAudioStateStopped = 0,
    KRAudioStatePlaying = 1,
    KRAudioStatePaused = 2,
};

// At the start of every preparation, before the new player exists.
inline constexpr const char* KRAudioControllerWillPrepareNotificationName =
    "diz.tenvora.kestrelradio.KRAudioControllerWillPrepareNotificationName";
// The player is ready to play (while the state is not playing).
inline constexpr const char* KRAudioControllerDidPrepareNotificationName =
    "diz.tenvora.kestrelradio.KRAudioControllerDidPrepareNotificationName";
inline constexpr const char* KRAudioControllerDidStartNotificationName =
    "diz.tenvora.kestrelradio.KRAudioControllerDidStartNotificationName";
inline constexpr const char* KRAudioControllerDidStopNotificationName =
    "diz.tenvora.kestrelradio.KRAudioControllerDidStopNotificationName";
inline constexpr const char* KRAudioControllerDidPauseNotificationName =
    "diz.tenvora.kestrelradio.KRAudioControllerDidPauseNotificationName";
inline constexpr const char* KRAudioControllerDidFailNotificationName =
    "diz.tenvora.kestrelradio.KRAudioControllerDidFailNotificationName";
// While playing, the player waits for the network's data (the stream
// stalled); did-start follows when it plays on.
inline constexpr const char* KRAudioControllerDidStallNotificationName =
    "diz.tenvora.kestrelradio.KRAudioControllerDidStallNotificationName";

class KRAudioController : public core::Object {
    CORE_OBJECT(KRAudioController)
public:
    // Makes the player for a URL; the real one by default.
    using PlayerFactory = std::function<core::Ref<media::AudioPlayer>(const core::URL& url)>;

    // The one instance of the application, made on first use and kept for
    // the life of the process.
    static const core::Ref<KRAudioController>& sharedInstance();

    // Public so that tests can make controllers of their own; the
    // application uses sharedInstance() only.
    KRAudioController();
    ~KRAudioController() override;

    // The current player, or none.
    const core::Ref<media::AudioPlayer>& avPlayer() const noexcept { return avPlayer_; }
    // Replaces the current player. The player it replaces is stopped (with
    // the did-stop notification when it was playing or paused) and dropped:
    // it plays and reports nothing more.
    void setAvPlayer(core::Ref<media::AudioPlayer> player);

    KRAudioState state() const noexcept { return state_; }
    bool isPlaying() const noexcept { return state_ == KRAudioStatePlaying; }
    // Whether the current player's playback waits for the network's data.
    bool isWaitingForData() const noexcept { return waitingForData_; }
    // The current player's error, once it has failed.
    core::ErrorPtr lastError() const;

    // Announces the preparation, then makes a player for `url` the current
    // one (which stops the previous one). Playback does not start.
    // `liveStream`: a radio's stream (never paused, never sought), not a
    // recording.
    void prepareAudioWithURL(const core::URL& url, bool liveStream = false);
    // With a current player that has not failed, and not playing already:
    // plays, and posts did-start (and did-stall after it when the player
    // waits for data).
    void play();
    // Only while playing: pauses, and posts did-pause.
    void pause();
    // Only while paused: play().
    void resume();
    // Only while playing or paused: posts did-stop and drops the player.
    void stop();
    // The play/pause button: pause() while playing, else play().
    void playPauseToggle(const core::Value& sender = core::Value());

    // Sets the now-playing information: each text only when it is not
    // empty, the artwork only when an image is given; the artwork's address
    // (for the desktop's controls, which load it themselves) when not empty
    // and the length in seconds when known and above 0.
    void setCurrentTrackInfo(const core::Value& image, const std::string& title, const std::string& artist,
                             const std::string& album, const std::string& artworkURL = {},
                             std::optional<double> duration = std::nullopt);

    // The audio session's notifications and the current player's end of item.
    // An interruption pauses playback; its end resumes it when the session
    // says so and the interruption was what paused it. Headphones (or any
    // output) going away pause.
    void handleAudioInterruption(const core::Notification& notification);
    void handleRouteChange(const core::Notification& notification);
    void playerItemDidReachEnd(const core::Notification& notification);

    void observeValueForKeyPath(std::string_view keyPath, core::Object& object, const core::Change& change,
                                core::ObservationContext context) override;

    // Replaces the factory of the players that prepareAudioWithURL makes
    // (tests script their players; an empty factory restores the real one).
    void setPlayerFactory(PlayerFactory factory);

private:
    void post(const char* name);
    // Sets the state; the shared instance also reports it as the now-playing state.
    void setState(KRAudioState state);
    // Whether this is the shared instance, which reports to the now-playing center.
    bool isShared() const;
    // Ends every subscription to the current player, drops it and forgets it.
    void dropCurrentPlayer();
    // The current player began or stopped waiting for data.
    void playerWaitingDidChange();
    // The shared instance reports what it plays to the now-playing center.
    void reportPlaybackState();

    core::Ref<media::AudioPlayer> avPlayer_;
    KRAudioState state_ = KRAudioStateStopped;
    // Whether the current player plays a live stream.
    bool liveStream_ = false;
    // Whether the interruption under way paused playback (and so may resume it).
    bool resumesAfterInterruption_ = false;
    // Whether the current player waits for data, as last heard.
    bool waitingForData_ = false;
    // True inside play(), which announces the start before a wait.
    bool starting_ = false;
    // Whether the shared instance follows the now-playing center's volume.
    bool followsVolume_ = false;
    PlayerFactory playerFactory_;
    core::NotificationCenter::Token interruptionToken_;
    core::NotificationCenter::Token routeChangeToken_;
    core::NotificationCenter::Token endOfItemToken_;
    core::ThreadChecker threadChecker_{core::ThreadChecker::mainThread};
};
