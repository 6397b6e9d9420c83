/*
 * Builds image URLs of the form "<type>-<identifier>-<ratio>_<width>[-f<fingerprint>]/media.jpg"
 * resolved against a host URL. It also keeps the process-wide screen scale that callers use to
 * turn point widths into pixels. mediaPath checks every piece and returns none if any piece is
 * bad, URLWithMediaType adds the host, and settingURL parses URLs from the shared environment
 * settings.
 */
#include "news/services/model/BCMediaURL.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>

#include "libs/environments/HSEnvironment.h"

namespace BCMediaURL {

namespace {

// Atomic so that the scale can be set and read from different threads; it stays 1.0 until
// setScreenScale is called.
std::atomic<double> gScreenScale{1.0};

bool isPlainWord(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](unsigned char ch) { return std::isalnum(ch) || ch == '_' || ch == '-'; });
}

}  // namespace

double screenScale() { return gScreenScale.load(); }

void setScreenScale(double scale) { gScreenScale.store(scale); }

std::optional<std::string> mediaPath(const core::Value& type, const core::Value& identifier,
                                     const core::Value& fingerprint, double width, const core::Value& ratio) {
    if (type.isNilOrNull() || identifier.isNilOrNull()) return std::nullopt;
    std::string typeText = type.description();
    std::string identifierText = identifier.description();
    // Accepting only letters, digits, '_' and '-' keeps values from the server from adding path
    // separators or query parts.
    if (!isPlainWord(typeText) || !isPlainWord(identifierText)) return std::nullopt;

    std::string ratioText;
    // E.g. nil gives "ratio", the number 1 gives "ajust", and 2 gives "ratio2".
    if (ratio.isNilOrNull())
        ratioText = "ratio";
    else if (ratio.isNumber() && ratio.integerValue() == 1)
        ratioText = "ajust";
    else
        ratioText = "ratio" + ratio.description();

    // A fractional width is truncated; a negative one counts as none.
    auto pixels = static_cast<std::uint64_t>(std::max(0.0, width));
    // E.g. type "article", identifier 42, ratio 2 and width 800 give "article-42-ratio2_800".
    std::string path = typeText + "-" + identifierText + "-" + ratioText + "_" + std::to_string(pixels);
    if (!fingerprint.isNilOrNull()) {
        std::string fingerprintText = fingerprint.description();
        // A fingerprint that is not a plain word rejects the whole path rather than being dropped.
        if (!isPlainWord(fingerprintText)) return std::nullopt;
        path += "-f" + fingerprintText;
    }
    return path + "/media.jpg";
}

std::optional<core::URL> URLWithMediaType(const core::Value& type, const core::Value& identifier,
                                          const core::Value& fingerprint, double width, const core::Value& ratio,
                                          const std::optional<core::URL>& base) {
    auto path = mediaPath(type, identifier, fingerprint, width, ratio);
    // A missing host gives none even when the path is valid.
    if (!path || !base) return std::nullopt;
    return core::URL::parse(*path, *base);
}

std::optional<core::URL> settingURL(const char* key) {
    core::Value value = HSEnvironment::sharedEnvironment()->settings()[key];
    // An empty or non-string setting gives none rather than an empty URL.
    if (!value.isString() || value.string().empty()) return std::nullopt;
    return core::URL::parse(value.string());
}

}  // namespace BCMediaURL
