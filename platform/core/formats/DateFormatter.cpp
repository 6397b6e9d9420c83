#include "platform/core/formats/DateFormatter.h"

#include <unicode/ucal.h>
#include <unicode/udat.h>
#include <unicode/ures.h>
#include <unicode/ustring.h>

#include <dlfcn.h>

#include <cmath>
#include <mutex>

#include "platform/core/diagnostics/Assert.h"
#include "platform/core/files/Bundle.h"
#include "platform/core/formats/FixedDatePattern.h"

namespace core {

namespace {

// ICU's formatting library (calendars, date formats) is not linked: a
// program that shows no date and reads only fixed-width ones never maps and
// relocates it. Its functions are found at the first formatter that needs
// them, under the names its headers give them (with the version's suffix).
// The common library (UTF-16, resource bundles) is linked as before.
#define KESTREL_ICU_TEXT2(name) #name
#define KESTREL_ICU_TEXT(name) KESTREL_ICU_TEXT2(name)

struct ICUFormatFunctions {
    decltype(&::udat_open) open;
    decltype(&::udat_close) close;
    decltype(&::udat_toPattern) toPattern;
    decltype(&::udat_setLenient) setLenient;
    decltype(&::udat_format) format;
    decltype(&::udat_parse) parse;
    decltype(&::ucal_getCanonicalTimeZoneID) canonicalTimeZoneID;
};

template <typename F>
void icuFunction(void* library, F& function, const char* name) {
    function = reinterpret_cast<F>(dlsym(library, name));
    CORE_ASSERT(function != nullptr, "ICU has no function %s", name);
}

const ICUFormatFunctions& icuFormat() {
    static ICUFormatFunctions functions;
    static std::once_flag once;
    std::call_once(once, [] {
        // Kept for the process's life: nothing unloads it.
        const char* name = "libicui18n.so." KESTREL_ICU_TEXT(U_ICU_VERSION_MAJOR_NUM);
        void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
        CORE_ASSERT(library != nullptr, "cannot load %s: %s", name, dlerror());
        icuFunction(library, functions.open, KESTREL_ICU_TEXT(udat_open));
        icuFunction(library, functions.close, KESTREL_ICU_TEXT(udat_close));
        icuFunction(library, functions.toPattern, KESTREL_ICU_TEXT(udat_toPattern));
        icuFunction(library, functions.setLenient, KESTREL_ICU_TEXT(udat_setLenient));
        icuFunction(library, functions.format, KESTREL_ICU_TEXT(udat_format));
        icuFunction(library, functions.parse, KESTREL_ICU_TEXT(udat_parse));
        icuFunction(library, functions.canonicalTimeZoneID, KESTREL_ICU_TEXT(ucal_getCanonicalTimeZoneID));
    });
    return functions;
}

#undef KESTREL_ICU_TEXT
#undef KESTREL_ICU_TEXT2

std::u16string toUTF16(std::string_view text, bool* ok = nullptr) {
    std::u16string out(text.size(), u'\0');  // UTF-16 never needs more units than UTF-8 has bytes
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), &length, text.data(),
                  static_cast<int32_t>(text.size()), &status);
    if (ok) *ok = U_SUCCESS(status);
    out.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
    return out;
}

std::string toUTF8(const UChar* text, int32_t length) {
    std::string out(static_cast<std::size_t>(length) * 3, '\0');
    int32_t written = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &written, text, length, &status);
    out.resize(U_SUCCESS(status) ? static_cast<std::size_t>(written) : 0);
    return out;
}

UDateFormatStyle icuStyle(DateStyle style) {
    switch (style) {
        case DateStyle::None:
            return UDAT_NONE;
        case DateStyle::Short:
            return UDAT_SHORT;
        case DateStyle::Medium:
            return UDAT_MEDIUM;
        case DateStyle::Long:
            return UDAT_LONG;
        case DateStyle::Full:
            return UDAT_FULL;
    }
    return UDAT_NONE;
}

