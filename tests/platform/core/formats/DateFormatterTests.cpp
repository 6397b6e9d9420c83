#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/core/formats/DateFormatter.h"

namespace {

using core::Date;
using core::DateFormatter;

struct PatternCase {
    const char* name;
    const char* pattern;
    const char* locale;
    const char* timeZone;
    double seconds;
    const char* text;
};

void PrintTo(const PatternCase& c, std::ostream* os) { *os << c.name; }

class DateFormatterPatternTest : public testing::TestWithParam<PatternCase> {};

TEST_P(DateFormatterPatternTest, WritesAndReadsBack) {
    const PatternCase& c = GetParam();
    DateFormatter formatter(c.pattern, c.locale, c.timeZone);
    EXPECT_EQ(formatter.string(Date{c.seconds}), c.text);
    auto read = formatter.date(c.text);
    ASSERT_TRUE(read) << c.text;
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

TEST(DateFormatterTest, ReadsOnlyTextsThatMatchInFull) {
    DateFormatter iso("yyyy-MM-dd HH:mm:ss", "en_US_POSIX", "UTC");
    for (const char* text : {"", "2015-06-01", "01/06/2015", "2015-02-30 10:00:00", "2015-06-01 25:00:00",
                             "2015-06-01 12:30:00 and more", "\xff\xfe"}) {
        EXPECT_FALSE(iso.date(text)) << text;
    }
}

TEST(DateFormatterTest, HTTPDates) {
    EXPECT_EQ(core::httpDateString(Date{784111777}), "Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_EQ(core::parseHTTPDate("Sun, 06 Nov 1994 08:49:37 GMT"), Date{784111777});
    EXPECT_FALSE(core::parseHTTPDate("Sunday, 06-Nov-94 08:49:37 GMT"));
    EXPECT_FALSE(core::parseHTTPDate("garbage"));

    // Each thread has its own formatter.
    std::optional<Date> fromThread;
    std::thread([&] { fromThread = core::parseHTTPDate("Thu, 01 Jan 1970 00:01:00 GMT"); }).join();
    EXPECT_EQ(fromThread, Date{60});
}

TEST(DateFormatterDeathTest, UnknownTimeZoneAsserts) {
    EXPECT_DEATH(DateFormatter("HH:mm", "en_US_POSIX", "Europe/Atlantis"), "unknown time zone");
}

}  // namespace
