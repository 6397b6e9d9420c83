#pragma once
// media::AudioSession: the process's audio session. It keeps the category
// and the active flag that the application asks for, and carries the
// system's interruption and route-change notifications (an incoming call
// that takes the audio and gives it back, headphones unplugged). On the
// desktop nothing posts them yet; the system layer will, and tests post them
// through the post functions below.
//
// Notifications are posted on the default notification center with the
// session as sender:
//   InterruptionNotification  userInfo: InterruptionTypeKey (InterruptionType),
//                             InterruptionOptionKey (InterruptionOptions, only when ended)
//   RouteChangeNotification   userInfo: RouteChangeReasonKey (RouteChangeReason)

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/objects/Class.h"
#include "platform/core/objects/Error.h"
#include "platform/core/objects/Object.h"
#include "platform/core/objects/Singleton.h"

namespace media {

class AudioSession : public core::Object, public core::Singleton<AudioSession> {
    CORE_OBJECT(AudioSession)
public:
    // Categories: playback keeps playing with the screen locked and the
    // silent switch on.
    static constexpr const char* CategoryPlayback = "media.AudioSessionCategoryPlayback";
    static constexpr const char* CategoryAmbient = "media.AudioSessionCategoryAmbient";

    static constexpr const char* ErrorDomain = "media.AudioSessionErrorDomain";
    enum ErrorCode : long {
        ErrorCodeUnknownCategory = 1,
    };

    static constexpr const char* InterruptionNotification = "media.AudioSessionInterruptionNotification";
    static constexpr const char* InterruptionTypeKey = "media.AudioSessionInterruptionTypeKey";
    static constexpr const char* InterruptionOptionKey = "media.AudioSessionInterruptionOptionKey";
    enum InterruptionType : std::int64_t {
        InterruptionTypeEnded = 0,
        InterruptionTypeBegan = 1,
    };
    enum InterruptionOptions : std::int64_t {
        InterruptionOptionShouldResume = 1,
    };

    static constexpr const char* RouteChangeNotification = "media.AudioSessionRouteChangeNotification";
    static constexpr const char* RouteChangeReasonKey = "media.AudioSessionRouteChangeReasonKey";
    enum RouteChangeReason : std::int64_t {
        RouteChangeReasonUnknown = 0,
        RouteChangeReasonNewDeviceAvailable = 1,
        RouteChangeReasonOldDeviceUnavailable = 2,
        RouteChangeReasonCategoryChange = 3,
        RouteChangeReasonOverride = 4,
        RouteChangeReasonWakeFromSleep = 6,
        RouteChangeReasonNoSuitableRouteForCategory = 7,
        RouteChangeReasonRouteConfigurationChange = 8,
    };

    static const core::Ref<AudioSession>& sharedInstance() { return Singleton::sharedInstance(); }

    // Sets the category; an unknown category fails with ErrorCodeUnknownCategory.
    bool setCategory(std::string_view category, core::ErrorPtr* error);
    const std::string& category() const noexcept { return category_; }
    bool setActive(bool active, core::ErrorPtr* error);
    bool isActive() const noexcept { return active_; }

    // What the system layer posts (and tests post in its place).
    void postInterruptionBegan();
    void postInterruptionEnded(bool shouldResume);
    void postRouteChange(RouteChangeReason reason);

    // Makes every later setCategory fail with `error` (null: succeed again),
    // to show how callers cope with a session that refuses them.
    void setCategoryFailureForTesting(core::ErrorPtr error) { categoryFailure_ = std::move(error); }

private:
    friend class core::Singleton<AudioSession>;
    AudioSession();

    std::string category_;
    bool active_ = false;
    core::ErrorPtr categoryFailure_;
};

}  // namespace media
