/*
 * Registers KRMedia's two computed image URL properties and builds those URLs. Each joins a
 * relative path, made from the stored type, identifier and fingerprint, onto a host URL that is
 * read from the environment settings and then kept in the object. Both properties are declared as
 * depending on those three keys.
 */
#include "radio/core/model/KRMedia.h"

#include "libs/environments/HSEnvironment.h"
#include "news/services/model/BCMediaURL.h"
#include "radio/core/model/KRShow.h"

CORE_DEFINE_CLASS(KRMedia, store::ManagedObject, [](core::ClassBuilder<KRMedia>& c) {
    c.property("mediaURL", "NSURL", [](const core::Object& o) {
        // The property getter gets a const object, but mediaURL may fill the host cache on first
        // use.
        auto url = const_cast<KRMedia&>(static_cast<const KRMedia&>(o)).mediaURL();
        return url ? core::Value(*url) : core::Value();
    });
    c.property("media320x213URL", "NSURL", [](const core::Object& o) {
        auto url = const_cast<KRMedia&>(static_cast<const KRMedia&>(o)).media320x213URL();
        return url ? core::Value(*url) : core::Value();
    });
    // Observers of either URL are notified whenever the identifier, the fingerprint or the type
    // changes.
    c.keyPathsAffecting("mediaURL", {"identifier", "fingerprint", "type"});
    c.keyPathsAffecting("media320x213URL", {"identifier", "fingerprint", "type"});
})

core::Ref<KRShow> KRMedia::show() const { return objectForKey<KRShow>("show"); }

double KRMedia::screenScale() { return BCMediaURL::screenScale(); }

void KRMedia::setScreenScale(double scale) { BCMediaURL::setScreenScale(scale); }

std::optional<core::URL> KRMedia::hostURL() {
    // Only an empty cache reads the settings. A setting that is not a string leaves the cache
    // empty, so the next call reads the settings again.
    if (!hostURL_) {
        core::Value host = HSEnvironment::sharedEnvironment()->settings()["kestrelradio.media.hostname"];
        if (host.isString()) hostURL_ = core::URL::parse(host.string());
    }
    return hostURL_;
}

std::optional<std::string> KRMedia::computeMediaURLString(unsigned width, unsigned ratio) const {
    return BCMediaURL::mediaPath(type(), identifier(), fingerprint(), width, core::Value(ratio));
}

std::optional<core::URL> KRMedia::imageURL(unsigned width, unsigned ratio) {
    auto path = computeMediaURLString(width, ratio);
    // No path or no host gives no URL. Otherwise the relative path is resolved against the host.
    if (!path) return std::nullopt;
    auto host = hostURL();
    if (!host) return std::nullopt;
    return core::URL::parse(*path, *host);
}

std::optional<core::URL> KRMedia::mediaURL() { return imageURL(800, 2); }

std::optional<core::URL> KRMedia::media320x213URL() {
    // The width is truncated toward zero: a scale of 2 gives 640, and a scale of 1.33 gives 425.6,
    // which becomes 425.
    return imageURL(static_cast<unsigned>(screenScale() * 320.0), 213);
}
