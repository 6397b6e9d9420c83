/*
 * Keeps the server-minus-device offset, touched on the main thread only, and parses HTTP "Date"
 * values with one shared formatter.
 */
#include "radio/core/service/KRSyncCoordinator.h"

#include <mutex>

#include "platform/core/formats/DateFormatter.h"

CORE_DEFINE_CLASS(KRSyncCoordinator, core::Object, [](core::ClassBuilder<KRSyncCoordinator>& c) {
    c.noFactory();
    c.property("serverIntervalFromLocal", &KRSyncCoordinator::serverIntervalFromLocal,
               &KRSyncCoordinator::setServerIntervalFromLocal);
})

void KRSyncCoordinator::syncLocalTimeWithServerTime(core::Date serverDate) {
    CORE_CHECK_THREAD(threadChecker_);
    // The offset is server minus now: a server date 5 seconds ahead stores 5.
    setServerIntervalFromLocal(serverDate.secondsSince(core::Date::now()));
}

core::Date KRSyncCoordinator::convertToLocalTime(core::Date serverDate) const {
    CORE_CHECK_THREAD(threadChecker_);
    // With an offset of 5, a server time of 12:00:05 becomes 12:00:00 on the device.
    return serverDate.addingSeconds(-serverIntervalFromLocal_);
}

std::optional<core::Date> KRSyncCoordinator::serverDateFromString(std::string_view text) {
    // One formatter for the process; formatters are not thread-safe.
    static std::mutex mutex;
    // Fixed English names and GMT make parsing independent of the device's locale and time zone.
    static core::DateFormatter formatter("EEE',' dd MMM yyyy HH':'mm':'ss 'GMT'", "en", "GMT");
    std::lock_guard<std::mutex> lock(mutex);
    return formatter.date(text);
}
