/*
 * Registers KRTrack as a share source with two derived properties, coverURL and playedTime, and
 * turns its stored values into optional dates, a parsed cover URL and a clock-time text.
 */
#include "radio/core/model/KRTrack.h"

#include <mutex>

#include "platform/core/formats/DateFormatter.h"
#include "radio/core/model/KRRadio.h"

CORE_DEFINE_CLASS(KRTrack, store::ManagedObject, [](core::ClassBuilder<KRTrack>& c) {
    c.protocols({KRShareProtocolName});
    // The cover is exposed as an NSURL-typed property; a track without one gives an empty value
    // rather than a URL.
    c.property("coverURL", "NSURL", [](const core::Object& o) {
        auto url = static_cast<const KRTrack&>(o).coverURL();
        return url ? core::Value(*url) : core::Value();
    });
    c.property("playedTime", &KRTrack::playedTime);
    // Observers of each derived property are told when the stored key it reads changes.
    c.keyPathsAffecting("coverURL", {"coverURLString"});
    c.keyPathsAffecting("playedTime", {"dateCreated"});
})

namespace {

// A stored value that is not a date, whether missing or of another type, reads as no date.
std::optional<core::Date> dateValue(const core::Value& value) {
    if (value.isDate()) return value.date();
    return std::nullopt;
}

}  // namespace

std::optional<core::Date> KRTrack::dateCreated() const { return dateValue(valueForKey("dateCreated")); }

std::optional<core::Date> KRTrack::dateEnd() const { return dateValue(valueForKey("dateEnd")); }

core::Ref<KRRadio> KRTrack::radio() const { return objectForKey<KRRadio>("radio"); }

std::optional<core::URL> KRTrack::coverURL() const {
    std::string text = coverURLString();
    if (text.empty()) return std::nullopt;
    return core::URL::parse(text);
}

std::string KRTrack::playedTime() const {
    auto date = dateCreated();
    if (!date) return "-";
    // One formatter for the process, in the device's locale and time zone; a
    // formatter is not thread-safe, hence the lock.
    static std::mutex mutex;
    static core::DateFormatter formatter("HH':'mm");
    std::lock_guard<std::mutex> lock(mutex);
    return formatter.string(*date);
}
