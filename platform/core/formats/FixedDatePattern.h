#pragma once
// core::FixedDatePattern: reads dates of the fixed-width patterns that
// servers write ("yyyy-MM-dd HH:mm:ss", "yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'SSS'Z'",
// "EEE',' dd MMM yyyy HH':'mm':'ss 'GMT'" in English) without ICU, so that a
// program that only reads such dates never loads ICU's calendars, number
// formats and locale data (about 3 MB resident). DateFormatter asks it
// first and asks ICU for whatever it does not take.
//
// It takes a text only when it is sure of ICU's strict answer: every field
// of its exact width, the literals as written, a real day of a Gregorian
// year from 1583 to 9999, a weekday that matches; a local time that does
// not exist or that a clock change repeats is left to ICU. Its zones: UTC
// and GMT, and the device's (TZ, else /etc/localtime, the sources ICU reads).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/formats/Date.h"

namespace core {

class FixedDatePattern {
public:
    // nullopt for a pattern, locale or zone it does not read (an empty zone
    // is the device's).
    static std::optional<FixedDatePattern> make(std::string_view pattern, std::string_view locale,
                                                std::string_view timeZone);

    // nullopt when it cannot tell: ICU decides.
    std::optional<Date> read(std::string_view text) const;

private:
    enum class Field { Literal, Year, Month, MonthName, Day, Hour, Minute, Second, Milliseconds, WeekdayName };
    struct Part {
        Field field;
        std::string literal;  // for Literal
    };
    std::vector<Part> parts_;
    bool deviceZone_ = false;
};

}  // namespace core
