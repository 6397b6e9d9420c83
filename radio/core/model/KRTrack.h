#pragma once
// KRTrack: a track played on a radio, from the radio's track history or its
// current-track answer.

#include <optional>
#include <string>

#include "platform/core/formats/URL.h"
#include "platform/store/ManagedObject.h"

class KRRadio;

class KRTrack : public store::ManagedObject {
    CORE_OBJECT(KRTrack)

public:
    core::Value identifier() const { return valueForKey("identifier"); }
    std::string title() const { return stringForKey("title"); }
    std::string artist() const { return stringForKey("artist"); }
    std::string album() const { return stringForKey("album"); }
    std::string coverURLString() const { return stringForKey("coverURLString"); }
    // Start and end of play; none when the service gave none.
    std::optional<core::Date> dateCreated() const;
    std::optional<core::Date> dateEnd() const;
    std::int64_t duration() const { return integerForKey("duration"); }
    core::Ref<KRRadio> radio() const;

    // The cover's URL; none when coverURLString is empty.
    std::optional<core::URL> coverURL() const;
    // The start of play as "HH:mm" on the device's clock, "-" without one.
    std::string playedTime() const;
};
