/*
 * Registers AudioPlayer's observable properties, maps its error codes to the sentences a listener
 * reads, and creates every player as a PlaybinAudioPlayer. A subclass reports events through the
 * report methods, which move status and waitingForData through setProperty or post notifications.
 * After drop() every report is ignored. Once the status is Failed, only a volume change still has
 * an effect.
 */
#include "platform/media/AudioPlayer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/objects/NotificationCenter.h"
#include "platform/media/AudioEngine.h"
#include "platform/media/GStreamerSupport.h"
#include "platform/media/PlaybinAudioPlayer.h"

namespace media {

CORE_DEFINE_CLASS(AudioPlayer, core::Object, [](core::ClassBuilder<AudioPlayer>& c) {
    // The status is published as an int under the type name "NSInteger".
    c.property("status", "NSInteger", [](const core::Object& o) {
        return core::Value(static_cast<int>(static_cast<const AudioPlayer&>(o).status()));
    });
    c.property("waitingForData", &AudioPlayer::isWaitingForData);
    c.property("volume", &AudioPlayer::volume, &AudioPlayer::setVolume);
})

namespace {

// What a listener reads of each failure.
const char* failureSentence(AudioPlayer::ErrorCode code) {
    // ErrorCodePlaybackFailed and any value not listed here get the generic sentence.
    switch (code) {
        case AudioPlayer::ErrorCodeNotFound:
            return "Le média est introuvable.";
        case AudioPlayer::ErrorCodeCannotConnect:
            return "Le serveur est injoignable.";
        case AudioPlayer::ErrorCodeRefused:
            return "Le serveur refuse de servir ce média.";
        case AudioPlayer::ErrorCodeNoAnswer:
            return "Le serveur ne répond pas.";
        case AudioPlayer::ErrorCodeTimedOut:
            return "Le serveur ne répond plus.";
        case AudioPlayer::ErrorCodeConnectionLost:
            return "La connexion au serveur a été perdue.";
        case AudioPlayer::ErrorCodeStreamEnded:
            return "La diffusion s'est interrompue.";
        case AudioPlayer::ErrorCodeUnsupported:
            return "Ce média ne peut pas être lu.";
        case AudioPlayer::ErrorCodePlaybackFailed:
            break;
    }
    return "La lecture a échoué.";
}

}  // namespace

core::ErrorPtr AudioPlayer::errorWithCode(ErrorCode code, const std::string& detail) {
    core::Dictionary userInfo{{core::Error::LocalizedDescriptionKey, failureSentence(code)}};
    // The technical detail goes under its own key, kept apart from the listener's sentence, and
    // only when there is one.
    if (!detail.empty()) userInfo.set("NSDebugDescription", detail);
    return core::Error::make(ErrorDomain, code, std::move(userInfo));
}

core::Ref<AudioPlayer> AudioPlayer::playerWithURL(const core::URL& url) { return PlaybinAudioPlayer::create(url); }

void prepareAudioEngineInBackground() { gstreamer::startInBackground(); }

AudioPlayer::AudioPlayer(core::URL url) : url_(std::move(url)) {}

AudioPlayer::~AudioPlayer() = default;

// A second drop does nothing. waitingForData_ is cleared directly here, not through setProperty.
void AudioPlayer::drop() {
    if (dropped_) return;
    dropped_ = true;
    waitingForData_ = false;
    dropPlayback();
}

void AudioPlayer::setVolume(double volume) {
    // For example, 1.7 becomes 1.0, -0.2 becomes 0.0, and NaN or infinity becomes 1.0.
    volume = std::isfinite(volume) ? std::clamp(volume, 0.0, 1.0) : 1.0;
    if (volume == volume_) return;
    setProperty("volume", volume_, volume);
    // A dropped player still records the value but no longer applies it.
    if (!dropped_) applyVolume();
}

void AudioPlayer::reportReadyToPlay() {
    // Readiness is only reported from Unknown, so a player that has failed or is already ready
    // stays as it is.
    if (dropped_ || status_ != AudioPlayerStatus::Unknown) return;
    setStatus(AudioPlayerStatus::ReadyToPlay);
}

void AudioPlayer::reportFailure(core::ErrorPtr error) {
    // Only the first failure is kept; later ones are ignored.
    if (dropped_ || status_ == AudioPlayerStatus::Failed) return;
    error_ = std::move(error);
    setStatus(AudioPlayerStatus::Failed);
    // A failed player waits for nothing; its observers heard the failure first.
    if (waitingForData_) setProperty("waitingForData", waitingForData_, false);
}

void AudioPlayer::reportDidPlayToEnd() {
    if (dropped_ || status_ == AudioPlayerStatus::Failed) return;
    // A station's stream has no end: when it ends, its source or its server
    // stopped, which the listener did not ask for.
    if (liveStream_) return reportFailure(errorWithCode(ErrorCodeStreamEnded, "the live stream ended"));
    core::NotificationCenter::defaultCenter().post(DidPlayToEndTimeNotification, this);
}

void AudioPlayer::reportDidSeek() {
    if (dropped_ || status_ == AudioPlayerStatus::Failed) return;
    core::NotificationCenter::defaultCenter().post(DidSeekNotification, this);
}

void AudioPlayer::reportWaitingForData(bool waiting) {
    // Repeated reports of the same state change nothing.
    if (dropped_ || status_ == AudioPlayerStatus::Failed || waiting == waitingForData_) return;
    setProperty("waitingForData", waitingForData_, waiting);
}

void AudioPlayer::setStatus(AudioPlayerStatus status) { setProperty("status", status_, status); }

}  // namespace media
