/*
 * Builds the radio service's last-hour track history, a paged video list and sample clips, and
 * scripts them on a FixtureServer. lastHourHistoryAnswer filters the radio clock's recent plays to
 * the past hour, and videosAnswer lays out fixed video entries whose dates step back from now.
 * installVideos registers handlers that read query numbers and call these builders with the
 * current moment. Two of those routes share a counter of requested silent hours. Every answer is
 * wrapped by envelope.
 */
#include "tools/devserver/DevServerVideos.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "radio/screens/scenarios/KRSampleData.h"
#include "tools/devserver/DevServerPresent.h"
#include "tools/devserver/DevServerRadioClock.h"

namespace devserver {

namespace {

// The history window in seconds; dividing it by 120 makes MaximumPlaysPerHour 31, the number of
// plays asked of the clock.
constexpr std::time_t HistorySeconds = 3600;
// At most as many plays as an hour of the shortest tracks holds.
constexpr std::size_t MaximumPlaysPerHour = HistorySeconds / 120 + 1;
// The newest video's age; each one before it is published a day earlier.
constexpr std::time_t NewestVideoAge = 2 * 3600;
// Video index i gets thumbnail (i % 4) + 1, so videos 1, 5 and 9 all show video-thumb-1.png.
constexpr int ThumbnailCount = 4;

// Titles cycle by index modulo 8, and the " #number" suffix keeps repeats distinct: video 9 reads
// "Session live : The Tern Quartet #9".
const char* const VideoTitles[] = {
    "Session live : The Tern Quartet", "Dans les coulisses d'Early Flight", "Le studio 2 la nuit",
    "Open Skies : les invités",        "Clara Weiss joue Evening Song",     "Une matinée avec l'équipe",
    "Night Glide en cinq minutes",     "Les demandes de Weekend Wings",
};

// Wraps comma-joined items in a success errno block and a root_tab list named listName; empty
// items give an empty list.
std::string envelope(const std::string& listName, const std::string& items) {
    return R"({"errno_tab": {"sess": {"errno": 1, "msg": ""}}, "root_tab": {")" + listName + R"(": [)" + items + "]}}";
}

// The value of `name` in a query ("de=30&a=30"), or `fallback`.
long queryNumber(const std::string& query, const std::string& name, long fallback) {
    std::size_t at = 0;
    // A match counts only at the query's start or right after '&', so "a=" is not found inside
    // "xa=1". For "de=30&a=30" with name "a", it matches at 6 and yields 30; a non-numeric value
    // yields 0.
    while ((at = query.find(name + "=", at)) != std::string::npos) {
        if (at == 0 || query[at - 1] == '&') return std::strtol(query.c_str() + at + name.size() + 1, nullptr, 10);
        at += name.size();
    }
    return fallback;
}

// A missing or unreadable file gives an empty string, which installVideos treats as no clip.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

std::string videoIdentifier(int number) { return "kr-video-" + std::to_string(number); }

std::string lastHourHistoryAnswer(int radio, std::time_t now, const std::string& baseURL) {
    std::string items;
    // Asks the clock for up to 31 plays before now, then drops those that started more than an
    // hour ago.
    for (const auto& track : tracksBefore(radio, now, MaximumPlaysPerHour)) {
        if (track.start < now - HistorySeconds) continue;
        std::ostringstream out;
        out << R"({"model": "radio_event", "id_type": )" << track.eventID << R"(, "id_radio": )" << track.radio
            << R"(, "title": ")" << track.title << R"(", "artist": ")" << track.artist << R"(", "album": ")"
            << track.album << R"(", "cover": ")" << baseURL << "/media/cover-" << track.cover
            << R"(.png", "duration": )" << track.duration << R"(, "date_created": ")" << localDateText(track.start)
            << R"(", "date_end": ")" << localDateText(track.end())
            << R"(", "c_origine": "playlist", "id_radio_event": )" << track.eventID << R"(, "id_media": 7})";
        if (!items.empty()) items += ", ";
        items += out.str();
    }
    return envelope("events", items);
}