// The locale's pattern of one style of date (or of time), empty for None.
std::string stylePattern(UDateFormatStyle timeStyle, UDateFormatStyle dateStyle, const std::string& locale) {
    if (timeStyle == UDAT_NONE && dateStyle == UDAT_NONE) return {};
    UErrorCode status = U_ZERO_ERROR;
    UDateFormat* format = icuFormat().open(timeStyle, dateStyle, locale.c_str(), u"UTC", -1, nullptr, 0, &status);
    CORE_ASSERT(U_SUCCESS(status) && format, "cannot create a date formatter of styles for \"%s\": %s", locale.c_str(),
                u_errorName(status));
    UChar buffer[256];
    int32_t length = icuFormat().toPattern(format, false, buffer, 256, &status);
    icuFormat().close(format);
    return U_SUCCESS(status) ? toUTF8(buffer, length) : std::string();
}

// How the locale joins a date and its time in a sentence ("{1} 'à' {0}":
// {1} the date, {0} the time), from its calendar data; a plain space when
// the data has none.
std::string dateAtTimeGlue(const std::string& locale) {
    UErrorCode status = U_ZERO_ERROR;
    UResourceBundle* root = ures_open(nullptr, locale.c_str(), &status);
    UResourceBundle* calendar = ures_getByKey(root, "calendar", nullptr, &status);
    UResourceBundle* gregorian = ures_getByKey(calendar, "gregorian", nullptr, &status);
    UResourceBundle* patterns = ures_getByKey(gregorian, "DateTimePatterns%atTime", nullptr, &status);
    std::string glue = "{1} {0}";
    // The four entries run full, long, medium, short; the long one names the
    // word in every locale that has one.
    if (U_SUCCESS(status) && ures_getSize(patterns) >= 2) {
        int32_t length = 0;
        const UChar* text = ures_getStringByIndex(patterns, 1, &length, &status);
        if (U_SUCCESS(status) && text) glue = toUTF8(text, length);
    }
    ures_close(patterns);
    ures_close(gregorian);
    ures_close(calendar);
    ures_close(root);
    return glue;
}

}  // namespace

// UTC under the names that need no look-up.
bool isUTCName(std::string_view zone) {
    return zone == "UTC" || zone == "GMT" || zone == "Etc/UTC" || zone == "Etc/GMT";
}

struct DateFormatter::Impl {
    // ICU does not promise that one formatter may be used from two threads at
    // once, and the shared formatters of the forms and mappers serve the map
    // queue and the main thread alike, so calls are serialised here; an
    // uncontended lock costs little next to a format or a parse.
    std::mutex mutex;
    // Made at the first call that needs ICU: a formatter that only reads
    // fixed-width dates (`fixed`) never loads ICU's calendars.
    UDateFormat* format = nullptr;
    std::optional<FixedDatePattern> fixed;
    ~Impl() {
        if (format) icuFormat().close(format);
    }
    // ICU's formatter, made at its first use; the caller holds the mutex.
    UDateFormat* icu(const std::string& pattern, const std::string& locale, const std::string& timeZone) {
        if (format) return format;
        std::u16string zone = toUTF16(timeZone);
        std::u16string icuPattern = toUTF16(pattern);
        UErrorCode status = U_ZERO_ERROR;
        format = icuFormat().open(UDAT_PATTERN, UDAT_PATTERN, locale.c_str(),
                                  zone.empty() ? nullptr : reinterpret_cast<const UChar*>(zone.data()),
                                  zone.empty() ? 0 : static_cast<int32_t>(zone.size()),
                                  reinterpret_cast<const UChar*>(icuPattern.data()),
                                  static_cast<int32_t>(icuPattern.size()), &status);
        CORE_ASSERT(U_SUCCESS(status) && format, "cannot create a date formatter for \"%s\": %s", pattern.c_str(),
                    u_errorName(status));
        // Strict reading: no rolling of 31 February into March, no guessing.
        icuFormat().setLenient(format, false);
        return format;
    }
};

