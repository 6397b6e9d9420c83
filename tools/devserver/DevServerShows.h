#pragma once
// The development server's shows and their podcasts, answered from this
// table instead of the fixed sample files: the four shows of the radio
// clock (the same names and covers), three of them with podcasts whose
// audio files really play (short tones of data/streams/podcast-<show>.mp3,
// a minute's tone for the third show's),
// the fourth without any podcast. `/programme/main/get.json` lists the
// shows with their podcasts; `/podcast/main/get.json?id_world_index=<show>`
// lists one show's podcasts (an unknown show: none). The episodes are dated
// one to twelve days before the server's day, at their shows' hours.

#include <ctime>
#include <functional>
#include <string>

#include "tools/fixtureserver/FixtureServer.h"

namespace devserver {

// The answers, as the radio web service gives them. `baseURL` is the
// server's own, for the podcasts' files; the dates count back from `now`.
std::string showsAnswer(const std::string& baseURL, std::time_t now);
std::string podcastsAnswer(int show, const std::string& baseURL, std::time_t now);

// Scripts those answers on `server` (with and without a trailing slash);
// `now` gives the moment the dates count back from (the clock by default).
void installShows(fixtureserver::FixtureServer& server, const std::string& baseURL,
                  std::function<std::time_t()> now = nullptr);

}  // namespace devserver