std::string videosAnswer(std::size_t offset, std::size_t count, const std::string& baseURL, std::time_t now) {
    std::string items;
    // The upper bound is clamped to VideoCount, so offset 30 with count 30 gives indices 30 to 39
    // (videos 31 to 40), and an offset past 40 gives an empty list.
    for (std::size_t i = offset; i < std::min<std::size_t>(offset + count, VideoCount); ++i) {
        int number = static_cast<int>(i) + 1;
        std::string identifier = videoIdentifier(number);
        std::ostringstream out;
        // Video index i is dated now minus two hours minus i days.
        out << R"({"model": "youtube_video", "id_type": ")" << identifier << R"(", "title": ")"
            << VideoTitles[i % std::size(VideoTitles)] << " #" << number
            << R"(", "author": "Kestrel Radio", "description": "Une vidéo d'exemple du studio.", )"
            << R"("date": {"published": ")" << utcDateText(now - NewestVideoAge - static_cast<std::time_t>(i) * 86400)
            << R"("}, "thumbnail": {"hq2": ")" << baseURL << "/media/video-thumb-" << (i % ThumbnailCount) + 1
            << R"(.png"}, "url": {"embed": ")" << baseURL << "/videos/" << identifier << R"(.webm"}})";
        if (!items.empty()) items += ", ";
        items += out.str();
    }
    return envelope("videos", items);
}

void installVideos(fixtureserver::FixtureServer& server, const std::string& baseURL, const std::string& clipPath,
                   std::function<std::time_t()> now) {
    // Without a supplied clock, every answer counts back from presentMoment().
    if (!now) now = [] { return presentMoment(); };
    using Answer = fixtureserver::FixtureServer::Answer;
    using Request = fixtureserver::FixtureServer::Request;
    auto json = [](std::string body) { return Answer{.contentType = "application/json", .body = std::move(body)}; };
    auto both = [&server](const std::string& path, const fixtureserver::FixtureServer::Handler& handler) {
        server.answer(path, handler);
        server.answer(path + "/", handler);
    };

    // The silent hours asked for and not answered yet.
    auto silentHours = std::make_shared<std::atomic<int>>(0);
    auto history = [json, now, baseURL, silentHours](const Request& request) {
        int left = silentHours->load();
        // This loop decrements only while the count is positive, so concurrent requests each
        // consume at most one pending silent hour. After it, left holds the count from before the
        // decrement.
        while (left > 0 && !silentHours->compare_exchange_weak(left, left - 1)) {}
        if (left > 0) return json(envelope("events", ""));
        // A missing id_radio means radio 1, and out-of-range values are clamped to 1..RadioCount.
        long radio = std::clamp(queryNumber(request.query, "id_radio", 1), 1L, static_cast<long>(RadioCount));
        return json(lastHourHistoryAnswer(static_cast<int>(radio), now(), baseURL));
    };
    both("/radio/api/get_all_events", history);
    both("/radio/api/get_all_events.json", history);
    // Each request here makes the next history answer, for any radio, an empty event list.
    server.answer(krscenarios::SilentHourPath, [json, silentHours](const Request&) {
        ++*silentHours;
        return json("{}");
    });

    auto videos = [json, baseURL, now](const Request& request) {
        // A negative offset becomes 0, and the count defaults to 30, clamped to 0..40.
        long offset = std::max(0L, queryNumber(request.query, "de", 0));
        long count = std::clamp(queryNumber(request.query, "a", 30), 0L, static_cast<long>(VideoCount));
        return json(videosAnswer(static_cast<std::size_t>(offset), static_cast<std::size_t>(count), baseURL, now()));
    };
    both("/social/api/get_youtube_video.json/argv/id_youtube_user/kestrelradio", videos);

    // The clip is read once and shared by all 40 clip handlers.
    auto clip = std::make_shared<const std::string>(clipPath.empty() ? std::string() : readFile(clipPath));
    // Without clip bytes, no /videos/ routes are scripted and those requests fall through to the
    // server's file lookup.
    if (clip->empty()) return;
    for (int number = 1; number <= VideoCount; ++number)
        server.answer("/videos/" + videoIdentifier(number) + ".webm",
                      [clip](const Request&) { return Answer{.contentType = "video/webm", .body = *clip}; });
}

}  // namespace devserver
