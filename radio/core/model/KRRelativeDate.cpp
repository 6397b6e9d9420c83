#include "radio/core/model/KRRelativeDate.h"

#include <cmath>
#include <cstdio>

#include "platform/core/files/Bundle.h"

namespace {

std::string localized(const char* key) { return core::Bundle::mainBundle()->localizedString(key, "", "Localizable"); }

// "1 <unit> ago" for one, the localised format with the count otherwise.
std::string countText(double count, const char* one, const char* many) {
    long n = std::lround(count);
    if (n == 1) return localized(one);
    std::string format = localized(many);
    // The format comes from a resource file: only its one "%d" is filled in,
    // so a translation can never make the formatting read further arguments.
    std::string::size_type at = format.find("%d");
    if (at == std::string::npos) return format;
    return format.substr(0, at) + std::to_string(n) + format.substr(at + 2);
}

}  // namespace

std::string kr_formatRelativeDate(core::Date date) {
    double t = date.secondsSince(core::Date::now());
    if (t > -60) return localized("less than a minute ago");
    if (t > -3600) return countText(-t / 60, "1 minute ago", "%d minutes ago");
    if (t > -86400) return countText(-t / 3600, "1 hour ago", "%d hours ago");
    return countText(-t / 86400, "1 day ago", "%d days ago");
}
