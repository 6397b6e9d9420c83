/*
 * Derives every radio answer from arithmetic on the clock, with no stored state: each radio loops
 * its six-track playlist back to back from ScheduleStart. playNumberAt maps a moment to a play
 * number, and play maps that number back to its track, start and event identifier. trackAt and
 * tracksBefore build on that pair, and the answer functions wrap tracks, the hourly show and the
 * ad in the service's JSON envelope. installRadioClock registers handlers that call `now` on each
 * request, plus stream and podcast bodies read from the frame files once at install.
 */
#include "tools/devserver/DevServerRadioClock.h"
#include "platform/core/formats/Text.h"
#include "tools/devserver/DevServerPresent.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

namespace devserver {

namespace {

// Play 0 of every radio starts at this moment, and playNumberAt also maps any earlier moment to
// play 0.
constexpr std::time_t ScheduleStart = 1388534400;  // 2014-01-01 00:00:00 UTC
// Each row of Playlists has this many entries, so a play number splits into a round (n / 6) and an
// index in the row (n % 6).
constexpr int TracksPerRadio = 6;
// How many plays the history shows at least, and at most.
constexpr std::size_t MinimumHistory = 3;
constexpr std::size_t MaximumHistory = 30;
// The radio's tone: four seconds of frames, which the stream repeats for as
// long as its listener listens, three of them (twelve seconds) sent ahead.
constexpr int FramesSeconds = 4;
constexpr int FramesAhead = 3;
// Only this radio's frames also build the long podcast: 60 / 4 = 15 copies of its four-second
// frames make the minute.
constexpr int LongPodcastRadio = 2;
constexpr int LongPodcastSeconds = 60;

struct PlaylistEntry {
    const char* title;
    const char* artist;
    const char* album;
    int duration;
};

// Made-up titles and artists.
const PlaylistEntry Playlists[RadioCount][TracksPerRadio] = {
    {{"Morning Glass", "Lena Sorel", "Daybreak", 240},
     {"Harbour Lights", "The Tern Quartet", "Coastlines", 150},
     {"Paper Kites", "Mira Vell", "Windward", 210},
     {"Long Way North", "Anders Holt", "Tundra", 180},
     {"Copper Sky", "Juno Park", "Foundry", 135},
     {"Salt and Cedar", "The Lanterns", "Driftwood", 225}},
    {{"Nocturne in Blue", "Clara Weiss", "Night Pieces", 235},
     {"Allegro for Strings", "Ensemble Miro", "Seasons Retold", 170},
     {"Quiet Garden", "Tomas Arlen", "Preludes", 125},
     {"Variations on a Lake", "Ilse Korhonen", "Northern Suite", 200},
     {"Small Fugue", "Ensemble Miro", "Counterpoints", 145},
     {"Evening Song", "Clara Weiss", "Night Pieces", 190}},
    {{"Blue Heron", "Sam Okafor Trio", "Wading", 230},
     {"Late Tram", "Nadia Ferreira", "City Hours", 160},
     {"Brushes", "The Velvet Five", "Standards, Mostly", 195},
     {"Walking Bass Home", "Sam Okafor Trio", "Wading", 140},
     {"Smoke Rings", "Eli Marsh Quartet", "Upstairs", 215},
     {"Rain on Fifth", "Nadia Ferreira", "City Hours", 175}},
};

struct Show {
    int identifier;
    int media;
    const char* name;
    const char* summary;
};

// The shows of data/programme (their covers are the emission-<media> folders).
const Show Shows[] = {
    {10, 100, "Early Flight", "De la musique et des nouvelles pour bien commencer la journée."},
    {11, 110, "Open Skies", "De longues sessions et des nouveautés."},
    {12, 120, "Night Glide", "De la musique douce pour les heures tardives."},
    {13, 130, "Weekend Wings", "Vos demandes et nos invités."},
};

// Maps any radio number into 1 to RadioCount, so 0 becomes 1 and 7 becomes 3; the table lookups by
// radio - 1 need this.
int clampRadio(int radio) { return std::clamp(radio, 1, RadioCount); }

// Seconds for one full pass of the radio's playlist: 1140 for radio 1, 1065 for radio 2 and 1115
// for radio 3.
int cycleLength(int radio) {
    int total = 0;
    for (const auto& entry : Playlists[radio - 1]) total += entry.duration;
    return total;
}

// The play number `n` (0 = the first play after the schedule's start).
ScheduledTrack play(int radio, long n) {
    // The start is the origin plus whole rounds plus the durations of the earlier tracks in this
    // round. For radio 1 and n = 14, that is round 2 and index 2, so start = origin + 2 × 1140 +
    // 240 + 150 = origin + 2670.
    const int cycle = cycleLength(radio);
    long round = n / TracksPerRadio;
    int index = static_cast<int>(n % TracksPerRadio);
    std::time_t start = ScheduleStart + static_cast<std::time_t>(round) * cycle;
    for (int i = 0; i < index; ++i) start += Playlists[radio - 1][i].duration;
    const PlaylistEntry& entry = Playlists[radio - 1][index];
    ScheduledTrack track;
    track.radio = radio;
    // Radio times ten million plus the play number keeps the three radios' identifiers apart while
    // plays stay below ten million; play 14 of radio 1 is 10000014.
    track.eventID = radio * 10'000'000L + n;
    track.cover = (radio - 1) * TracksPerRadio + index + 1;
    track.title = entry.title;
    track.artist = entry.artist;
    track.album = entry.album;
    track.duration = entry.duration;
    track.start = start;
    return track;
}

// The inverse of play(): whole cycles give the round, and the remainder walks the row's durations.
// For radio 1 at origin + 2780, that is round 2 with offset 500; 500 - 240 - 150 = 110, which is
// below 210, so index 2 and play 14, which started at origin + 2670.
long playNumberAt(int radio, std::time_t when) {
    if (when < ScheduleStart) return 0;
    const int cycle = cycleLength(radio);
    long round = static_cast<long>((when - ScheduleStart) / cycle);
    int offset = static_cast<int>((when - ScheduleStart) % cycle);
    int index = 0;
    // The bound stops at the last track, which takes whatever offset remains; the offset is
    // already below the cycle length, so it fits in that track.
    while (index < TracksPerRadio - 1 && offset >= Playlists[radio - 1][index].duration)
        offset -= Playlists[radio - 1][index++].duration;
    return round * TracksPerRadio + index;
}

std::string localDate(std::time_t when) {
    std::tm parts{};
    localtime_r(&when, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

// Wraps items that are already comma-joined JSON objects in the service's reply shape: the session
// status and the list named listName. Empty items give an empty list.
std::string envelope(const std::string& listName, const std::string& items) {
    return R"({"errno_tab": {"sess": {"errno": 1, "msg": ""}}, "root_tab": {")" + listName + R"(": [)" + items + "]}}";
}

std::string eventJSON(const ScheduledTrack& track, const std::string& baseURL) {
    std::ostringstream out;
    out << R"({"model": "radio_event", "id_type": )" << track.eventID << R"(, "id_radio": )" << track.radio
        << R"(, "title": )" << core::quoted(track.title, core::QuoteEscapes::JSON) << R"(, "artist": )"
        << core::quoted(track.artist, core::QuoteEscapes::JSON) << R"(, "album": )"
        << core::quoted(track.album, core::QuoteEscapes::JSON) << R"(, "cover": )"
        << core::quoted(baseURL + "/media/cover-" + std::to_string(track.cover) + ".png", core::QuoteEscapes::JSON)
        << R"(, "duration": )" << track.duration << R"(, "date_created": )"
        << core::quoted(localDate(track.start), core::QuoteEscapes::JSON) << R"(, "date_end": )"
        << core::quoted(localDate(track.end()), core::QuoteEscapes::JSON)
        << R"(, "c_origine": "playlist", "id_radio_event": )" << track.eventID << R"(, "id_media": 7})";
    return out.str();
}

int radioOfQuery(const std::string& query) {
    // "id_radio=2&..." (the value's first digit is enough: radios are 1 to 3).
    auto at = query.find("id_radio=");
    // A query without id_radio falls back to radio 1; the offset 9 skips "id_radio=", and
    // clampRadio bounds whatever number follows.
    if (at == std::string::npos) return 1;
    return clampRadio(std::atoi(query.c_str() + at + 9));
}

// A file that fails to open yields an empty string, which installRadioClock turns into 404
// answers.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

ScheduledTrack trackAt(int radio, std::time_t when) {
    radio = clampRadio(radio);
    return play(radio, playNumberAt(radio, when));
}

// Takes plays current - count up to current - 1, so the track at `when` itself is left out; near
// the origin fewer than count come back, starting from play 0.
std::vector<ScheduledTrack> tracksBefore(int radio, std::time_t when, std::size_t count) {
    radio = clampRadio(radio);
    long current = playNumberAt(radio, when);
    std::vector<ScheduledTrack> tracks;
    for (long n = std::max(0L, current - static_cast<long>(count)); n < current; ++n) tracks.push_back(play(radio, n));
    return tracks;
}

// Each radio's entry points at routes that installRadioClock registers: its stream URL and the
// relative fetchProgram and fetchTrack paths.
std::string radiosAnswer(const std::string& baseURL) {
    static const char* const titles[RadioCount] = {"Kestrel Radio", "Kestrel Classics", "Kestrel Jazz"};
    std::string items;
    for (int radio = 1; radio <= RadioCount; ++radio) {
        std::string n = std::to_string(radio);
        if (!items.empty()) items += ", ";
        items += R"({"model": "radio", "id_type": )" + n + R"(, "title": )" +
                 core::quoted(titles[radio - 1], core::QuoteEscapes::JSON) + R"(, "source": )" +
                 core::quoted(baseURL + "/streams/radio-" + n + ".mp3", core::QuoteEscapes::JSON) +
                 R"(, "fetchProgram": "/radio/api/current_show/)" + n +
                 R"(.json", "fetchTrack": "/radio/api/current_track/)" + n + R"(.json", "media": )" +
                 core::quoted(baseURL + "/media/radio-" + n + ".png", core::QuoteEscapes::JSON) + "}";
    }
    return envelope("radios", items);
}

std::string currentTrackAnswer(int radio, std::time_t now, const std::string& baseURL) {
    return envelope("events", eventJSON(trackAt(radio, now), baseURL));
}

std::string historyAnswer(int radio, std::time_t now, std::time_t serverStart, const std::string& baseURL) {
    // Everything played since the server started, and a few before it.
    long sinceStart = playNumberAt(clampRadio(radio), now) - playNumberAt(clampRadio(radio), serverStart);
    // The count is plays since the start plus MinimumHistory, held to 3 to 30. A start 2 plays ago
    // gives 5, and 40 plays ago gives 30. A now before serverStart gives a negative difference,
    // which is taken as 0, so the count is 3.
    std::size_t count = std::clamp<std::size_t>(static_cast<std::size_t>(std::max(0L, sinceStart)) + MinimumHistory,
                                                MinimumHistory, MaximumHistory);
    std::string items;
    for (const auto& track : tracksBefore(radio, now, count)) {
        if (!items.empty()) items += ", ";
        items += eventJSON(track, baseURL);
    }
    return envelope("events", items);
}

// Rotates the four shows by whole hours since 1970. With hour index h, a radio gets Shows[(h +
// radio - 1) % 4], so when h % 4 is 0, radio 1 has Early Flight and radio 2 has Open Skies.
std::string currentShowAnswer(int radio, std::time_t now) {
    radio = clampRadio(radio);
    const Show& show = Shows[static_cast<std::size_t>((now / 3600 + radio - 1) % std::size(Shows))];
    std::ostringstream out;
    out << R"({"model": "emission", "id_type": )" << show.identifier << R"(, "name": )"
        << core::quoted(show.name, core::QuoteEscapes::JSON) << R"(, "resum": )"
        << core::quoted(show.summary, core::QuoteEscapes::JSON) << R"(, "id_radio": )" << radio
        << R"(, "media": {"id_galerie_media": )" << show.media
        << R"(, "type": "emission", "fingerprint": 1, "format": "jpg"}})";
    return envelope("emissions", out.str());
}

// Any kind other than "banner" is answered as an interstitial.
std::string adAnswer(const std::string& kind, const std::string& baseURL) {
    return R"({"kind": )" + core::quoted(kind == "banner" ? "banner" : "interstitial", core::QuoteEscapes::JSON) +
           R"(, "image": )" + core::quoted(baseURL + "/media/ad-sample.png", core::QuoteEscapes::JSON) +
           R"(, "link": "https://example.org/kestrel-sample-offer"})";
}

void installRadioClock(fixtureserver::FixtureServer& server, const std::string& dataRoot, const std::string& baseURL,
                       std::function<std::time_t()> now) {
    // With no clock given, each request rereads presentMoment(), so KESTREL_DEVSERVER_NOW fixes
    // the answers and otherwise they follow the system time.
    if (!now) now = [] { return presentMoment(); };
    // Read once here: every later history request counts its plays from this install moment.
    const std::time_t serverStart = now();
    using Answer = fixtureserver::FixtureServer::Answer;
    using Request = fixtureserver::FixtureServer::Request;
    auto json = [](std::string body) { return Answer{.contentType = "application/json", .body = std::move(body)}; };

    // The clients ask with and without a trailing slash; scripted paths match exactly.
    auto both = [&server](const std::string& path, const fixtureserver::FixtureServer::Handler& handler) {
        server.answer(path, handler);
        server.answer(path + "/", handler);
    };
    // The handlers capture baseURL, now and radio by value because they run after
    // installRadioClock has returned.
    both("/radio/api/get_radio.json", [json, baseURL](const Request&) { return json(radiosAnswer(baseURL)); });
    for (int radio = 1; radio <= RadioCount; ++radio) {
        std::string n = std::to_string(radio);
        both("/radio/api/current_track/" + n + ".json",
             [json, radio, now, baseURL](const Request&) { return json(currentTrackAnswer(radio, now(), baseURL)); });
        both("/radio/api/current_show/" + n + ".json",
             [json, radio, now](const Request&) { return json(currentShowAnswer(radio, now())); });
        // A live stream that never ends: the radio's tone again and again,
        // at the pace it plays.
        std::string frames = readFile(dataRoot + "/streams/radio-" + n + "-frames.mp3");
        // The long podcast: a minute of the second radio's tone, its frames
        // one after another (constant bit rate: the length reads from the
        // size), long enough to seek through by ten seconds.
        if (radio == LongPodcastRadio) {
            // Built before the stream answer below moves `frames` away. It holds 15 copies of the
            // frames, or nothing when the file was empty, which gives the 404.
            std::string minute;
            for (int i = 0; i < LongPodcastSeconds / FramesSeconds && !frames.empty(); ++i) minute += frames;
            server.answer(LongPodcastPath, minute.empty() ? Answer{.status = 404, .body = "no stream frames"}
                                                          : Answer{.contentType = "audio/mpeg", .body = minute});
        }
        // An empty or missing frames file gets a 404 instead of an endless empty body.
        if (frames.empty()) {
            server.answer("/streams/radio-" + n + ".mp3", Answer{.status = 404, .body = "no stream frames"});
        } else {
            server.answer("/streams/radio-" + n + ".mp3", Answer{.contentType = "audio/mpeg",
                                                                 .body = std::move(frames),
                                                                 .repeatEvery = std::chrono::seconds(FramesSeconds),
                                                                 .repeatAhead = FramesAhead});
        }
    }
    // The history reads its radio from the query rather than the path, so one handler serves every
    // radio at four routes.
    auto history = [json, now, serverStart, baseURL](const Request& request) {
        return json(historyAnswer(radioOfQuery(request.query), now(), serverStart, baseURL));
    };
    both("/radio/api/get_all_events", history);
    both("/radio/api/get_all_events.json", history);
    // Any query containing "kind=banner" gets the banner; anything else, including an empty query,
    // gets the interstitial.
    both("/ads", [json, baseURL](const Request& request) {
        bool banner = request.query.find("kind=banner") != std::string::npos;
        return json(adAnswer(banner ? "banner" : "interstitial", baseURL));
    });
}

}  // namespace devserver
