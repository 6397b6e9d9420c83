#include "news/screens/base/BCRelativeDate.h"

#include <cmath>

#include "news/screens/base/BCBrivoKitBundle.h"

namespace {

// The looked-up text with its "%d" replaced by `n`. The number is put in
// by hand, never by printf with the table's text as format.
std::string withCount(std::string_view key, long n) {
    std::string text = BCKitLocalizedString(key);
    std::size_t at = text.find("%d");
    if (at != std::string::npos) text.replace(at, 2, std::to_string(n));
    return text;
}

std::string pick(long n, std::string_view one, std::string_view many) {
    return n == 1 ? BCKitLocalizedString(one) : withCount(many, n);
}

}  // namespace

std::string bc_formatRelativeDate(core::Date date, core::Date now) {
    double d = date.secondsSince(now);  // negative for a past date
    if (d > -60) return BCKitLocalizedString("less than a minute ago");
    double minutes = -d / 60;
    if (d > -3600) return pick(std::lround(minutes), "1 minute ago", "%d minutes ago");
    double hours = minutes / 60;
    if (d > -86400) return pick(std::lround(hours), "1 hour ago", "%d hours ago");
    return pick(std::lround(hours / 24), "1 day ago", "%d days ago");
}
