#pragma once
// The development server's radio on the clock: each of the three sample
// radios plays a looping playlist of tracks of 2 to 4 minutes from a fixed
// start (2014-01-01 00:00 UTC), so the current track, its real start and end
// dates, the history behind it and the current show (one per hour) all
// follow the wall clock. Each play of a track has its own event identifier.
// Also the radios' endless sample streams (a tone per radio, repeated), a
// minute-long podcast file made of the same frames, and the ad host's
// answer. Dates are written in the machine's local time, as
// the application reads them.

#include <cstddef>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "tools/fixtureserver/FixtureServer.h"

namespace devserver {

inline constexpr int RadioCount = 3;
// A podcast's file of a minute (the second radio's tone), which the shows'
// table names for the episodes that are long enough to seek through.
inline constexpr const char* LongPodcastPath = "/streams/podcast-long.mp3";

struct ScheduledTrack {
    int radio = 0;
    long eventID = 0;  // unique per play
    int cover = 0;     // the cover file's number, 1 to 18
    std::string title;
    std::string artist;
    std::string album;
    int duration = 0;  // seconds
    std::time_t start = 0;
    std::time_t end() const { return start + duration; }
};

// The track radio `radio` (1 to 3) plays at `when`.
ScheduledTrack trackAt(int radio, std::time_t when);
// The `count` tracks played before the one at `when`, oldest first.
std::vector<ScheduledTrack> tracksBefore(int radio, std::time_t when, std::size_t count);

// The answers, as the radio web service gives them. `baseURL` is the
// server's own ("http://127.0.0.1:8642"), for the covers, logos and streams.
std::string radiosAnswer(const std::string& baseURL);
std::string currentTrackAnswer(int radio, std::time_t now, const std::string& baseURL);
std::string historyAnswer(int radio, std::time_t now, std::time_t serverStart, const std::string& baseURL);
std::string currentShowAnswer(int radio, std::time_t now);
std::string adAnswer(const std::string& kind, const std::string& baseURL);

// Scripts those answers on `server`, reading the stream frames from
// `dataRoot`/streams; `now` gives the clock (the system's by default).
void installRadioClock(fixtureserver::FixtureServer& server, const std::string& dataRoot, const std::string& baseURL,
                       std::function<std::time_t()> now = nullptr);

}  // namespace devserver
