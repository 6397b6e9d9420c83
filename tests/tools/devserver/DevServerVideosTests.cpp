// The development server's answers behind the history and video screens:
// the last hour follows the clock, and the videos page by the asked range
// (the clip itself is played from the server by the video list's tests).
#include <gtest/gtest.h>

#include <string>

#include "platform/core/formats/JSON.h"
#include "tools/devserver/DevServerPresent.h"
#include "tools/devserver/DevServerRadioClock.h"
#include "tools/devserver/DevServerVideos.h"

namespace {

constexpr std::time_t kVideosNow = 1765800000;

// The items of an answer's first list.
core::Array itemsOf(const std::string& answer) {
    core::Value value = core::JSON::parse(answer);
    const core::Value& root = value["root_tab"];
    for (const char* name : {"events", "videos"})
        if (root[name].isArray()) return root[name].array();
    ADD_FAILURE() << answer.substr(0, 200);
    return {};
}

TEST(DevServerVideos, TheHistoryIsTheLastHourAndFollowsTheClock) {
    auto now = itemsOf(devserver::lastHourHistoryAnswer(1, kVideosNow, "http://h"));
    ASSERT_GE(now.size(), 15u);
    ASSERT_LE(now.size(), 31u);
    // Oldest first, the newest the play just before the one on air.
    auto before = devserver::tracksBefore(1, kVideosNow, 1);
    EXPECT_EQ(now.back()["id_type"].integerValue(), before.at(0).eventID);
    // Ten minutes on: newer plays at the end, the oldest gone.
    auto later = itemsOf(devserver::lastHourHistoryAnswer(1, kVideosNow + 600, "http://h"));
    EXPECT_NE(later.back()["id_type"].integerValue(), now.back()["id_type"].integerValue());
    EXPECT_NE(later.front()["id_type"].integerValue(), now.front()["id_type"].integerValue());
    // Another radio plays its own playlist.
    auto other = itemsOf(devserver::lastHourHistoryAnswer(2, kVideosNow, "http://h"));
    EXPECT_EQ(other.back()["id_radio"].integerValue(), 2);
}

struct Page {
    std::size_t offset, count, expected;
    const char* first;
};

class DevServerVideoPages : public testing::TestWithParam<Page> {};

TEST_P(DevServerVideoPages, AnswerTheAskedRange) {
    auto items = itemsOf(devserver::videosAnswer(GetParam().offset, GetParam().count, "http://h", kVideosNow));
    ASSERT_EQ(items.size(), GetParam().expected);
    if (!items.empty()) {
        EXPECT_EQ(items.front()["id_type"].string(), GetParam().first);
    }
}

INSTANTIATE_TEST_SUITE_P(Ranges, DevServerVideoPages,
                         testing::Values(Page{0, 30, 30, "kr-video-1"}, Page{30, 30, 10, "kr-video-31"},
                                         Page{40, 30, 0, ""}, Page{35, 2, 2, "kr-video-36"}));

// The videos live in the present: the newest two hours before the moment
// asked, each older one a day before it.
TEST(DevServerVideos, DatesCountBackFromTheMomentAsked) {
    auto items = itemsOf(devserver::videosAnswer(0, 2, "http://h", kVideosNow));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]["date"]["published"].string(), devserver::utcDateText(kVideosNow - 2 * 3600));
    EXPECT_EQ(items[1]["date"]["published"].string(), devserver::utcDateText(kVideosNow - 2 * 3600 - 86400));
}

}  // namespace
