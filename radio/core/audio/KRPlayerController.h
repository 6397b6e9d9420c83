#pragma once
// KRPlayerController: the listening state machine that the radio player and
// the podcast player share. A player follows the audio controller's
// notifications only while the audio is its own: from its own preparation
// until its audio stops, or until another client prepares the audio. Its
// state (observable as `state`) follows what the audio controller says:
//
//   will prepare (its own)  -> preparing     did start -> playing
//   will prepare (another)  -> stopped, and it stops listening
//   did prepare             -> prepared, and the audio plays
//   did stop                -> stopped, and it stops listening (ignored while preparing:
//                              that stop is the replaced player's)
//   did pause               -> the subclass's paused state
//   did fail                -> failed
//   did stall               -> the subclass's waiting state (the radio: preparing), until
//                              did start says that the data flows again
//
// A subclass names its state values (its own enumeration), chooses what to
// prepare and when, and adds its own duties. Main thread only.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/objects/Class.h"
#include "platform/core/objects/Error.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/core/objects/Object.h"
#include "platform/core/threads/ThreadChecker.h"

class KRAudioController;
namespace core {
class URL;
}

class KRPlayerController : public core::Object {
    CORE_OBJECT(KRPlayerController)
public:
    ~KRPlayerController() override;

    // Whether the controller follows the audio controller's notifications.
    bool listenToAudioController() const noexcept { return listening_; }

    // The audio controller's notifications, while listening.
    void audioControllerWillPrepare(const core::Notification& notification);
    void audioControllerDidPrepare(const core::Notification& notification);
    void audioControllerDidStart(const core::Notification& notification);
    void audioControllerDidStop(const core::Notification& notification);
    void audioControllerDidPause(const core::Notification& notification);
    void audioControllerDidFail(const core::Notification& notification);
    void audioControllerDidStall(const core::Notification& notification);

    // What a player screen asks of the audio through its player: the audio
    // controller's error, once its player has failed, and the now-playing
    // information (KRAudioController::setCurrentTrackInfo).
    core::ErrorPtr lastError() const;
    void setCurrentTrackInfo(const core::Value& image, const std::string& title, const std::string& artist,
                             const std::string& album, const std::string& artworkURL = {},
                             std::optional<double> duration = std::nullopt);

protected:
    // The subclass's values of the states the machine moves through. A
    // player without a paused state names its stopped state as paused.
    struct States {
        std::int64_t preparing;
        std::int64_t prepared;
        std::int64_t playing;
        std::int64_t paused;
        std::int64_t stopped;
        std::int64_t failed;
        // The state shown while playback waits for the network's data; a
        // negative value keeps the playing state through the wait.
        std::int64_t waiting = -1;
    };

    // Starts in the preparing state, not listening.
    KRPlayerController(core::Ref<KRAudioController> audioController, const States& states);

    std::int64_t stateValue() const noexcept { return state_; }
    void setState(std::int64_t state) {
        waiting_ = false;
        setProperty("state", state_, state);
    }
    void setListenToAudioController(bool listen);

    // Listens to the audio controller and asks it to prepare `url` (a
    // radio's live stream, or a recording).
    void prepareAudio(const core::URL& url, bool liveStream = false);
    // Nothing could ever become ready: stops listening and fails at once,
    // rather than wait in the preparing state for ever.
    void failWithoutAudio();
    // Stopping: while listening the audio is this player's, and its audio
    // player is let go of whatever its state (the audio controller's stop
    // drops a playing or paused player only, and one still preparing, or
    // failed, would keep its connection open until the next preparation).
    // Otherwise the audio controller is only asked to stop.
    void letGoOfAudio();

    const core::Ref<KRAudioController> audioController_;
    // The players are the main thread's, as the audio controller is; the
    // subclasses check their public members with this one.
    core::ThreadChecker threadChecker_{core::ThreadChecker::mainThread};

private:
    const States states_;
    std::int64_t state_;
    bool listening_ = false;
    // True while this controller itself asks the audio controller to
    // prepare: a will-prepare heard at any other time is another client
    // taking the audio.
    bool preparingAudio_ = false;
    // True while the state shown is the waiting state of a stalled playback
    // (which may be the preparing state: a stop is then not the replaced
    // player's).
    bool waiting_ = false;
    core::NotificationCenter::Token tokens_[7];
};