DateFormatter::DateFormatter(std::string_view pattern, std::string_view localeIdentifier, std::string_view timeZoneName)
    : impl_(std::make_unique<Impl>()), pattern_(pattern), locale_(localeIdentifier), timeZone_(timeZoneName) {
    if (locale_.empty()) locale_ = currentLocaleIdentifier();
    if (!timeZone_.empty() && !isUTCName(timeZone_)) {
        // ICU silently falls back to GMT for a name it does not know; a
        // misspelt zone would shift every date, so refuse it outright.
        std::u16string zone = toUTF16(timeZone_);
        UChar canonical[128];
        UErrorCode status = U_ZERO_ERROR;
        icuFormat().canonicalTimeZoneID(reinterpret_cast<const UChar*>(zone.data()), static_cast<int32_t>(zone.size()),
                                        canonical, 128, nullptr, &status);
        CORE_ASSERT(U_SUCCESS(status) && !zone.empty(), "unknown time zone \"%s\"", timeZone_.c_str());
    }
    impl_->fixed = FixedDatePattern::make(pattern_, locale_, timeZone_);
}

DateFormatter DateFormatter::withStyles(DateStyle dateStyle, DateStyle timeStyle, std::string_view localeIdentifier,
                                        std::string_view timeZoneName) {
    std::string locale = localeIdentifier.empty() ? currentLocaleIdentifier() : std::string(localeIdentifier);
    std::string date = stylePattern(UDAT_NONE, icuStyle(dateStyle), locale);
    std::string time = stylePattern(icuStyle(timeStyle), UDAT_NONE, locale);
    std::string pattern = date.empty() ? time : date;
    if (!date.empty() && !time.empty()) {
        pattern = dateAtTimeGlue(locale);
        if (auto at = pattern.find("{1}"); at != std::string::npos) pattern.replace(at, 3, date);
        if (auto at = pattern.find("{0}"); at != std::string::npos) pattern.replace(at, 3, time);
    }
    return DateFormatter(pattern, locale, timeZoneName);
}

DateFormatter::~DateFormatter() = default;
DateFormatter::DateFormatter(DateFormatter&&) noexcept = default;
DateFormatter& DateFormatter::operator=(DateFormatter&&) noexcept = default;

std::string DateFormatter::string(Date date) const {
    UChar buffer[256];
    UErrorCode status = U_ZERO_ERROR;
    UDate millis = std::floor(date.secondsSince1970 * 1000.0);
    std::lock_guard lock(impl_->mutex);
    int32_t length =
        icuFormat().format(impl_->icu(pattern_, locale_, timeZone_), millis, buffer, 256, nullptr, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        std::u16string big(static_cast<std::size_t>(length) + 1, u'\0');
        status = U_ZERO_ERROR;
        length =
            icuFormat().format(impl_->icu(pattern_, locale_, timeZone_), millis, reinterpret_cast<UChar*>(big.data()),
                               static_cast<int32_t>(big.size()), nullptr, &status);
        return U_SUCCESS(status) ? toUTF8(reinterpret_cast<const UChar*>(big.data()), length) : std::string();
    }
    return U_SUCCESS(status) ? toUTF8(buffer, length) : std::string();
}

std::optional<Date> DateFormatter::date(std::string_view text) const {
    if (impl_->fixed)
        if (auto read = impl_->fixed->read(text)) return read;
    bool ok = false;
    std::u16string units = toUTF16(text, &ok);
    if (!ok || units.empty()) return std::nullopt;
    int32_t position = 0;
    UErrorCode status = U_ZERO_ERROR;
    std::lock_guard lock(impl_->mutex);
    UDate millis =
        icuFormat().parse(impl_->icu(pattern_, locale_, timeZone_), reinterpret_cast<const UChar*>(units.data()),
                          static_cast<int32_t>(units.size()), &position, &status);
    // A match of only the beginning ("2015-06-01 12:30:00 garbage") is no date.
    if (U_FAILURE(status) || position != static_cast<int32_t>(units.size())) return std::nullopt;
    return Date{millis / 1000.0};
}

namespace {

const DateFormatter& httpDateFormatter() {
    thread_local DateFormatter formatter("EEE, dd MMM yyyy HH:mm:ss 'GMT'", "en_US_POSIX", "GMT");
    return formatter;
}

}  // namespace

std::string httpDateString(Date date) { return httpDateFormatter().string(date); }

std::optional<Date> parseHTTPDate(std::string_view text) { return httpDateFormatter().date(text); }

}  // namespace core
