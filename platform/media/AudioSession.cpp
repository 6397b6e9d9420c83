/*
 * Keeps the category and active flag the application asks for, and posts interruption and
 * route-change notifications on the default center, with the session as sender, logging each one
 * first.
 */
#include "platform/media/AudioSession.h"

#include "platform/core/diagnostics/Log.h"
#include "platform/core/objects/NotificationCenter.h"

namespace media {

CORE_DEFINE_CLASS(AudioSession, core::Object)

// The category a session starts with, as on the phone.
AudioSession::AudioSession() : category_(CategoryAmbient) {}

bool AudioSession::setCategory(std::string_view category, core::ErrorPtr* error) {
    // A failure set through setCategoryFailureForTesting wins over the category check, so even a
    // known category is refused while it is set; on any failure the current category stays as it
    // was.
    core::ErrorPtr failure = categoryFailure_;
    if (!failure && category != CategoryPlayback && category != CategoryAmbient)
        failure = core::Error::make(ErrorDomain, ErrorCodeUnknownCategory,
                                    "Unknown audio session category " + std::string(category));
    if (failure) {
        if (error) *error = failure;
        return false;
    }
    category_ = category;
    return true;
}

// Always succeeds and leaves the error untouched; only the flag is recorded.
bool AudioSession::setActive(bool active, core::ErrorPtr*) {
    active_ = active;
    return true;
}

void AudioSession::postInterruptionBegan() {
    CORE_LOG("audio session interrupted");
    core::NotificationCenter::defaultCenter().post(InterruptionNotification, this,
                                                   core::Dictionary{{InterruptionTypeKey, InterruptionTypeBegan}});
}

void AudioSession::postInterruptionEnded(bool shouldResume) {
    CORE_LOG("audio session interruption ended (should resume: %@)", shouldResume);
    // The option key is always present when an interruption ends: 0 when playback should not
    // resume.
    core::NotificationCenter::defaultCenter().post(
        InterruptionNotification, this,
        core::Dictionary{{InterruptionTypeKey, InterruptionTypeEnded},
                         {InterruptionOptionKey, shouldResume ? InterruptionOptionShouldResume : std::int64_t{0}}});
}

void AudioSession::postRouteChange(RouteChangeReason reason) {
    CORE_LOG("audio route changed (reason %@)", static_cast<std::int64_t>(reason));
    core::NotificationCenter::defaultCenter().post(RouteChangeNotification, this,
                                                   core::Dictionary{{RouteChangeReasonKey, reason}});
}

}  // namespace media
