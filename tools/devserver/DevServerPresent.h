#pragma once
// The development server's data lives in the present: every date it answers
// (articles, comments, podcasts, videos, history, members) counts back from
// one moment, the server's clock when it starts, so that the application
// reads ages such as "il y a 3 heures" rather than years. A test or a
// person who needs the same answers on every run fixes that moment with
// KESTREL_DEVSERVER_NOW (seconds since 1970) or `devserver --now`.
//
// Header only, so that every program and test that compiles a piece of the
// server gets these without another source file.

#include <cstdlib>
#include <ctime>
#include <string>

namespace devserver {

// The ages of the three sample articles (101, 102, 103) at the server's
// start; the lists, the article pages and the search agree on them.
inline constexpr std::time_t SampleArticleAges[] = {3 * 3600, 28 * 3600, 2 * 86400 + 5 * 3600};

// KESTREL_DEVSERVER_NOW when it holds a number of seconds, else the clock.
// Answers made in process with no clock of their own count from it, so a
// test that fixes the variable (the screens' fixture does) gets the same
// answers on any day.
inline std::time_t presentMoment() {
    if (const char* fixed = std::getenv("KESTREL_DEVSERVER_NOW"); fixed && *fixed) {
        char* end = nullptr;
        long long seconds = std::strtoll(fixed, &end, 10);
        if (*end == '\0' && seconds > 0) return static_cast<std::time_t>(seconds);
    }
    return std::time(nullptr);
}

// The moment a server program counts its data from, read once at its start.
inline std::time_t startMoment() { return presentMoment(); }

// "yyyy-MM-dd HH:mm:ss" in the machine's local time, as the application
// reads the services' dates.
inline std::string localDateText(std::time_t when) {
    std::tm parts{};
    localtime_r(&when, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

// "yyyy-MM-ddTHH:mm:ss.000Z" in UTC.
inline std::string utcDateText(std::time_t when) {
    std::tm parts{};
    gmtime_r(&when, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.000Z", &parts);
    return text;
}

}  // namespace devserver
