/*
 * Converts optional player seconds into millisecond media times, and back into whole or fractional
 * seconds; indefinite times and non-positive timescales yield no seconds.
 */
#include "radio/screens/podcasts/KRMediaTime.h"

#include <cmath>

KRMediaTime KRMediaTime::fromSeconds(std::optional<double> seconds) {
    if (!seconds || !std::isfinite(*seconds) || *seconds < 0) return indefiniteTime();
    // Far beyond any episode: the product would not fit in 64 bits.
    if (*seconds > 9.0e15 / MillisecondTimescale) return indefiniteTime();
    // The cast truncates towards zero, so 1.2345 seconds becomes 1234 over 1000.
    return {static_cast<std::int64_t>(*seconds * MillisecondTimescale), MillisecondTimescale, false};
}

std::optional<std::int64_t> KRMediaTime::wholeSeconds() const {
    if (indefinite || timescale <= 0) return std::nullopt;
    // Integer division truncates, so 2500 over 1000 gives 2.
    return value / timescale;
}

std::optional<double> KRMediaTime::seconds() const {
    if (indefinite || timescale <= 0) return std::nullopt;
    return static_cast<double>(value) / timescale;
}
