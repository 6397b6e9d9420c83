#include "tools/devserver/DevServerShows.h"

#include <cstdlib>
#include <sstream>
#include <string_view>
#include <vector>

namespace devserver {

namespace {

struct Episode {
    int identifier;
    const char* name;
    const char* description;
    const char* created;  // local time, as the application reads it
};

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
    static const std::vector<SampleShow> shows{
        {10,
         100,
         1,
         "Early Flight",
         "Music and news to start the day: two hours of new releases, the weather over the valley and the "
         "guests of the morning, live from the studio above the river.",
         "podcast-10.mp3",
         {{1003, "Early Flight, the spring special", "A morning of songs about birds, with the listeners' calls.",
           "2014-05-03 08:00:00"},
          {1002, "Early Flight, episode 2", "The town's bakers talk about their night.", "2014-05-02 08:00:00"},
          {1001, "Early Flight, episode 1", "The first morning: the team, the music, the plans.",
           "2014-05-01 08:00:00"}}},
        {11,
         110,
         1,
         "Open Skies",
         "Long sets and new releases, with the stories behind the records.",
         "podcast-11.mp3",
         {{1102, "Open Skies, episode 2", "A long set of records made in small studios.", "2014-05-09 13:00:00"},
          {1101, "Open Skies, episode 1", "", "2014-05-02 13:00:00"}}},
        {12,
         120,
         2,
         "Night Glide",
         "Slow music for late hours.",
         "podcast-12.mp3",
         {{1202, "Night Glide, episode 2", "Piano pieces for a rainy night.", "2014-05-10 23:00:00"},
          {1201, "Night Glide, episode 1", "Quiet songs and a few words between them.", "2014-05-03 23:00:00"}}},
        {13, 130, 3, "Weekend Wings", "Requests and guests. This show has no podcast yet.", "", {}},
    };
    return shows;
}

std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string episodeJSON(const SampleShow& show, const Episode& episode, const std::string& baseURL) {
    std::ostringstream out;
    out << R"({"model": "podcast", "id_type": )" << episode.identifier << R"(, "name": )" << quoted(episode.name)
        << R"(, "description": )" << quoted(episode.description) << R"(, "type": "audio", "date": {"create_at": )"
        << quoted(episode.created) << R"(, "last_update": )" << quoted(episode.created) << R"(}, "url": )"
        << quoted(baseURL + "/streams/" + show.file) << "}";
    return out.str();
}

std::string envelope(const std::string& listName, const std::string& items) {
    return R"({"errno_tab": {"sess": {"errno": 1, "msg": ""}}, "root_tab": {")" + listName + R"(": [)" + items + "]}}";
}

int showOfQuery(const std::string& query) {
    auto at = query.find("id_world_index=");
    if (at == std::string::npos) return 0;
    return std::atoi(query.c_str() + at + 15);
}

}  // namespace

std::string showsAnswer(const std::string& baseURL) {
    std::ostringstream items;
    bool firstShow = true;
    for (const auto& show : sampleShows()) {
        if (!firstShow) items << ", ";
        firstShow = false;
        items << R"({"model": "emission", "id_type": )" << show.identifier << R"(, "name": )" << quoted(show.name)
              << R"(, "resum": )" << quoted(show.summary) << R"(, "id_radio": )" << show.radio
              << R"(, "media": {"id_galerie_media": )" << show.media
              << R"(, "type": "emission", "fingerprint": 1, "format": "jpg"}, "podcasts": {)";
        bool firstEpisode = true;
        for (const auto& episode : show.episodes) {
            if (!firstEpisode) items << ", ";
            firstEpisode = false;
            items << quoted(std::to_string(episode.identifier)) << ": " << episodeJSON(show, episode, baseURL);
        }
        items << "}}";
    }
    return envelope("emissions", items.str());
}

std::string podcastsAnswer(int showIdentifier, const std::string& baseURL) {
    std::ostringstream items;
    for (const auto& show : sampleShows()) {
        if (show.identifier != showIdentifier) continue;
        bool first = true;
        for (const auto& episode : show.episodes) {
            if (!first) items << ", ";
            first = false;
            items << episodeJSON(show, episode, baseURL);
        }
    }
    return envelope("podcasts", items.str());
}

void installShows(fixtureserver::FixtureServer& server, const std::string& baseURL) {
    using Answer = fixtureserver::FixtureServer::Answer;
    using Request = fixtureserver::FixtureServer::Request;
    auto json = [](std::string body) { return Answer{.contentType = "application/json", .body = std::move(body)}; };
    auto both = [&server](const std::string& path, const fixtureserver::FixtureServer::Handler& handler) {
        server.answer(path, handler);
        server.answer(path + "/", handler);
    };
    both("/programme/main/get.json", [json, baseURL](const Request&) { return json(showsAnswer(baseURL)); });
    both("/podcast/main/get.json",
         [json, baseURL](const Request& request) { return json(podcastsAnswer(showOfQuery(request.query), baseURL)); });
}

}  // namespace devserver
