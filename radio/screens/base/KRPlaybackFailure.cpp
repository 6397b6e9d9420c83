/*
 * Builds the failure line from the localized "Lecture impossible" and a reason whose first letter
 * is lowered by hand, byte by byte.
 */
#include "radio/screens/base/KRPlaybackFailure.h"

#include "radio/screens/base/KRLocalized.h"

namespace {

std::string lowerFirstLetter(std::string sentence) {
    if (sentence.empty()) return sentence;
    auto first = static_cast<unsigned char>(sentence[0]);
    if (first >= 'A' && first <= 'Z') {
        sentence[0] = static_cast<char>(first - 'A' + 'a');
    } else if (first == 0xC3 && sentence.size() > 1) {
        auto second = static_cast<unsigned char>(sentence[1]);
        // U+00C0 to U+00DE (but U+00D7, the multiplication sign).
        if (second >= 0x80 && second <= 0x9E && second != 0x97) sentence[1] = static_cast<char>(second + 0x20);
    }
    return sentence;
}

}  // namespace

std::string kr_playbackFailureLine(const std::string& reason) {
    std::string line = localized("Lecture impossible");
    if (!reason.empty()) line += " : " + lowerFirstLetter(reason);
    return line;
}
