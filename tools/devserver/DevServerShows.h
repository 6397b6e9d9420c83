#pragma once
// The development server's shows and their podcasts, answered from this
// table instead of the fixed sample files: the four shows of the radio
// clock (the same names and covers), three of them with podcasts whose
// audio files really play (short tones of data/streams/podcast-<show>.mp3),
// the fourth without any podcast. `/programme/main/get.json` lists the
// shows with their podcasts; `/podcast/main/get.json?id_world_index=<show>`
// lists one show's podcasts (an unknown show: none).

#include <string>

#include "tools/fixtureserver/FixtureServer.h"

namespace devserver {

// The answers, as the radio web service gives them. `baseURL` is the
// server's own, for the podcasts' files.
std::string showsAnswer(const std::string& baseURL);
std::string podcastsAnswer(int show, const std::string& baseURL);

// Scripts those answers on `server` (with and without a trailing slash).
void installShows(fixtureserver::FixtureServer& server, const std::string& baseURL);

}  // namespace devserver
