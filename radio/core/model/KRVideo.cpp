/*
 * Registers KRVideo's derived properties and builds them from the stored strings and date: URLs
 * only when their string is non-empty, and a relative date text only when a publication date is
 * stored.
 */
#include "radio/core/model/KRVideo.h"

#include "radio/core/model/KRRelativeDate.h"

CORE_DEFINE_CLASS(KRVideo, store::ManagedObject, [](core::ClassBuilder<KRVideo>& c) {
    c.property("hasThumbnailURL", &KRVideo::hasThumbnailURL);
    c.property("hasVideoURL", &KRVideo::hasVideoURL);
    // An absent URL or description is exposed as an empty value.
    c.property("thumbnailURL", "NSURL", [](const core::Object& o) {
        auto url = static_cast<const KRVideo&>(o).thumbnailURL();
        return url ? core::Value(*url) : core::Value();
    });
    c.property("videoURL", "NSURL", [](const core::Object& o) {
        auto url = static_cast<const KRVideo&>(o).videoURL();
        return url ? core::Value(*url) : core::Value();
    });
    c.property("shortDescription", "NSString", [](const core::Object& o) {
        auto text = static_cast<const KRVideo&>(o).shortDescription();
        return text ? core::Value(*text) : core::Value();
    });
    // Only the publication date feeds shortDescription, so only its change is reported for it.
    c.keyPathsAffecting("shortDescription", {"publishedDate"});
})

std::optional<core::Date> KRVideo::publishedDate() const {
    core::Value date = valueForKey("publishedDate");
    if (date.isDate()) return date.date();
    return std::nullopt;
}

std::optional<core::URL> KRVideo::thumbnailURL() const {
    // hasThumbnailURL is checked first so that an empty string never reaches the parser.
    if (!hasThumbnailURL()) return std::nullopt;
    return core::URL::parse(thumbnailURLString());
}

std::optional<core::URL> KRVideo::videoURL() const {
    if (!hasVideoURL()) return std::nullopt;
    return core::URL::parse(videoURLString());
}

std::optional<std::string> KRVideo::shortDescription() const {
    auto date = publishedDate();
    if (!date) return std::nullopt;
    return kr_formatRelativeDate(*date);
}
