/*
 * Reads dates of a narrow family of fixed-width patterns without ICU; DateFormatter tries it
 * before its ICU parser. make scans an ICU-style pattern into literal runs and numeric or
 * English-name fields, and returns nullopt for other letters or widths, a named zone other than
 * the UTC spellings, or a pattern lacking year, month or day. read walks those parts with one
 * cursor over the text, checks ranges and any weekday, turns the civil date into days since 1970
 * and, for an empty zone, maps local clock time to an instant through GLib's local zone.
 */
#include "platform/core/formats/FixedDatePattern.h"

#include <glib.h>

#include <array>
#include <cstdint>
#include <string>

namespace core {

namespace {

// A month's index plus one is its number, as read() counts.
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Sunday first, matching the weekday read() computes from the day count.
constexpr std::array<std::string_view, 7> kWeekdays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The locales whose abbreviated names are the ones above.
bool hasEnglishNames(std::string_view locale) { return locale == "en" || locale == "en_US" || locale == "en_US_POSIX"; }

// Gregorian rule: 1900 is not leap (divisible by 100), 2000 is (by 400).
bool isLeap(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Expects month 1 to 12; read() checks that range before calling, by the order of its conditions.
int daysInMonth(std::int64_t year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeap(year) ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 to the date of the proleptic Gregorian calendar.
std::int64_t daysFromCivil(std::int64_t year, int month, int day) {
    // Counts years from March so 29 February falls at the end; tracing 1970-01-01: year 1969, era
    // 4, yearOfEra 369, dayOfYear 306, dayOfEra 135080, and 4 * 146097 + 135080 - 719468 = 0.
    year -= month <= 2;
    // Floors the division for negative years: year -1 gives era -1, not 0.
    std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    std::int64_t yearOfEra = year - era * 400;
    std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// Reads exactly `width` digits at `at`.
std::optional<int> digits(std::string_view text, std::size_t& at, std::size_t width) {
    // The cursor never passes the end, as each reader advances it only over text it matched, so
    // this subtraction cannot wrap.
    if (text.size() - at < width) return std::nullopt;
    int value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        char c = text[at + i];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    at += width;
    return value;
}

// Compares the names in order and takes the first that starts at the cursor; all are three
// letters, so none is a prefix of another.
std::optional<int> name(std::string_view text, std::size_t& at, const auto& names) {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (text.substr(at, names[i].size()) == names[i]) {
            at += names[i].size();
            return static_cast<int>(i);
        }
    return std::nullopt;
}

// The offset from UTC, in seconds, of the zone at the instant `utc`.
std::int64_t offsetAt(GTimeZone* zone, std::int64_t utc) {
    return g_time_zone_get_offset(zone, g_time_zone_find_interval(zone, G_TIME_TYPE_UNIVERSAL, utc));
}

// The one instant at which the device's clock reads `local` (seconds as if
// the clock were UTC); nullopt for a time a change skips or repeats.
std::optional<std::int64_t> deviceInstant(std::int64_t local) {
    GTimeZone* zone = g_time_zone_new_local();
    if (!zone) return std::nullopt;
    std::optional<std::int64_t> found;
    bool several = false;
    // Clock changes are months apart: the offsets two days around are the
    // only ones that may hold.
    for (std::int64_t around : {local - 2 * 86400, local, local + 2 * 86400}) {
        std::int64_t offset = offsetAt(zone, around);
        std::int64_t instant = local - offset;
        // A candidate counts only when the zone's offset at it is the one used to make it: for
        // 02:30 on a spring-forward night none agrees, and on a fall-back night two different
        // instants agree, both giving nullopt.
        if (offsetAt(zone, instant) != offset) continue;
        if (found && *found != instant) several = true;
        found = instant;
    }
    g_time_zone_unref(zone);
    if (several) return std::nullopt;
    return found;
}

}  // namespace

std::optional<FixedDatePattern> FixedDatePattern::make(std::string_view pattern, std::string_view locale,
                                                       std::string_view timeZone) {
    FixedDatePattern fixed;
    // An empty zone means the device's; named zones other than these UTC spellings are left to
    // ICU.
    if (timeZone.empty())
        fixed.deviceZone_ = true;
    else if (timeZone != "UTC" && timeZone != "GMT" && timeZone != "Etc/UTC" && timeZone != "Etc/GMT")
        return std::nullopt;
    // Consecutive literal characters join one part, so ", " becomes a single string to compare.
    auto literal = [&](char c) {
        if (fixed.parts_.empty() || fixed.parts_.back().field != Field::Literal)
            fixed.parts_.push_back({Field::Literal, {}});
        fixed.parts_.back().literal += c;
    };
    bool years = false, months = false, days = false;
    for (std::size_t i = 0; i < pattern.size();) {
        char c = pattern[i];
        if (c == '\'') {
            // 'text' is literal; '' is a quote, inside or outside.
            if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
                literal('\'');
                i += 2;
                continue;
            }
            for (++i;; ++i) {
                if (i >= pattern.size()) return std::nullopt;  // unclosed
                if (pattern[i] == '\'') {
                    if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
                        literal('\'');
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                literal(pattern[i]);
            }
            continue;
        }
        if (!isLetter(c)) {
            literal(c);
            ++i;
            continue;
        }
        // A field is a run of one letter and its length picks the form: yyyy is a year, but yy has
        // no fixed width here and returns nullopt.
        std::size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c) ++run;
        i += run;
        Field field;
        if (c == 'y' && run == 4)
            field = Field::Year, years = true;
        else if (c == 'M' && run == 2)
            field = Field::Month, months = true;
        else if (c == 'M' && run == 3 && hasEnglishNames(locale))
            field = Field::MonthName, months = true;
        else if (c == 'd' && run == 2)
            field = Field::Day, days = true;
        else if (c == 'H' && run == 2)
            field = Field::Hour;
        else if (c == 'm' && run == 2)
            field = Field::Minute;
        else if (c == 's' && run == 2)
            field = Field::Second;
        else if (c == 'S' && run == 3)
            field = Field::Milliseconds;
        else if (c == 'E' && run == 3 && hasEnglishNames(locale))
            field = Field::WeekdayName;
        else
            return std::nullopt;
        fixed.parts_.push_back({field, {}});
    }
    // A whole date, or ICU's defaults fill in what is missing.
    if (!years || !months || !days) return std::nullopt;
    // Hours, minutes, seconds and milliseconds may be absent and then count as zero.
    return fixed;
}

std::optional<Date> FixedDatePattern::read(std::string_view text) const {
    std::size_t at = 0;
    // A weekday of -1 means none was read and skips the weekday check; make() guarantees a year
    // field.
    int year = -1, month = 0, day = 0, hour = 0, minute = 0, second = 0, milliseconds = 0, weekday = -1;
    for (const Part& part : parts_) {
        std::optional<int> value;
        switch (part.field) {
            case Field::Literal:
                // substr shortens at the end of the text, so a truncated text fails this
                // comparison.
                if (text.substr(at, part.literal.size()) != part.literal) return std::nullopt;
                at += part.literal.size();
                continue;
            case Field::Year:
                value = digits(text, at, 4);
                year = value.value_or(-1);
                break;
            case Field::Month:
                value = digits(text, at, 2);
                month = value.value_or(0);
                break;
            case Field::MonthName:
                value = name(text, at, kMonths);
                month = value.value_or(-1) + 1;
                break;
            case Field::Day:
                value = digits(text, at, 2);
                day = value.value_or(0);
                break;
            case Field::Hour:
                value = digits(text, at, 2);
                hour = value.value_or(0);
                break;
            case Field::Minute:
                value = digits(text, at, 2);
                minute = value.value_or(0);
                break;
            case Field::Second:
                value = digits(text, at, 2);
                second = value.value_or(0);
                break;
            case Field::Milliseconds:
                value = digits(text, at, 3);
                milliseconds = value.value_or(0);
                break;
            case Field::WeekdayName:
                value = name(text, at, kWeekdays);
                weekday = value.value_or(-1);
                break;
        }
        if (!value) return std::nullopt;
    }
    // Before 1583 ICU's calendar is Julian; the rest is out of range or
    // a leap second, which ICU judges.
    if (at != text.size() || year < 1583 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) ||
        hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    // The count then gives the weekday: day 0 yields (0 % 7 + 11) % 7 = 4, kWeekdays[4] Thu; day
    // -1 yields (-1 + 11) % 7 = 3, Wed; adding 11 keeps the negative remainders of days before
    // 1970 positive.
    std::int64_t days = daysFromCivil(year, month, day);
    // 1970-01-01 was a Thursday.
    if (weekday >= 0 && ((days % 7 + 11) % 7) != weekday) return std::nullopt;
    // The wall-clock time as if the zone were UTC; for the UTC names it is the instant itself.
    std::int64_t local = days * 86400 + hour * 3600 + minute * 60 + second;
    std::int64_t instant = local;
    if (deviceZone_) {
        // A clock time the device zone skips or repeats makes the whole read fail.
        auto found = deviceInstant(local);
        if (!found) return std::nullopt;
        instant = *found;
    }
    // As ICU counts: whole milliseconds, then seconds.
    return Date{static_cast<double>(instant * 1000 + milliseconds) / 1000.0};
}

}  // namespace core
