/*
 * Answers the programme and podcast services from a fixed table of four shows, whose identifiers
 * and media numbers match the radio clock's rotation. Episode dates are not stored: each request
 * turns an episode's days-ago and hour into a local date counted from `now`, so the lists stay
 * recent. showsAnswer nests every show's episodes as an object keyed by identifier, podcastsAnswer
 * lists one show's episodes, and installShows registers both routes with and without a trailing
 * slash.
 */
#include "tools/devserver/DevServerShows.h"

#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string_view>
#include <vector>

#include "platform/core/formats/Text.h"
#include "tools/devserver/DevServerPresent.h"

namespace devserver {

namespace {

// The identifier is written as id_type and, in showsAnswer, also as the quoted key of the show's
// podcasts object.
struct Episode {
    int identifier;
    const char* name;
    const char* description;
    // When it was published: `daysAgo` days before the server's day, at
    // `hour` o'clock, local time (as the application reads it).
    int daysAgo;
    int hour;
};

// `radio` is written as id_radio and `media` as id_galerie_media; each show's episodes are listed
// in table order, fewest days ago first.
struct SampleShow {
    int identifier;
    int media;
    int radio;
    const char* name;
    const char* summary;
    // The file every episode of the show plays ("" for a show without podcasts).
    const char* file;
    std::vector<Episode> episodes;
};

// The shows of the radio clock (DevServerRadioClock.cpp), with made-up episodes.
const std::vector<SampleShow>& sampleShows() {
    // Built once on first call and kept for the program's life. Weekend Wings has no episodes, so
    // its empty file name never reaches a URL.
    static const std::vector<SampleShow> shows{
        {10,
         100,
         1,
         "Early Flight",
         "De la musique et des nouvelles pour bien commencer la journée : deux heures de nouveautés, la météo de "
         "la vallée et les invités du matin, en direct du studio au-dessus de la rivière.",
         "podcast-10.mp3",
         {{1003, "Early Flight, spécial printemps", "Une matinée de chansons d'oiseaux, avec les appels des auditeurs.",
           1, 8},
          {1002, "Early Flight, épisode 2", "Les boulangers de la ville racontent leur nuit.", 2, 8},
          {1001, "Early Flight, épisode 1", "Le premier matin : l'équipe, la musique, les projets.", 3, 8}}},
        {11,
         110,
         1,
         "Open Skies",
         "De longues sessions et des nouveautés, avec l'histoire de chaque disque.",
         "podcast-11.mp3",
         {{1102, "Open Skies, épisode 2", "Une longue session de disques enregistrés dans de petits studios.", 2, 13},
          {1101, "Open Skies, épisode 1", "", 9, 13}}},
        {12,
         120,
         2,
         "Night Glide",
         "De la musique douce pour les heures tardives.",
         // A minute long (LongPodcastPath, DevServerRadioClock.h): long
         // enough to seek through.
         "podcast-long.mp3",
         {{1202, "Night Glide, épisode 2", "Des pièces pour piano pour une nuit de pluie.", 1, 23},
          {1201, "Night Glide, épisode 1", "Des chansons calmes et quelques mots entre elles.", 8, 23}}},
        {13, 130, 3, "Weekend Wings", "Vos demandes et nos invités. Cette émission n'a pas encore de podcast.", "", {}},
    };
    return shows;
}

// The episode's date: a day before `now`'s, at the episode's hour, in local
// time. Counting in days and hours keeps the texts the same in every time
// zone for one `now`.
std::string episodeDate(const Episode& episode, std::time_t now) {
    std::tm parts{};
    localtime_r(&now, &parts);
    // Subtracting may drop tm_mday to zero or below, and mktime normalizes that into the previous
    // month: day 2 minus 3 days becomes the second-to-last day of the month before.
    parts.tm_mday -= episode.daysAgo;
    parts.tm_hour = episode.hour;
    parts.tm_min = 0;
    parts.tm_sec = 0;
    // -1 lets mktime work out daylight saving for the target day, which may differ from that of
    // `now`.
    parts.tm_isdst = -1;
    std::time_t when = std::mktime(&parts);
    return localDateText(when);
}

std::string episodeJSON(const SampleShow& show, const Episode& episode, const std::string& baseURL, std::time_t now) {
    // Creation and last update share this one computed date.
    std::string created = episodeDate(episode, now);
    std::ostringstream out;
    out << R"({"model": "podcast", "id_type": )" << episode.identifier << R"(, "name": )"
        << core::quoted(episode.name, core::QuoteEscapes::JSON) << R"(, "description": )"
        << core::quoted(episode.description, core::QuoteEscapes::JSON) << R"(, "type": "audio", "date": {"create_at": )"
        << core::quoted(created, core::QuoteEscapes::JSON) << R"(, "last_update": )"
        << core::quoted(created, core::QuoteEscapes::JSON) << R"(}, "url": )"
        << core::quoted(baseURL + "/streams/" + show.file, core::QuoteEscapes::JSON) << "}";
    return out.str();
}

// Same reply shape as the radio clock's: the session status plus the list named listName holding
// the comma-joined items.
std::string envelope(const std::string& listName, const std::string& items) {
    return R"({"errno_tab": {"sess": {"errno": 1, "msg": ""}}, "root_tab": {")" + listName + R"(": [)" + items + "]}}";
}

int showOfQuery(const std::string& query) {
    auto at = query.find("id_world_index=");
    // A query without id_world_index yields 0, which matches no show, so podcastsAnswer returns an
    // empty list; 15 is the length of "id_world_index=".
    if (at == std::string::npos) return 0;
    return std::atoi(query.c_str() + at + 15);
}

}  // namespace

std::string showsAnswer(const std::string& baseURL, std::time_t now) {
    std::ostringstream items;
    bool firstShow = true;
    for (const auto& show : sampleShows()) {
        if (!firstShow) items << ", ";
        firstShow = false;
        items << R"({"model": "emission", "id_type": )" << show.identifier << R"(, "name": )"
              << core::quoted(show.name, core::QuoteEscapes::JSON) << R"(, "resum": )"
              << core::quoted(show.summary, core::QuoteEscapes::JSON) << R"(, "id_radio": )" << show.radio
              << R"(, "media": {"id_galerie_media": )" << show.media
              << R"(, "type": "emission", "fingerprint": 1, "format": "jpg"}, "podcasts": {)";
        // Podcasts form an object, not a list: each episode sits under its quoted identifier, as
        // in "1003": {...}, and a show without episodes gets {}.
        bool firstEpisode = true;
        for (const auto& episode : show.episodes) {
            if (!firstEpisode) items << ", ";
            firstEpisode = false;
            items << core::quoted(std::to_string(episode.identifier), core::QuoteEscapes::JSON) << ": "
                  << episodeJSON(show, episode, baseURL, now);
        }
        items << "}}";
    }
    return envelope("emissions", items.str());
}

std::string podcastsAnswer(int showIdentifier, const std::string& baseURL, std::time_t now) {
    std::ostringstream items;
    // An unknown identifier matches nothing, and the list comes back empty.
    for (const auto& show : sampleShows()) {
        if (show.identifier != showIdentifier) continue;
        bool first = true;
        for (const auto& episode : show.episodes) {
            if (!first) items << ", ";
            first = false;
            items << episodeJSON(show, episode, baseURL, now);
        }
    }
    return envelope("podcasts", items.str());
}

void installShows(fixtureserver::FixtureServer& server, const std::string& baseURL, std::function<std::time_t()> now) {
    // Left empty, each request rereads presentMoment(); installAll passes a clock fixed at its
    // start instead.
    if (!now) now = [] { return presentMoment(); };
    using Answer = fixtureserver::FixtureServer::Answer;
    using Request = fixtureserver::FixtureServer::Request;
    auto json = [](std::string body) { return Answer{.contentType = "application/json", .body = std::move(body)}; };
    // Scripted paths match exactly, so each route is registered both bare and with a trailing
    // slash.
    auto both = [&server](const std::string& path, const fixtureserver::FixtureServer::Handler& handler) {
        server.answer(path, handler);
        server.answer(path + "/", handler);
    };
    both("/programme/main/get.json",
         [json, baseURL, now](const Request&) { return json(showsAnswer(baseURL, now())); });
    // The show comes from the query's id_world_index, read on each request.
    both("/podcast/main/get.json", [json, baseURL, now](const Request& request) {
        return json(podcastsAnswer(showOfQuery(request.query), baseURL, now()));
    });
}

}  // namespace devserver
