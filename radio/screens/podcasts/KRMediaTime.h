#pragma once
// KRMediaTime: a point or length of a media item as a rational number of
// seconds (value / timescale), or the indefinite time (an item still
// loading, a stream without end).
//
//   auto duration = KRMediaTime::fromSeconds(player->duration());   // indefinite while unknown
//   if (auto whole = duration.wholeSeconds()) ...                    // truncated towards zero
//
// A timescale of 0 or below has no meaning: such a time answers no whole
// seconds, as the indefinite time does, and is never divided by.

#include <cstdint>
#include <optional>

struct KRMediaTime {
    // The timescale of the times the podcast screen makes and seeks to.
    static constexpr std::int32_t MillisecondTimescale = 1000;

    std::int64_t value = 0;
    std::int32_t timescale = MillisecondTimescale;
    bool indefinite = false;

    static KRMediaTime indefiniteTime() { return {0, MillisecondTimescale, true}; }
    static KRMediaTime zero() { return {0, MillisecondTimescale, false}; }
    // Seconds as milliseconds; none, a value that is not finite, or one
    // below 0 gives the indefinite time.
    static KRMediaTime fromSeconds(std::optional<double> seconds);

    // value / timescale truncated towards zero; none for the indefinite time
    // and for a timescale that is not above 0.
    std::optional<std::int64_t> wholeSeconds() const;
    // value / timescale in seconds; none in the same cases.
    std::optional<double> seconds() const;
};
