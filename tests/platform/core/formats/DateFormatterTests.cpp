/*
 * Checks DateFormatter in both directions, writing an instant as text and reading text back as an
 * instant, for explicit patterns in a given locale and time zone and for date and time styles.
 * Further cases cover the language chosen when no locale is given, strict rejection of text that
 * only partly matches, and the HTTP date helpers, including use from another thread. Fixed-width
 * patterns are checked against ICU's reading of an equivalent pattern, in the device's zone too,
 * and death tests check that ICU's formatting library loads only when first needed and that an
 * unknown zone asserts.
 */
#include <gtest/gtest.h>
#include <link.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

#include <string>
#include <thread>
#include <vector>

#include "platform/core/formats/DateFormatter.h"
#include "tests/platform/core/ScopedEnvironment.h"

namespace {

using core::Date;
using core::DateFormatter;

// Each case holds both directions: text is what seconds must be written as in that locale and
// zone, and reading text must give seconds back.
struct PatternCase {
    const char* name;
    const char* pattern;
    const char* locale;
    const char* timeZone;
    double seconds;
    const char* text;
};

// gtest prints the case by its name rather than by its fields.
void PrintTo(const PatternCase& c, std::ostream* os) { *os << c.name; }

class DateFormatterPatternTest : public testing::TestWithParam<PatternCase> {};

TEST_P(DateFormatterPatternTest, WritesAndReadsBack) {
    const PatternCase& c = GetParam();
    DateFormatter formatter(c.pattern, c.locale, c.timeZone);
    EXPECT_EQ(formatter.string(Date{c.seconds}), c.text);
    auto read = formatter.date(c.text);
    ASSERT_TRUE(read) << c.text;
    // Compared as doubles, so the .125 seconds of the millisecond case must come back exactly as
    // far as double comparison allows.
    EXPECT_DOUBLE_EQ(read->secondsSince1970, c.seconds);
}

// 1433161800 is 2015-06-01 12:30:00 UTC (summer time in Paris, UTC+2);
// 1421323200 is 2015-01-15 12:00:00 UTC (winter, UTC+1).
INSTANTIATE_TEST_SUITE_P(Patterns, DateFormatterPatternTest,
                         testing::Values(PatternCase{"IsoUTC", "yyyy-MM-dd HH:mm:ss", "en_US_POSIX", "UTC", 1433161800,
                                                     "2015-06-01 12:30:00"},
                                         PatternCase{"IsoParisSummer", "yyyy-MM-dd HH:mm:ss", "en_US_POSIX",
                                                     "Europe/Paris", 1433161800, "2015-06-01 14:30:00"},
                                         PatternCase{"IsoParisWinter", "yyyy-MM-dd HH:mm:ss", "en_US_POSIX",
                                                     "Europe/Paris", 1421323200, "2015-01-15 13:00:00"},
                                         PatternCase{"MillisecondsGMT", "yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'SSS'Z'",
                                                     "en_US_POSIX", "GMT", 1433161800.125, "2015-06-01T12:30:00.125Z"},
                                         PatternCase{"HttpQuoted", "EEE',' dd MMM yyyy HH':'mm':'ss 'GMT'", "en", "GMT",
                                                     784111777, "Sun, 06 Nov 1994 08:49:37 GMT"},
                                         PatternCase{"FrenchDayNewYork", "EEEE dd-MM-yyyy HH:mm", "fr_FR",
                                                     "America/New_York", 1433161800, "lundi 01-06-2015 08:30"},
                                         PatternCase{"FrenchMonthParis", "d MMMM yyyy HH'h'mm", "fr_FR", "Europe/Paris",
                                                     1421323200, "15 janvier 2015 13h00"}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

struct StyleCase {
    const char* name;
    core::DateStyle date;
    core::DateStyle time;
    const char* locale;
    const char* text;
};

void PrintTo(const StyleCase& c, std::ostream* os) { *os << c.name; }

class DateFormatterStyleTest : public testing::TestWithParam<StyleCase> {};

// 1399755600 is 2014-05-10 21:00:00 UTC, 23:00 in Paris. A date with its
// time is joined by the locale's "at", whatever the style's length.
TEST_P(DateFormatterStyleTest, WritesTheLocalesForms) {
    const StyleCase& c = GetParam();
    DateFormatter formatter = DateFormatter::withStyles(c.date, c.time, c.locale, "Europe/Paris");
    EXPECT_EQ(formatter.string(Date{1399755600}), c.text) << formatter.dateFormat();
    // A date-only text reads back as midnight in Paris: 1399755600 − 82800 = 1399672800, 23 hours
    // earlier.
    EXPECT_EQ(formatter.date(c.text), Date{c.time == core::DateStyle::None ? 1399672800.0 : 1399755600.0});
}

INSTANTIATE_TEST_SUITE_P(
    Styles, DateFormatterStyleTest,
    testing::Values(
        StyleCase{"FrenchMediumBoth", core::DateStyle::Medium, core::DateStyle::Medium, "fr", "10 mai 2014 à 23:00:00"},
        StyleCase{"FrenchMediumDate", core::DateStyle::Medium, core::DateStyle::None, "fr_FR", "10 mai 2014"},
        StyleCase{"FrenchShortBoth", core::DateStyle::Short, core::DateStyle::Short, "fr", "10/05/2014 à 23:00"},
        StyleCase{"EnglishMediumBoth", core::DateStyle::Medium, core::DateStyle::Medium, "en_US",
                  "May 10, 2014 at 11:00:00\u202fPM"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Without a locale a formatter writes in the language of the texts, French
// here, even when LANG names another language.
TEST(DateFormatterTest, NoLocaleWritesInTheTextsLanguage) {
    ScopedEnvironment environment;
    // LANGUAGE is cleared and LANG names English, so the French results show that the
    // environment's language is not what is used.
    environment.set("LANGUAGE", std::nullopt);
    environment.set("LANG", "en_US.UTF-8");
    EXPECT_EQ(DateFormatter("MMMM yyyy", "", "Europe/Paris").string(Date{1379232000}), "septembre 2013");
    DateFormatter medium =
        DateFormatter::withStyles(core::DateStyle::Medium, core::DateStyle::Medium, "", "Europe/Paris");
    EXPECT_EQ(medium.string(Date{1399755600}), "10 mai 2014 à 23:00:00");
    // The locale picked without one being given is reported as plain "fr".
    EXPECT_EQ(medium.localeIdentifier(), "fr");
}

TEST(DateFormatterTest, ReadsOnlyTextsThatMatchInFull) {
    DateFormatter iso("yyyy-MM-dd HH:mm:ss", "en_US_POSIX", "UTC");
    // Rejected: empty text, a date without its time, another order, 30 February, hour 25, a full
    // match followed by more text, and bytes that are not a date.
    for (const char* text : {"", "2015-06-01", "01/06/2015", "2015-02-30 10:00:00", "2015-06-01 25:00:00",
                             "2015-06-01 12:30:00 and more", "\xff\xfe"}) {
        EXPECT_FALSE(iso.date(text)) << text;
    }
}

TEST(DateFormatterTest, HTTPDates) {
    EXPECT_EQ(core::httpDateString(Date{784111777}), "Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_EQ(core::parseHTTPDate("Sun, 06 Nov 1994 08:49:37 GMT"), Date{784111777});
    // Only the fixed form is read; the form with the full day name and a two-digit year is
    // refused.
    EXPECT_FALSE(core::parseHTTPDate("Sunday, 06-Nov-94 08:49:37 GMT"));
    EXPECT_FALSE(core::parseHTTPDate("garbage"));

    // Each thread has its own formatter.
    std::optional<Date> fromThread;
    // A thread that starts fresh must read too: midnight plus one minute on 1 January 1970 gives
    // 60 seconds.
    std::thread([&] { fromThread = core::parseHTTPDate("Thu, 01 Jan 1970 00:01:00 GMT"); }).join();
    EXPECT_EQ(fromThread, Date{60});
}

// Fixed-width dates are read without ICU; each reading must be ICU's own.
// The reference pattern says the same with a field of another width, which
// ICU reads. Texts: clock changes (a skipped and a repeated hour), the
// ends of months and years, a wrong weekday, texts that do not match.
struct AgreementCase {
    const char* name;
    // Fixed-width pattern, the one read without ICU.
    const char* fixed;
    // Same fields with one of another width, which ICU reads.
    const char* reference;
    const char* locale;
    // Empty means the device's zone.
    const char* timeZone;
    std::vector<const char*> texts;
};

void PrintTo(const AgreementCase& c, std::ostream* os) { *os << c.name; }

class DateFormatterAgreementTest : public testing::TestWithParam<AgreementCase> {};

// For each text the two formatters must agree on whether it reads at all and, when both read it,
// on the instant.
void expectAgreement(const AgreementCase& c) {
    DateFormatter fixed(c.fixed, c.locale, c.timeZone), reference(c.reference, c.locale, c.timeZone);
    for (const char* text : c.texts) {
        auto read = fixed.date(text), expected = reference.date(text);
        EXPECT_EQ(read.has_value(), expected.has_value()) << text;
        if (read && expected) {
            EXPECT_DOUBLE_EQ(read->secondsSince1970, expected->secondsSince1970) << text;
        }
    }
}

TEST_P(DateFormatterAgreementTest, ReadsAsICUDoes) {
    const AgreementCase& c = GetParam();
    // A named zone runs in this process; an empty one runs in a child where TZ is set first.
    if (*c.timeZone) {
        expectAgreement(c);
        return;
    }
    // The device's zone, set before anything in the process asks for it.
    EXPECT_EXIT(
        {
            ::setenv("TZ", "Europe/Paris", 1);
            ::tzset();
            expectAgreement(c);
            std::exit(testing::Test::HasFailure() ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(
    Readings, DateFormatterAgreementTest,
    testing::Values(
        AgreementCase{"DeviceZone",
                      "yyyy-MM-dd HH:mm:ss",
                      "y-MM-dd HH:mm:ss",
                      "fr",
                      "",
                      {"2015-06-01 14:30:00", "2015-01-15 13:00:00", "2015-03-29 01:59:59",  "2015-03-29 02:30:00",
                       "2015-03-29 03:00:00", "2015-10-25 01:59:59", "2015-10-25 02:30:00",  "2015-10-25 03:00:00",
                       "2016-02-29 12:00:00", "2015-02-29 12:00:00", "1999-12-31 23:59:59",  "2000-01-01 00:00:00",
                       "1970-01-01 00:00:00", "1583-01-01 00:00:00", "1200-06-01 00:00:00",  "2015-06-01 24:00:00",
                       "2015-06-01 12:60:00", "2015-06-01 12:30:60", "2015-13-01 12:00:00",  "2015-06-00 12:00:00",
                       "2015-06-01T12:30:00", "2015-6-01 12:30:00",  "2015-06-01 12:30:00 ", "20150601 12:30:00"}},
        AgreementCase{"MillisecondsUTC",
                      "yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'SSS'Z'",
                      "y'-'MM'-'dd'T'HH':'mm':'ss'.'SSS'Z'",
                      "en_US_POSIX",
                      "UTC",
                      {"2015-06-01T12:30:00.125Z", "2015-06-01T12:30:00.999Z", "2015-06-01T12:30:00.001Z",
                       "1969-12-31T23:59:59.500Z", "2015-06-01T12:30:00.12Z", "2015-06-01T12:30:00.125"}},
        AgreementCase{
            "EnglishNamesGMT",
            "EEE',' dd MMM yyyy HH':'mm':'ss 'GMT'",
            "E',' dd MMM y HH':'mm':'ss 'GMT'",
            "en",
            "GMT",
            {"Sun, 06 Nov 1994 08:49:37 GMT", "Mon, 06 Nov 1994 08:49:37 GMT", "Thu, 01 Jan 1970 00:01:00 GMT",
             "Wed, 31 Dec 2025 23:59:59 GMT", "Sun, 06 nov 1994 08:49:37 GMT", "Sun, 06 Nov 1994 08:49:37 UTC",
             "Sunday, 06 Nov 1994 08:49:37 GMT", "Sun, 31 Sep 2015 08:49:37 GMT"}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Whether ICU's formatting library is in the process.
bool icuFormattingLoaded() {
    bool found = false;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            // Sets the flag when a loaded object's name contains libicui18n; returning 0 keeps the
            // walk going over every loaded object.
            if (info->dlpi_name && std::strstr(info->dlpi_name, "libicui18n")) *static_cast<bool*>(data) = true;
            return 0;
        },
        &found);
    return found;
}

// ICU's formatting library comes with the first formatter that needs it,
// not with the program: fixed-width dates are read without it.
TEST(DateFormatterDeathTest, LoadsICUsFormattingWhenFirstNeeded) {
    // The threadsafe style starts the test program afresh for the child, so no earlier test has
    // loaded ICU there already.
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a process of its own, where no other test ran
    EXPECT_EXIT(
        {
            DateFormatter iso("yyyy-MM-dd HH:mm:ss", "en_US_POSIX", "UTC");
            bool read =
                iso.date("2015-06-01 12:30:00").has_value() && core::parseHTTPDate("Sun, 06 Nov 1994 08:49:37 GMT");
            bool loadedToRead = icuFormattingLoaded();
            bool written = iso.string(Date{0}) == "1970-01-01 00:00:00";
            std::exit(read && !loadedToRead && written && icuFormattingLoaded() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(DateFormatterDeathTest, UnknownTimeZoneAsserts) {
    // Constructing a formatter with a zone name that is not known ends the process with a message
    // containing "unknown time zone".
    EXPECT_DEATH(DateFormatter("HH:mm", "en_US_POSIX", "Europe/Atlantis"), "unknown time zone");
}

}  // namespace
