#pragma once
// core::DateFormatter: dates to text and back with an ICU date pattern
// ("yyyy-MM-dd HH:mm:ss", "EEE, dd MMM yyyy HH:mm:ss 'GMT'"), a locale and a
// time zone. Reading is strict: the whole text must match the pattern.
//
// One formatter may be used from several threads: its calls are serialised
// (the shared formatters of the forms serve the map queue and the main thread
// at once). Moving or destroying it while another thread uses it is not
// allowed. Creating one costs some microseconds, as ICU keeps the locale data
// cached; the HTTP-date helpers below keep one per thread so that they never
// wait for each other.
//
//   core::DateFormatter iso("yyyy-MM-dd HH:mm:ss", "en_US_POSIX", "Europe/Paris");
//   iso.string(core::Date{0});           // "1970-01-01 01:00:00"
//   iso.date("2015-06-01 12:30:00");     // Date{1433154600}
//
// A formatter may also take the locale's own forms of a date and a time of
// day by their length (`withStyles`): in French, a medium date with a medium
// time reads "10 mai 2014 à 23:00:00".

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/formats/Date.h"

namespace core {

class Bundle;

// The locale a bundle's texts are shown in: the language of its preferred
// language folder, else of its Info "CFBundleDevelopmentRegion", else
// French; with the user's region when $LANGUAGE or $LANG names that same
// language ("fr_BE"). Dates shown beside the texts use it, so that a person
// never reads French texts beside English months.
std::string localeIdentifierForBundle(const Bundle& bundle);
// The locale of the application's texts: that of the main bundle.
std::string currentLocaleIdentifier();

// The lengths of a locale's own date and time forms, shortest first; None
// leaves that part out.
enum class DateStyle { None, Short, Medium, Long, Full };

class DateFormatter {
public:
    // An empty locale identifier means the locale of the application's texts
    // (currentLocaleIdentifier(), French here, whatever LANG says), an empty
    // time-zone name the device's time zone (TZ, else /etc/localtime). An
    // unknown time-zone name is a programming error and asserts.
    explicit DateFormatter(std::string_view pattern, std::string_view localeIdentifier = {},
                           std::string_view timeZoneName = {});
    // The locale's date form of `dateStyle` and time form of `timeStyle`. A
    // date with its time reads as in a sentence, joined by the locale's word
    // for "at" ("10 mai 2014 à 23:00:00", "May 10, 2014 at 11:00:00 PM").
    static DateFormatter withStyles(DateStyle dateStyle, DateStyle timeStyle, std::string_view localeIdentifier = {},
                                    std::string_view timeZoneName = {});
    ~DateFormatter();
    DateFormatter(DateFormatter&&) noexcept;
    DateFormatter& operator=(DateFormatter&&) noexcept;

    const std::string& dateFormat() const noexcept { return pattern_; }
    // The locale in use: the one given, else the texts' locale at creation.
    const std::string& localeIdentifier() const noexcept { return locale_; }
    const std::string& timeZoneName() const noexcept { return timeZone_; }

    std::string string(Date date) const;
    // nullopt when the text does not match the pattern in full.
    std::optional<Date> date(std::string_view text) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string pattern_;
    std::string locale_;
    std::string timeZone_;
};

// The date form of HTTP headers (RFC 1123, always GMT, English names):
// "Sun, 06 Nov 1994 08:49:37 GMT". Each thread keeps its own formatter.
std::string httpDateString(Date date);
std::optional<Date> parseHTTPDate(std::string_view text);

}  // namespace core
