// The relative dates: a table of intervals against their texts.
#include <gtest/gtest.h>

#include "news/screens/base/BCRelativeDate.h"

namespace {

// name becomes the test's name; secondsFromNow is added to the fixed moment, negative for the
// past; text is the French wording expected.
struct RelativeCase {
    const char* name;
    double secondsFromNow;  // negative: in the past
    const char* text;
};

class BCRelativeDateTest : public ::testing::TestWithParam<RelativeCase> {};

TEST_P(BCRelativeDateTest, Text) {
    // A fixed moment passed in explicitly keeps the results independent of the real clock.
    core::Date now{1425564420.0};
    EXPECT_EQ(bc_formatRelativeDate(now.addingSeconds(GetParam().secondsFromNow), now), GetParam().text);
}

// A future date reads as under a minute. Values round to the nearest unit: -90 s is 1.5 minutes,
// giving 2, while -3599 s is 59.98, giving 60 minutes. The switch to hours is at exactly 3600 s
// and to days at 86400 s.
INSTANTIATE_TEST_SUITE_P(Intervals, BCRelativeDateTest,
                         ::testing::Values(RelativeCase{"OneHourAhead", 3600, "il y a moins d'une minute"},
                                           RelativeCase{"Now", 0, "il y a moins d'une minute"},
                                           RelativeCase{"FiftyNineSeconds", -59, "il y a moins d'une minute"},
                                           RelativeCase{"OneMinute", -60, "il y a 1 minute"},
                                           RelativeCase{"EightyNineSeconds", -89, "il y a 1 minute"},
                                           RelativeCase{"NinetySecondsRoundsUp", -90, "il y a 2 minutes"},
                                           RelativeCase{"OneSecondShortOfAnHour", -3599, "il y a 60 minutes"},
                                           RelativeCase{"OneHour", -3600, "il y a 1 heure"},
                                           RelativeCase{"FiveHours", -5 * 3600 - 100, "il y a 5 heures"},
                                           RelativeCase{"OneSecondShortOfADay", -86399, "il y a 24 heures"},
                                           RelativeCase{"OneDay", -86400, "il y a 1 jour"},
                                           RelativeCase{"TenDays", -10 * 86400, "il y a 10 jours"}),
                         [](const ::testing::TestParamInfo<RelativeCase>& param) {
                             // The case's name is used as the test name, so it must be unique and
                             // a valid identifier.
                             return std::string(param.param.name);
                         });

}  // namespace
