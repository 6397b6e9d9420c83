#pragma once
// KRSyncCoordinator: the difference between the server's clock and the
// device's, measured from the "Date" header of every answer that the
// pipeline fetches over HTTP. Times sent by the radio service (the end of the
// track on air) are turned into device times with it.
//
//   KRSyncCoordinator::sharedInstance()->syncLocalTimeWithServerTime(serverDate);
//   core::Date local = KRSyncCoordinator::sharedInstance()->convertToLocalTime(trackEnd);
//
// Main thread only; each answer replaces the previous measurement.

#include <optional>
#include <string_view>

#include "platform/core/formats/Date.h"
#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"
#include "platform/core/objects/Singleton.h"
#include "platform/core/threads/ThreadChecker.h"

class KRSyncCoordinator : public core::Object, public core::Singleton<KRSyncCoordinator> {
    CORE_OBJECT(KRSyncCoordinator)

public:
    // Server time minus device time, in seconds; 0 until the first measurement.
    double serverIntervalFromLocal() const noexcept { return serverIntervalFromLocal_; }
    void setServerIntervalFromLocal(double interval) {
        CORE_CHECK_THREAD(threadChecker_);
        serverIntervalFromLocal_ = interval;
    }

    // Measures the offset from a date of the server's clock, taken now.
    void syncLocalTimeWithServerTime(core::Date serverDate);
    // The same instant on the device's clock.
    core::Date convertToLocalTime(core::Date serverDate) const;

    // Reads an HTTP "Date" value in the fixed-length form
    // "Sun, 06 Nov 1994 08:49:37 GMT"; none for any other form.
    static std::optional<core::Date> serverDateFromString(std::string_view text);

private:
    friend class core::Singleton<KRSyncCoordinator>;
    KRSyncCoordinator() = default;

    double serverIntervalFromLocal_ = 0;
    core::ThreadChecker threadChecker_{core::ThreadChecker::mainThread};
};
