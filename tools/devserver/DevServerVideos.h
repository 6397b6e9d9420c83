#pragma once
// The development server's track history of the last hour, its videos and
// the channel web site:
// - the history of a radio (`/radio/api/get_all_events`) is every play of
//   the radio's clock (DevServerRadioClock.h) that started in the hour
//   before now and ended before now, oldest first, so it follows the clock;
//   asked at krscenarios::SilentHourPath first, the next one is an hour
//   that played nothing (no play), whichever the radio;
// - the video channel lists 40 videos, newest first (two hours old, then a
//   day older each), in the pages the client asks for ("de" the offset, "a"
//   the count);
// - every one of those videos has the same short sample clip at
//   `/videos/<identifier>.webm` (made at build time from GStreamer's test
//   sources); any other identifier is not found;
// - the channel's small web site lives in data/channel/ (static files).

#include <cstddef>
#include <ctime>
#include <functional>
#include <string>

#include "tools/fixtureserver/FixtureServer.h"

namespace devserver {

inline constexpr int VideoCount = 40;
// The channel web site's first page.
inline constexpr const char* ChannelWebsitePath = "/channel/index.html";

// "kr-video-1" to "kr-video-40".
std::string videoIdentifier(int number);
// The plays of `radio` in the hour before `now`, as the radio service's answer.
std::string lastHourHistoryAnswer(int radio, std::time_t now, const std::string& baseURL);
// The videos from `offset`, at most `count`, as the radio service's answer;
// their dates count back from `now`.
std::string videosAnswer(std::size_t offset, std::size_t count, const std::string& baseURL, std::time_t now);

// Scripts the history, the video list and the clips on `server` (after
// installRadioClock, whose history this one replaces). `clipPath` is the
// sample clip's file; an empty or missing file leaves the clips unanswered
// (404).
void installVideos(fixtureserver::FixtureServer& server, const std::string& baseURL, const std::string& clipPath,
                   std::function<std::time_t()> now = nullptr);

}  // namespace devserver
